import { describe, expect, it } from 'vitest';

import { timestampNow } from '../src/lib/timestamp';
import { urgencyOfDays } from '../src/lib/urgency';

describe('urgency of the days until due', () => {
  it.each([
    [null, 'none'],
    [-10, 'overdue'],
    [-1, 'overdue'],
    [0, 'today'],
    [1, 'soon'],
    [2, 'soon'],
    [3, 'later'],
    [90, 'later'],
  ] as const)('%s days is %s', (days, urgency) => {
    expect(urgencyOfDays(days)).toBe(urgency);
  });
});

describe('timestamps', () => {
  it('are UTC with whole seconds and "Z", as the backend writes them', () => {
    expect(timestampNow(new Date(Date.UTC(2026, 10, 9, 7, 30, 5, 987)))).toBe(
      '2026-11-09T07:30:05Z',
    );
    expect(timestampNow()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
  });
});
