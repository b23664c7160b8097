/*
 * Validates a challenge's fields when it is created, updated or extended, throwing an AppError
 * validation error tied to the field at fault. Creation and update run the same group checks, but
 * in different orders, so when several fields are wrong they can report different errors first.
 * check_date_group and extended_fields dereference parse_date directly, so the format checks must
 * run before them. An extension is checked twice: validate_extension checks the request's shape,
 * and extended_fields checks it against the stored challenge.
 */
#include "logic/challenge_rules.hpp"

#include "base/app_error.hpp"
#include "logic/date_field.hpp"
#include "logic/rollover_rules.hpp"
#include "logic/text.hpp"

namespace brivel {
namespace {

// Characters are counted after Unicode trimming, so a name of only whitespace counts 0 and fails.
// The bound is inclusive: exactly kMaxChallengeNameChars passes.
void check_name(const std::string& name) {
  std::size_t n = count_chars(trim_unicode(name));
  if (n < 1 || n > kMaxChallengeNameChars) {
    throw AppError::validation_field("name", "El nombre es obligatorio y debe tener entre 1 y " +
                                                 std::to_string(kMaxChallengeNameChars) +
                                                 " caracteres.");
  }
}

// Returns the parsed Date. The validate_* callers that only need the check ignore it, while
// validate_extension passes it on to check_range.
Date check_format(const std::string& text, std::string_view field) {
  return check_date_field(text, field);
}

// Both bounds are inclusive: kFirstChallengeDate and kLastChallengeDate themselves pass.
void check_range(Date date, std::string_view field) {
  if (date < kFirstChallengeDate || date > kLastChallengeDate) {
    throw AppError::validation_field(field, "La fecha debe estar entre " +
                                                format_date(kFirstChallengeDate) + " y " +
                                                format_date(kLastChallengeDate) + ".");
  }
}

// S2; with an end date E2, B, O; without one M, T1, T2. Both formats have passed already.
void check_date_group(const ChallengeFields& c) {
  // The start date's range check comes first, so it is reported before any end-date or
  // period-count problem.
  check_range(*parse_date(c.start_date), "startDate");
  if (c.end_date) {
    Date end = *parse_date(*c.end_date);
    check_range(end, "endDate");
    // Having both an end date and a period count is reported on endDate, and only after the end
    // date's own range check.
    if (c.total_periods) {
      throw AppError::validation_field(
          "endDate", "Indica una fecha de fin o un número de periodos, pero no ambos.");
    }
    // An end date equal to the start passes.
    if (end < *parse_date(c.start_date)) {
      throw AppError::validation_field(
          "endDate", "La fecha de fin no puede ser anterior a la fecha de inicio.");
    }
    // A dated challenge skips every totalPeriods check.
    return;
  }
  if (!c.total_periods) {
    throw AppError::validation_field("endDate",
                                     "Debes indicar una fecha de fin o un número de periodos.");
  }
  if (*c.total_periods < 1) {
    throw AppError::validation_field("totalPeriods", "El número de periodos debe ser al menos 1.");
  }
  if (*c.total_periods > kMaxTotalPeriods) {
    throw AppError::validation_field("totalPeriods", "El número de periodos no puede superar " +
                                                         std::to_string(kMaxTotalPeriods) +
                                                         "; acorta el reto.");
  }
}

void check_weekly_target(const ChallengeFields& c) {
  if (c.weekly_target && (*c.weekly_target < 1 || *c.weekly_target > 7)) {
    throw AppError::validation_field("weeklyTarget", "El umbral semanal debe estar entre 1 y 7.");
  }
}

void check_interval_group(const ChallengeFields& c) {
  // Worked cases: Custom with 1 passes this check but fails the next one; Daily with 3 passes here
  // but fails the last; Custom with 2 passes all three.
  if (c.interval_days < 1 || c.interval_days > 365) {
    throw AppError::validation_field("intervalDays", "El intervalo debe estar entre 1 y 365 días.");
  }
  if (c.periodicity == Periodicity::Custom && c.interval_days < 2) {
    throw AppError::validation_field(
        "intervalDays", "Los retos personalizados necesitan un intervalo de al menos 2 días.");
  }
  if (c.periodicity != Periodicity::Custom && c.interval_days != 1) {
    throw AppError::validation_field(
        "intervalDays", "Los retos diarios y semanales no admiten un intervalo personalizado.");
  }
}

}  // namespace

void validate_new_challenge(const ChallengeFields& c) {
  check_name(c.name);
  check_format(c.start_date, "startDate");
  if (c.end_date) check_format(*c.end_date, "endDate");
  check_date_group(c);
  check_weekly_target(c);
  check_interval_group(c);
}

// The name is checked only when name_given, so an unchanged stored name is not rechecked. The
// interval group runs before the date group, so with both wrong the intervalDays error is the one
// thrown.
void validate_challenge_update(const ChallengeFields& merged, bool name_given) {
  if (name_given) check_name(merged.name);
  check_format(merged.start_date, "startDate");
  if (merged.end_date) check_format(*merged.end_date, "endDate");
  check_interval_group(merged);
  check_date_group(merged);
  check_weekly_target(merged);
}

}  // namespace brivel

namespace brivel {

// A periods extension has only its upper bound checked here. Its lower bound comes from
// extended_fields, which requires more periods than are stored.
void validate_extension(const ChallengeExtension& e) {
  if (e.end_date && e.total_periods) {
    throw AppError::validation_field(
        "endDate", "Indica una fecha de fin o un número de periodos, pero no ambos.");
  }
  if (!e.end_date && !e.total_periods) {
    throw AppError::validation_field("endDate",
                                     "Debes indicar una fecha de fin o un número de periodos.");
  }
  if (e.end_date) {
    check_range(check_format(*e.end_date, "endDate"), "endDate");
  } else if (*e.total_periods > kMaxTotalPeriods) {
    throw AppError::validation_field("totalPeriods", "El número de periodos no puede superar " +
                                                         std::to_string(kMaxTotalPeriods) +
                                                         "; acorta el reto.");
  }
}

// Returns a copy of stored with only the extended value replaced. The extension must match the
// challenge's kind, a date for a dated challenge or periods for a counted one, and must be
// strictly larger. Example: stored totalPeriods 10 rejects 10 and accepts 11.
ChallengeFields extended_fields(const ChallengeFields& stored, const ChallengeExtension& e) {
  ChallengeFields out = stored;
  if (e.end_date) {
    if (!stored.end_date) {
      throw AppError::validation_field(
          "endDate",
          "Este reto dura un número de periodos: amplíalo con más periodos, no con una fecha de "
          "fin.");
    }
    // e.end_date is dereferenced without a check, so validate_extension must run first.
    if (*parse_date(*e.end_date) <= *parse_date(*stored.end_date)) {
      throw AppError::validation_field(
          "endDate",
          "La nueva fecha de fin debe ser posterior a la actual (" + *stored.end_date + ").");
    }
    out.end_date = e.end_date;
    return out;
  }
  if (!stored.total_periods) {
    throw AppError::validation_field(
        "totalPeriods",
        "Este reto termina en una fecha: amplíalo con una fecha de fin posterior, no con más "
        "periodos.");
  }
  if (*e.total_periods <= *stored.total_periods) {
    throw AppError::validation_field("totalPeriods",
                                     "El nuevo número de periodos debe ser mayor que el actual (" +
                                         std::to_string(*stored.total_periods) + ").");
  }
  out.total_periods = e.total_periods;
  return out;
}

// Builds the error but does not throw it. The caller names the field, endDate or totalPeriods,
// matching the kind of extension.
AppError extension_rollover_error(std::string_view field) {
  return AppError::validation_field(
      field,
      "Con esta ampliación el reto tendría más periodos pasados marcados como no cumplidos "
      "de los que admite una copia de seguridad (" +
          std::to_string(kMaxCheckinsAfterRollover) + " marcas). Elige una ampliación menor.");
}

}  // namespace brivel
