import { describe, expect, it } from 'vitest';

import { shortDate } from '../src/lib/calendar';
import { addDays, parseDateKey } from '../src/lib/dates';
import { dayMonth, dayMonthYear, weekdayShort } from '../src/lib/day-labels';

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
      expect(dayMonthYear(key)).toBe(shortDate(key));
    }
  });

  it.each([
    { key: '2026-11-09', weekday: weekdayShort('2026-11-16'), date: dayMonth('2026-11-09') },
    { key: '2026-11-15', weekday: weekdayShort('2026-11-22'), date: dayMonth('2026-11-15') },
  ])('repeat the weekday every seven days ($key)', ({ key, weekday, date }) => {
    expect(weekdayShort(key)).toBe(weekday);
    expect(dayMonth(key)).toBe(date);
  });

  it.each([
    { key: '2026-11-09', dayMonth: /^9 nov\.?$/, year: /^9 nov\.? 2026$/ },
    { key: '2028-02-29', dayMonth: /^29 feb\.?$/, year: /^29 feb\.? 2028$/ },
    { key: '0099-01-01', dayMonth: /^1 ene\.?$/, year: /^1 ene\.? 99$/ },
  ])('put the day, the month and the year in Spanish order ($key)', (row) => {
    expect(dayMonth(row.key)).toMatch(row.dayMonth);
    expect(dayMonthYear(row.key)).toMatch(row.year);
  });

  it.each(['', '2026-02-30', '9 nov', '2026-1-09'])(
    'leave a key that is no date as it is (%j)',
    (key) => {
      expect(weekdayShort(key)).toBe(key);
      expect(dayMonth(key)).toBe(key);
      expect(dayMonthYear(key)).toBe(key);
    },
  );
});
