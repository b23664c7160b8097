/*
 * Implements the period commands of a challenge. A check-in stores one status per period index,
 * notes are stored separately per index, and pauses only change how a period is shown. Each
 * command decodes its DTO and does all its reads and writes in one state().db.with call. Status
 * and note writes go through begun_period, so only a period that exists and has started takes
 * them. Listing runs the day's rollover first and builds its rows from the challenge's calendar.
 * Every write emits "data-changed" with scope "challenges" after the lock is released.
 */
#include "commands/checkins.hpp"

#include <unordered_map>

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "logic/note_rules.hpp"
#include "logic/pause_rules.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/pauses.hpp"
#include "repo/period_notes.hpp"
#include "repo/rollover.hpp"

namespace brivel::commands {
namespace {

struct PeriodRef {
  std::string challenge_id;
  std::int64_t period_index = 0;
};

PeriodRef decode_ref(const ObjectReader& r) {
  return {r.required<std::string>("challengeId"), r.required<std::int64_t>("periodIndex")};
}

struct SetStatusInput {
  PeriodRef ref;
  PeriodStatus status = PeriodStatus::Done;
};

SetStatusInput decode_set(const Json& value) {
  ObjectReader r(value, "SetPeriodStatusDto");
  SetStatusInput in{decode_ref(r)};
  const Json* s = r.find("status");
  if (s == nullptr) throw DecodeError("missing field `status`");
  // Status words are decoded against kStoredStatusWords; removing a mark is the separate clear
  // command.
  in.status = decode_word<PeriodStatus>(*s, kStoredStatusWords);
  return in;
}

PeriodRef decode_clear(const Json& value) {
  return decode_ref(ObjectReader(value, "ClearPeriodStatusDto"));
}

struct SetNoteInput {
  PeriodRef ref;
  std::optional<std::string> note = std::nullopt;
};

SetNoteInput decode_note(const Json& value) {
  ObjectReader r(value, "SetPeriodNoteDto");
  SetNoteInput in{decode_ref(r)};
  const Json* note = r.find("note");
  // The key must be present although its value may be null; a missing note afterwards means the
  // note is deleted.
  if (note == nullptr) throw DecodeError("missing field `note`");
  in.note = r.optional<std::string>("note");
  return in;
}

// Period `index` of `challenge`, which must exist and have begun by `today`.
Period begun_period(const Challenge& challenge, std::int64_t index, Date today) {
  // effective_period yields nothing for an index the calendar does not contain, and that becomes a
  // Validation error on `periodIndex`.
  auto period = calendar_of(challenge).effective_period(index);
  if (!period) {
    throw AppError::validation_field("periodIndex", "El periodo indicado no existe en este reto.");
  }
  // A period whose first day is today is accepted; only one that starts after today is refused.
  if (period->first > today) {
    throw AppError::validation_field("periodIndex", "El periodo indicado todavía no ha comenzado.");
  }
  return *period;
}

}  // namespace

Json list_challenge_periods(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  const Date today = context.clock.today();
  const std::string now = context.clock.now_utc();
  return context.state().db.with([&](SQLite::Database& db) {
    // The rollover runs under the same lock and before any read, so the statuses read below
    // already reflect it.
    rollover_if_due(db, today, now);
    Challenge challenge = get_challenge(db, id);
    PeriodCalendar calendar = calendar_of(challenge);
    std::unordered_map<std::int64_t, PeriodStatus> status;
    for (const Checkin& c : list_checkins(db, id)) status.emplace(c.period_index, c.status);
    const std::unordered_map<std::int64_t, std::string> notes = notes_of(db, id);
    const PausedPeriods paused(calendar, PauseBook(list_pauses_for(db, id)).days_for(id));

    // Row count: with a current period at index 4 the rows are 0 to 4 (n = 5); otherwise
    // periods_begun_by supplies the count, and if neither gives a value no rows are listed.
    std::int64_t n = 0;
    if (auto current = calendar.current_period(today)) {
      n = current->index + 1;
    } else if (auto begun = calendar.periods_begun_by(today)) {
      n = *begun;
    }
    Json rows = Json::array();
    for (std::int64_t i = 0; i < n; ++i) {
      auto period = calendar.effective_period(i);
      // An index the calendar gives no period for is skipped, not listed.
      if (!period) continue;
      auto it = status.find(i);
      // A period with no check-in is shown as Pending, and shown_status_word also takes the pause
      // flag into account.
      const PeriodStatus mark = it == status.end() ? PeriodStatus::Pending : it->second;
      const bool is_paused = paused.contains(i);
      Json row = Json::object();
      row["periodIndex"] = i;
      row["periodStart"] = format_date(period->first);
      row["periodEnd"] = format_date(period->last);
      row["status"] = shown_status_word(mark, is_paused);
      if (auto note = notes.find(i); note != notes.end()) row["note"] = note->second;
      if (is_paused) row["paused"] = true;
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

Json set_period_status(const CommandContext& context, const Args& args) {
  SetStatusInput in = args.decode("input", decode_set);
  const Date today = context.clock.today();
  const std::string now = context.clock.now_utc();
  Checkin stored = context.state().db.with([&](SQLite::Database& db) {
    Challenge challenge = get_challenge(db, in.ref.challenge_id);
    // The check-in stores the period's first and last days as they are when it is marked, together
    // with today's date.
    const Period period = begun_period(challenge, in.ref.period_index, today);
    return upsert_checkin(db, {challenge.id, in.ref.period_index, format_date(period.first),
                               format_date(period.last), in.status, now, format_date(today)});
  });
  emit_data_changed(context.app, "challenges");
  return to_json(stored);
}

Json clear_period_status(const CommandContext& context, const Args& args) {
  PeriodRef ref = args.decode("input", decode_clear);
  context.state().db.with([&](SQLite::Database& db) {
    // This call is made only for its not-found error, so an unknown challenge is reported before a
    // missing mark.
    get_challenge(db, ref.challenge_id);
    if (!delete_checkin(db, ref.challenge_id, ref.period_index)) {
      throw AppError::not_found("no mark for challenge " + ref.challenge_id + " period " +
                                std::to_string(ref.period_index));
    }
  });
  emit_data_changed(context.app, "challenges");
  return nullptr;
}

Json set_period_note(const CommandContext& context, const Args& args) {
  SetNoteInput in = args.decode("input", decode_note);
  // check_period_note runs before the lock; when it returns no note, the note is deleted below,
  // just as for null.
  const std::optional<std::string> note = in.note ? check_period_note(*in.note) : std::nullopt;
  const Date today = context.clock.today();
  const std::string now = context.clock.now_utc();
  context.state().db.with([&](SQLite::Database& db) {
    Challenge challenge = get_challenge(db, in.ref.challenge_id);
    // The result is unused; the call is made so that a missing or future period fails the same way
    // it does for a status.
    begun_period(challenge, in.ref.period_index, today);
    if (note) {
      upsert_period_note(db, {challenge.id, in.ref.period_index, *note, now});
    } else {
      delete_period_note(db, challenge.id, in.ref.period_index);
    }
  });
  emit_data_changed(context.app, "challenges");
  Json out = Json::object();
  out["challengeId"] = in.ref.challenge_id;
  out["periodIndex"] = in.ref.period_index;
  // The answer echoes the checked note, not the raw input.
  out["note"] = note ? Json(*note) : Json(nullptr);
  return out;
}

}  // namespace brivel::commands
