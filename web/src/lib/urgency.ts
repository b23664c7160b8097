// The urgency class of an open task from its days until due, as the backend classifies it. The
// backend's class stays the authority; this only places a task that was just reopened in its
// group until the list is loaded again.

import type { UrgencyClass } from './types';

export function urgencyOfDays(daysUntilDue: number | null | undefined): UrgencyClass {
  if (daysUntilDue === null || daysUntilDue === undefined) return 'none';
  if (daysUntilDue < 0) return 'overdue';
  if (daysUntilDue === 0) return 'today';
  return daysUntilDue <= 2 ? 'soon' : 'later';
}
