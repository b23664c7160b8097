#include "commands/checkins.hpp"

#include <unordered_map>

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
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
  in.status = decode_word<PeriodStatus>(*s, kStoredStatusWords);
  return in;
}

PeriodRef decode_clear(const Json& value) {
  return decode_ref(ObjectReader(value, "ClearPeriodStatusDto"));
}

}  // namespace

Json list_challenge_periods(const CommandContext& context, const Args& args) {
  auto id = args.required<std::string>("id");
  const Date today = context.clock.today();
  const std::string now = context.clock.now_utc();
  return context.state().db.with([&](SQLite::Database& db) {
    rollover_if_due(db, today, now);
    Challenge challenge = get_challenge(db, id);
    PeriodCalendar calendar = calendar_of(challenge);
    std::unordered_map<std::int64_t, PeriodStatus> status;
    for (const Checkin& c : list_checkins(db, id)) status.emplace(c.period_index, c.status);

    std::int64_t n = 0;
    if (auto current = calendar.current_period(today)) {
      n = current->index + 1;
    } else if (auto begun = calendar.periods_begun_by(today)) {
      n = *begun;
    }
    Json rows = Json::array();
    for (std::int64_t i = 0; i < n; ++i) {
      auto period = calendar.effective_period(i);
      if (!period) continue;
      auto it = status.find(i);
      Json row = Json::object();
      row["periodIndex"] = i;
      row["periodStart"] = format_date(period->first);
      row["periodEnd"] = format_date(period->last);
      row["status"] = to_string(it == status.end() ? PeriodStatus::Pending : it->second);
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
    auto period = calendar_of(challenge).effective_period(in.ref.period_index);
    if (!period) {
      throw AppError::validation_field("periodIndex",
                                       "El periodo indicado no existe en este reto.");
    }
    if (period->first > today) {
      throw AppError::validation_field("periodIndex",
                                       "El periodo indicado todavía no ha comenzado.");
    }
    return upsert_checkin(db, {challenge.id, in.ref.period_index, format_date(period->first),
                               format_date(period->last), in.status, now, format_date(today)});
  });
  emit_data_changed(context.app, "challenges");
  return to_json(stored);
}

Json clear_period_status(const CommandContext& context, const Args& args) {
  PeriodRef ref = args.decode("input", decode_clear);
  context.state().db.with([&](SQLite::Database& db) {
    get_challenge(db, ref.challenge_id);
    if (!delete_checkin(db, ref.challenge_id, ref.period_index)) {
      throw AppError::not_found("no mark for challenge " + ref.challenge_id + " period " +
                                std::to_string(ref.period_index));
    }
  });
  emit_data_changed(context.app, "challenges");
  return nullptr;
}

}  // namespace brivel::commands
