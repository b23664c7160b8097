/*
 * Implements the challenge commands. Each command decodes its arguments into plain structs and
 * checks what it can before taking the lock. It then reads and writes inside one state().db.with
 * call and reads the stored row back for the answer. Updates merge only the sent keys over the
 * stored fields, and structural changes are refused once the challenge has check-ins. Create,
 * update, unarchive and extend ask check_rollover_room_for whether the resulting fields fit. Every
 * changing command emits "data-changed" with scope "challenges" after `with` has returned, so a
 * thrown error skips the event.
 */
#include "commands/challenges.hpp"

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "repo/challenges.hpp"
#include "repo/pauses.hpp"
#include "repo/rollover.hpp"

namespace brivel::commands {
namespace {

Periodicity decode_periodicity(const Json& v) {
  return decode_word<Periodicity>(v, kPeriodicityWords);
}

MissedPolicy decode_policy(const Json& v) {
  return decode_word<MissedPolicy>(v, kMissedPolicyWords);
}

struct NewChallengeInput {
  std::string id;
  ChallengeFields fields;
};

NewChallengeInput decode_new(const Json& value) {
  ObjectReader r(value, "NewChallengeDto");
  NewChallengeInput in;
  in.id = r.required<std::string>("id");
  in.fields.name = r.required<std::string>("name");
  in.fields.description = r.optional<std::string>("description");
  const Json* p = r.find("periodicity");
  // `periodicity` is found by hand because its value is decoded as a word through
  // kPeriodicityWords rather than read as a plain type.
  if (p == nullptr) throw DecodeError("missing field `periodicity`");
  in.fields.periodicity = decode_periodicity(*p);
  in.fields.interval_days = r.required<std::int64_t>("intervalDays");
  in.fields.start_date = r.required<std::string>("startDate");
  in.fields.end_date = r.optional<std::string>("endDate");
  in.fields.total_periods = r.optional<std::int64_t>("totalPeriods");
  in.fields.weekly_target = r.optional<std::int64_t>("weeklyTarget");
  const Json* m = r.find("missedPolicy");
  if (m == nullptr) throw DecodeError("missing field `missedPolicy`");
  in.fields.missed_policy = decode_policy(*m);
  return in;
}

// Absent keeps the stored value; for the four nullable fields null clears it.
struct ChallengeUpdate {
  std::optional<std::string> name;
  // The outer optional records whether the key was sent and the inner one holds the value or null,
  // e.g. {"description": null} gives an engaged outer holding nullopt, which merge writes as a
  // cleared description.
  std::optional<std::optional<std::string>> description;
  std::optional<Periodicity> periodicity;
  std::optional<std::int64_t> interval_days;
  std::optional<std::string> start_date;
  std::optional<std::optional<std::string>> end_date;
  std::optional<std::optional<std::int64_t>> total_periods;
  std::optional<std::optional<std::int64_t>> weekly_target;
  std::optional<MissedPolicy> missed_policy;
};

ChallengeUpdate decode_update(const Json& value) {
  ObjectReader r(value, "UpdateChallengeDto");
  ChallengeUpdate u;
  u.name = r.optional<std::string>("name");
  u.description = r.nullable<std::string>("description");
  // A null periodicity is treated like an absent one and keeps the stored value; missedPolicy
  // below works the same way.
  if (const Json* p = r.find("periodicity"); p != nullptr && !p->is_null()) {
    u.periodicity = decode_periodicity(*p);
  }
  u.interval_days = r.optional<std::int64_t>("intervalDays");
  u.start_date = r.optional<std::string>("startDate");
  u.end_date = r.nullable<std::string>("endDate");
  u.total_periods = r.nullable<std::int64_t>("totalPeriods");
  u.weekly_target = r.nullable<std::int64_t>("weeklyTarget");
  if (const Json* m = r.find("missedPolicy"); m != nullptr && !m->is_null()) {
    u.missed_policy = decode_policy(*m);
  }
  return u;
}

// Starts from a copy of the stored fields and overwrites only the engaged members, e.g. a stored
// end_date plus an update of {"endDate": null} yields no end_date, while an update without endDate
// keeps it.
ChallengeFields merge(const ChallengeFields& stored, const ChallengeUpdate& u) {
  ChallengeFields f = stored;
  if (u.name) f.name = *u.name;
  if (u.description) f.description = *u.description;
  if (u.periodicity) f.periodicity = *u.periodicity;
  if (u.interval_days) f.interval_days = *u.interval_days;
  if (u.start_date) f.start_date = *u.start_date;
  if (u.end_date) f.end_date = *u.end_date;
  if (u.total_periods) f.total_periods = *u.total_periods;
  if (u.weekly_target) f.weekly_target = *u.weekly_target;
  if (u.missed_policy) f.missed_policy = *u.missed_policy;
  return f;
}

// Compares only the five fields that fix which days each period covers; name, description,
// weekly_target and missed_policy are left out, so they can change even when check-ins exist.
bool same_structure(const ChallengeFields& a, const ChallengeFields& b) {
  return a.start_date == b.start_date && a.periodicity == b.periodicity &&
         a.interval_days == b.interval_days && a.end_date == b.end_date &&
         a.total_periods == b.total_periods;
}

ChallengeFilter decode_filter(const Json& v) {
  return decode_word<ChallengeFilter>(v, kChallengeFilterWords);
}

}  // namespace

Json list_challenges(const CommandContext& context, const Args& args) {
  // An absent or null `filter` lists every challenge.
  ChallengeFilter filter = ChallengeFilter::All;
  if (const Json* f = args.find("filter"); f != nullptr && !f->is_null()) {
    filter = args.decode("filter", decode_filter);
  }
  const Date today = context.clock.today();
  // The pause book is read once and shared by every row rather than fetched per challenge.
  return context.state().db.with([&](SQLite::Database& db) {
    const PauseBook pauses = read_pause_book(db);
    Json out = Json::array();
    for (const Challenge& c : brivel::list_challenges(db, filter)) {
      out.push_back(challenge_json(c, pauses, today));
    }
    return out;
  });
}

Json get_challenge(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  const Date today = context.clock.today();
  return context.state().db.with([&](SQLite::Database& db) {
    return challenge_json(db, brivel::get_challenge(db, id), today);
  });
}

Json create_challenge(const CommandContext& context, const Args& args) {
  NewChallengeInput in = args.decode("input", decode_new);
  // The fields are validated before the lock is taken, so malformed input never reaches the
  // database.
  validate_new_challenge(in.fields);
  const std::string now = context.clock.now_utc();
  const Date today = context.clock.today();
  Json stored = context.state().db.with([&](SQLite::Database& db) {
    // The fourth argument says whether the challenge is archived; a new challenge is passed as not
    // archived.
    check_rollover_room_for(db, in.id, in.fields, false, today);
    insert_challenge(db, in.id, in.fields, now);
    auto row = find_challenge(db, in.id);
    // The row is read back so the answer shows what the database stored; a missing row right after
    // the insert is reported as a database error.
    if (!row) throw AppError::db("inserted challenge disappeared");
    return challenge_json(db, *row, today);
  });
  emit_data_changed(context.app, "challenges");
  return stored;
}

Json update_challenge(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  ChallengeUpdate update = args.decode("input", decode_update);
  const std::string now = context.clock.now_utc();
  const Date today = context.clock.today();
  Json stored = context.state().db.with([&](SQLite::Database& db) {
    Challenge current = brivel::get_challenge(db, id);
    // Validation sees the merged record, so a partial update is checked against the stored values
    // it leaves in place; the second argument tells whether a name was sent.
    ChallengeFields merged = merge(current.fields, update);
    validate_challenge_update(merged, update.name.has_value());
    // count_checkins runs only when the structure changed, because && short-circuits. Moving
    // startDate on a challenge with three check-ins gives Conflict, while renaming it does not.
    if (!same_structure(current.fields, merged) && count_checkins(db, id) > 0) {
      throw AppError(ErrorCode::Conflict,
                     "No se puede cambiar la estructura (inicio, periodicidad o duración) de un "
                     "reto que ya tiene marcas.");
    }
    // The current archived state is passed, so an archived challenge is checked as archived.
    check_rollover_room_for(db, id, merged, current.archived_at.has_value(), today);
    update_challenge_row(db, id, merged, now);
    return challenge_json(db, brivel::get_challenge(db, id), today);
  });
  emit_data_changed(context.app, "challenges");
  return stored;
}

Json delete_challenge(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  context.state().db.with([&](SQLite::Database& db) {
    // A false return from the delete means no row matched, which is reported as the challenge not
    // being found.
    if (!delete_challenge_row(db, id)) throw challenge_not_found(id);
  });
  emit_data_changed(context.app, "challenges");
  return nullptr;
}

Json set_challenge_archived(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  bool archived = args.required<bool>("archived");
  const std::string now = context.clock.now_utc();
  const Date today = context.clock.today();
  Json stored = context.state().db.with([&](SQLite::Database& db) {
    // Back among the active ones, it is rolled over again.
    if (auto current = find_challenge(db, id); current && !archived) {
      check_rollover_room_for(db, id, current->fields, false, today);
    }
    set_archived(db, id, archived, now);
    return challenge_json(db, brivel::get_challenge(db, id), today);
  });
  emit_data_changed(context.app, "challenges");
  return stored;
}

Json extend_challenge(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  const ChallengeExtension extension{args.optional<std::string>("endDate"),
                                     args.optional<std::int64_t>("totalPeriods")};
  validate_extension(extension);
  const std::string now = context.clock.now_utc();
  const Date today = context.clock.today();
  Challenge stored = context.state().db.with([&](SQLite::Database& db) {
    Challenge current = brivel::get_challenge(db, id);
    // The periods keep their numbers and bounds: only the end moves, so marks are no obstacle.
    const ChallengeFields extended = extended_fields(current.fields, extension);
    // A Validation error from the room check is rewritten to name whichever field the extension
    // used; any other error passes through unchanged.
    try {
      check_rollover_room_for(db, id, extended, current.archived_at.has_value(), today);
    } catch (const AppError& e) {
      if (e.code() != ErrorCode::Validation) throw;
      throw extension_rollover_error(extension.end_date ? "endDate" : "totalPeriods");
    }
    update_challenge_row(db, id, extended, now);
    // The answer is the Challenge converted with to_json, not the challenge_json form the other
    // commands return.
    return brivel::get_challenge(db, id);
  });
  emit_data_changed(context.app, "challenges");
  return to_json(stored);
}

}  // namespace brivel::commands
