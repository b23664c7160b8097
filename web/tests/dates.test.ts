import { describe, expect, it } from 'vitest';

import {
  addDays,
  compareDateKeys,
  dateKey,
  dayNumber,
  daysBetween,
  fromDayNumber,
  lastDaysRange,
  longDate,
  mondayOf,
  parseDateKey,
  weekdayIndex,
} from '../src/lib/dates';

describe('date keys', () => {
  it('runs in a zone with daylight-saving changes', () => {
    // Europe/Madrid, set by the test configuration: 29 March 2026 has 23 hours.
    const before = new Date(2026, 2, 29, 0, 0).getTime();
    const after = new Date(2026, 2, 30, 0, 0).getTime();
    expect((after - before) / 3600000).toBe(23);
  });

  it('builds the key from local calendar fields, zero-padded', () => {
    expect(dateKey(new Date(2026, 0, 5, 0, 30))).toBe('2026-01-05');
    expect(dateKey(new Date(2026, 11, 31, 23, 59))).toBe('2026-12-31');
    expect(dateKey(new Date(987, 6, 4, 12))).toBe('0987-07-04');
  });

  it('parses only real dates', () => {
    expect(parseDateKey('2024-02-29')).toEqual({ year: 2024, month: 2, day: 29 });
    expect(parseDateKey('2026-02-29')).toBeNull();
    expect(parseDateKey('2026-02-30')).toBeNull();
    expect(parseDateKey('2026-13-01')).toBeNull();
    expect(parseDateKey('2026-1-01')).toBeNull();
    expect(parseDateKey('2026-04-31')).toBeNull();
    expect(parseDateKey('1900-02-29')).toBeNull();
    expect(parseDateKey('2000-02-29')).not.toBeNull();
  });

  it('counts days on calendar fields across both daylight-saving changes', () => {
    expect(daysBetween('2026-03-28', '2026-03-30')).toBe(2);
    expect(daysBetween('2026-10-24', '2026-10-26')).toBe(2);
    expect(daysBetween('2026-03-29', '2026-10-25')).toBe(210);
    expect(daysBetween('2026-03-30', '2026-03-28')).toBe(-2);
  });

  it('adds days across months, years and leap days', () => {
    expect(addDays('2026-03-28', 1)).toBe('2026-03-29');
    expect(addDays('2026-03-29', 1)).toBe('2026-03-30');
    expect(addDays('2026-10-25', 1)).toBe('2026-10-26');
    expect(addDays('2026-12-31', 1)).toBe('2027-01-01');
    expect(addDays('2024-02-28', 1)).toBe('2024-02-29');
    expect(addDays('2024-03-01', -1)).toBe('2024-02-29');
    expect(addDays('2026-01-01', -365)).toBe('2025-01-01');
  });

  it('agrees with the UTC calendar over four centuries, both ways', () => {
    expect(dayNumber({ year: 1970, month: 1, day: 1 })).toBe(0);
    const start = dayNumber({ year: 1899, month: 12, day: 25 });
    for (let i = 0; i < 146097; i += 997) {
      // The UTC calendar of the platform as an independent oracle: no zone, no transitions.
      const oracle = new Date(Date.UTC(1899, 11, 25 + i));
      const expected = {
        year: oracle.getUTCFullYear(),
        month: oracle.getUTCMonth() + 1,
        day: oracle.getUTCDate(),
      };
      expect(parseDateKey(addDays('1899-12-25', i))).toEqual(expected);
      expect(fromDayNumber(start + i)).toEqual(expected);
      expect(dayNumber(expected)).toBe(start + i);
    }
  });

  it('starts the week on Monday', () => {
    expect(weekdayIndex('2026-12-14')).toBe(0); // Monday
    expect(weekdayIndex('2026-12-13')).toBe(6); // Sunday
    expect(mondayOf('2026-12-13')).toBe('2026-12-07');
    expect(mondayOf('2026-12-14')).toBe('2026-12-14');
    expect(mondayOf('2026-03-29')).toBe('2026-03-23');
    expect(mondayOf('1969-12-31')).toBe('1969-12-29');
  });

  it('compares keys as text', () => {
    expect(compareDateKeys('2026-01-09', '2026-01-10')).toBe(-1);
    expect(compareDateKeys('2026-01-10', '2026-01-10')).toBe(0);
    expect(compareDateKeys('2027-01-01', '2026-12-31')).toBe(1);
  });
});

describe('lastDaysRange', () => {
  it('ends today and starts n - 1 days earlier', () => {
    const now = new Date(2026, 2, 30, 0, 15); // just after a 23-hour day
    expect(lastDaysRange(7, now)).toEqual({ from: '2026-03-24', to: '2026-03-30' });
    expect(lastDaysRange(365, new Date(2026, 11, 13, 23, 59))).toEqual({
      from: '2025-12-14',
      to: '2026-12-13',
    });
  });

  it('counts n below 1 as 1', () => {
    const now = new Date(2026, 10, 9, 8);
    expect(lastDaysRange(0, now)).toEqual({ from: '2026-11-09', to: '2026-11-09' });
    expect(lastDaysRange(-4, now)).toEqual({ from: '2026-11-09', to: '2026-11-09' });
  });
});

describe('longDate', () => {
  it('writes the Spanish long date with an upper-case first letter', () => {
    expect(longDate('2026-12-12')).toBe('Sábado, 12 de diciembre de 2026');
    expect(longDate('2026-12-13')).toBe('Domingo, 13 de diciembre de 2026');
    expect(longDate('2026-03-29')).toBe('Domingo, 29 de marzo de 2026');
  });

  it('leaves a key that is not a date unchanged', () => {
    expect(longDate('mañana')).toBe('mañana');
    expect(longDate('2026-02-30')).toBe('2026-02-30');
  });
});
