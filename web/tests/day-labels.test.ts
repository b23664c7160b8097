import { describe, expect, it } from 'vitest';

import { addDays, parseDateKey } from '../src/lib/dates';
import { dayMonth, weekdayShort } from '../src/lib/day-labels';

/** Every day from `from`, `count` days long. */
function days(from: string, count: number): string[] {
  return Array.from({ length: count }, (_, offset) => addDays(from, offset));
}

const formats = {
  weekday: new Intl.DateTimeFormat('es-ES', { weekday: 'short' }),
  dayMonth: new Intl.DateTimeFormat('es-ES', { day: 'numeric', month: 'short' }),
};

function intlOf(key: string, format: keyof typeof formats): string {
  const date = parseDateKey(key);
  if (date === null) throw new Error(key);
  return formats[format].format(new Date(date.year, date.month - 1, date.day, 12));
}

describe('day labels', () => {
  // Two years with a leap day and both daylight-saving changes of the test zone.
  const sample = days('2027-12-25', 800);

  it('say what the platform says for every day, only faster', () => {
    for (const key of sample) {
      expect(weekdayShort(key)).toBe(intlOf(key, 'weekday'));
      expect(dayMonth(key)).toBe(intlOf(key, 'dayMonth'));
    }
  });

  it.each([
    { key: '2026-11-09', weekday: /^lun\.?$/, text: /^9 nov\.?$/ },
    { key: '2028-02-29', weekday: /^mar\.?$/, text: /^29 feb\.?$/ },
    { key: '0099-01-04', weekday: /^dom\.?$/, text: /^4 ene\.?$/ },
  ])('name the weekday and put the day before the month ($key)', ({ key, weekday, text }) => {
    expect(weekdayShort(key)).toMatch(weekday);
    expect(dayMonth(key)).toMatch(text);
  });

  it.each(['', '2026-02-30', '9 nov', '2026-1-09'])(
    'leave a key that is no date as it is (%j)',
    (key) => {
      expect(weekdayShort(key)).toBe(key);
      expect(dayMonth(key)).toBe(key);
    },
  );
});
