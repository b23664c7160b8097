/*
 * Implements the pause commands. Pauses arrive with their dates as text. check_dates parses them
 * into a Pause and requires that the end is not before the start, and check_challenge requires
 * that a named challenge exists. An update rebuilds the text form of the stored pause, lays the
 * sent keys over it and runs the same checks as creation. Every change emits "data-changed" with
 * scope "challenges".
 */
#include "commands/pauses.hpp"

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "logic/date_field.hpp"
#include "repo/challenges.hpp"
#include "repo/pauses.hpp"

namespace brivel::commands {
namespace {

// The fields of a pause as sent, dates as text.
struct PauseFields {
  std::optional<std::string> challenge_id;
  std::string start_date;
  std::optional<std::string> end_date;
};

struct NewPauseInput {
  std::string id;
  PauseFields fields;
};

NewPauseInput decode_new(const Json& value) {
  ObjectReader r(value, "NewPauseDto");
  NewPauseInput in;
  in.id = r.required<std::string>("id");
  in.fields.challenge_id = r.optional<std::string>("challengeId");
  in.fields.start_date = r.required<std::string>("startDate");
  in.fields.end_date = r.optional<std::string>("endDate");
  return in;
}

// Absent keeps the stored value; null means every challenge, or no end.
struct PauseUpdate {
  std::optional<std::optional<std::string>> challenge_id;
  std::optional<std::string> start_date;
  std::optional<std::optional<std::string>> end_date;
};

PauseUpdate decode_update(const Json& value) {
  ObjectReader r(value, "UpdatePauseDto");
  PauseUpdate u;
  u.challenge_id = r.nullable<std::string>("challengeId");
  u.start_date = r.optional<std::string>("startDate");
  u.end_date = r.nullable<std::string>("endDate");
  return u;
}

// The dates of `fields` into `pause`, or the Validation error of the first that fails: the start's
// format, the end's format, an end before the start.
void check_dates(const PauseFields& fields, Pause& pause) {
  pause.start = check_date_field(fields.start_date, "startDate");
  // The end is reset first, so an update that clears endDate does not keep the stored end in the
  // reused Pause.
  pause.end.reset();
  if (fields.end_date) pause.end = check_date_field(*fields.end_date, "endDate");
  // A pause whose end equals its start is accepted; only an end earlier than the start fails.
  if (pause.end && *pause.end < pause.start) {
    throw AppError::validation_field(
        "endDate", "La fecha de fin de la pausa no puede ser anterior a la de inicio.");
  }
}

// The challenge of a pause must exist (archived or not).
void check_challenge(SQLite::Database& db, const std::optional<std::string>& challenge_id) {
  if (challenge_id && !find_challenge(db, *challenge_id)) throw challenge_not_found(*challenge_id);
}

}  // namespace

Json create_pause(const CommandContext& context, const Args& args) {
  NewPauseInput in = args.decode("input", decode_new);
  Pause pause;
  pause.id = in.id;
  pause.challenge_id = in.fields.challenge_id;
  // The dates are checked before the lock is taken; only the challenge check needs the database.
  check_dates(in.fields, pause);
  const std::string now = context.clock.now_utc();
  Pause stored = context.state().db.with([&](SQLite::Database& db) {
    check_challenge(db, pause.challenge_id);
    insert_pause(db, pause, now);
    return get_pause(db, pause.id);
  });
  emit_data_changed(context.app, "challenges");
  return to_json(stored);
}

Json update_pause(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  PauseUpdate update = args.decode("input", decode_update);
  const std::string now = context.clock.now_utc();
  Pause stored = context.state().db.with([&](SQLite::Database& db) {
    Pause pause = get_pause(db, id);
    // The stored dates are turned back into text, so sent and stored values pass through the same
    // check_dates.
    PauseFields merged{pause.challenge_id, format_date(pause.start),
                       pause.end ? std::optional(format_date(*pause.end)) : std::nullopt};
    if (update.challenge_id) merged.challenge_id = *update.challenge_id;
    if (update.start_date) merged.start_date = *update.start_date;
    if (update.end_date) merged.end_date = *update.end_date;
    // check_dates overwrites pause.start and pause.end in place, keeping the stored id.
    check_dates(merged, pause);
    pause.challenge_id = merged.challenge_id;
    // The challenge is checked after the dates, so a request that is wrong in both reports the
    // date error.
    check_challenge(db, pause.challenge_id);
    update_pause_row(db, pause, now);
    return get_pause(db, id);
  });
  emit_data_changed(context.app, "challenges");
  return to_json(stored);
}

Json delete_pause(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  context.state().db.with([&](SQLite::Database& db) {
    if (!delete_pause_row(db, id)) get_pause(db, id);  // throws its NotFound
  });
  emit_data_changed(context.app, "challenges");
  return nullptr;
}

Json list_pauses(const CommandContext& context, const Args& args) {
  const std::optional<std::string> challenge_id = args.optional<std::string>("challengeId");
  std::vector<Pause> pauses = context.state().db.with([&](SQLite::Database& db) {
    // Without challengeId every pause is listed; with one, an unknown challenge fails in
    // get_challenge before the list is read.
    if (!challenge_id) return brivel::list_pauses(db);
    get_challenge(db, *challenge_id);
    return list_pauses_for(db, *challenge_id);
  });
  Json out = Json::array();
  for (const Pause& p : pauses) out.push_back(to_json(p));
  return out;
}

}  // namespace brivel::commands
