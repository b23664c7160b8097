#include "notify/day_tick.hpp"

namespace brivel {

// The day check itself (rollover of a new local date, then "day-changed") arrives with the
// reminder work; until then gaining focus has nothing to check.
void run_focus_day_check(AppHandle&, const Clock&) {}

}  // namespace brivel
