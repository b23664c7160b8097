import { describe, expect, it } from 'vitest';

import {
  bestStreak,
  calendarOf,
  currentStreak,
  dateRangeText,
  keyOfDay,
  periodCountText,
  periodicityText,
  progressPercent,
  shortDate,
  streakText,
  type CalendarFields,
  type Period,
  type PeriodMark,
} from '../src/lib/calendar';
import type { Periodicity } from '../src/lib/types';

import table from './fixtures/calendar-table.json';

function fields(
  periodicity: Periodicity,
  startDate: string,
  end: { endDate?: string; totalPeriods?: number },
  intervalDays = 1,
): CalendarFields {
  return {
    periodicity,
    intervalDays,
    startDate,
    endDate: end.endDate ?? null,
    totalPeriods: end.totalPeriods ?? null,
  };
}

const period = (index: number, start: string, end: string): Period => ({ index, start, end });

/** Marks from a compact text: "3d 4m" is index 3 done and index 4 missed. */
function marks(text: string): PeriodMark[] {
  if (text === '-' || text === '') return [];
  return text.split(' ').map((mark) => ({
    periodIndex: Number(mark.slice(0, -1)),
    status: mark.endsWith('d') ? 'done' : 'missed',
  }));
}

describe('the calendar agrees with the backend', () => {
  // The same digest as tests/support/calendar-table.js: FNV-1a over "start,end;" of each period.
  function digest(periods: readonly Period[]): string {
    let hash = 0x811c9dc5;
    for (const p of periods) {
      for (const char of `${p.start},${p.end};`) {
        hash ^= char.charCodeAt(0);
        hash = Math.imul(hash, 0x01000193) >>> 0;
      }
    }
    return hash.toString(16).padStart(8, '0');
  }
  const bounds = (p: Period | undefined) => (p === undefined ? '-' : `${p.start}/${p.end}`);

  interface Case {
    line: string;
    today: string;
    def: CalendarFields;
    count: number;
    first: string;
    last: string;
    digest: string;
    marks: PeriodMark[];
    currentStreak: number;
    bestStreak: number;
  }

  function parse(line: string): Case {
    const [definition = '', listed = '', marked = '', streaks = ''] = line.split(' | ');
    const [today = '', periodicity, interval, start = '', end, total] = definition.split(' ');
    const [count, first = '', last = '', hash = ''] = listed.split(' ');
    const [current, best] = streaks.split(' ');
    return {
      line,
      today,
      def: {
        periodicity: periodicity as Periodicity,
        intervalDays: Number(interval),
        startDate: start,
        endDate: end === '-' || end === undefined ? null : end,
        totalPeriods: total === '-' ? null : Number(total),
      },
      count: Number(count),
      first,
      last,
      digest: hash,
      marks: marks(marked),
      currentStreak: Number(current),
      bestStreak: Number(best),
    };
  }

  const cases = table.cases.map(parse);
  const days = [...new Set(cases.map((c) => c.today))];

  it('reads a table that covers every periodicity, both ends and every weekday', () => {
    expect(cases.length).toBeGreaterThan(100);
    const kinds = new Set(cases.map((c) => `${c.def.periodicity} ${c.def.endDate ? 'date' : 'n'}`));
    expect(kinds.size).toBe(6);
    const weekdays = new Set(cases.map((c) => new Date(`${c.def.startDate}T12:00:00`).getDay()));
    expect(weekdays.size).toBe(7);
  });

  it.each(days)('lists the same periods, marks and streaks on %s', (today) => {
    for (const c of cases.filter((entry) => entry.today === today)) {
      const calendar = calendarOf(c.def);
      const listed = calendar.listedPeriods(c.today);
      // The period list as the backend sends it: every listed period, pending unless marked.
      const status = new Map(c.marks.map((m) => [m.periodIndex, m.status]));
      const rows = listed.map((p) => ({
        periodIndex: p.index,
        status: status.get(p.index) ?? 'pending',
      }));
      const got = {
        count: listed.length,
        first: bounds(listed[0]),
        last: bounds(listed.at(-1)),
        digest: digest(listed),
        currentStreak: currentStreak(rows, calendar, c.today),
        bestStreak: bestStreak(rows),
      };
      const want = {
        count: c.count,
        first: c.first,
        last: c.last,
        digest: c.digest,
        currentStreak: c.currentStreak,
        bestStreak: c.bestStreak,
      };
      expect(got, c.line).toEqual(want);
      // The current period is the last one listed whenever today lies in the lifetime.
      const current = calendar.currentPeriod(c.today);
      if (current !== null) expect(bounds(current), c.line).toBe(c.last);
    }
  });

  it('counts the periods and finds the last day of every challenge that has ended', () => {
    const ended = cases.filter((c) => c.today === '2101-01-02');
    expect(ended.length).toBeGreaterThan(100);
    for (const c of ended) {
      const calendar = calendarOf(c.def);
      const end = calendar.effectiveEnd;
      if (end === null || end >= c.today) continue;
      expect(calendar.periodCount, c.line).toBe(c.count);
      expect(end, c.line).toBe(c.last.split('/')[1]);
      expect(calendar.periodsBegunBy(c.today), c.line).toBe(c.count);
    }
  });
});

describe('periods of the worked examples', () => {
  it.each([
    {
      what: 'weekly from a Wednesday, 3 periods',
      def: fields('weekly', '2026-11-04', { totalPeriods: 3 }),
      periods: [
        period(0, '2026-11-04', '2026-11-08'),
        period(1, '2026-11-09', '2026-11-15'),
        period(2, '2026-11-16', '2026-11-22'),
      ],
      end: '2026-11-22',
    },
    {
      what: 'weekly from a Wednesday to a Tuesday',
      def: fields('weekly', '2026-11-04', { endDate: '2026-11-17' }),
      periods: [
        period(0, '2026-11-04', '2026-11-08'),
        period(1, '2026-11-09', '2026-11-15'),
        period(2, '2026-11-16', '2026-11-17'),
      ],
      end: '2026-11-17',
    },
    {
      what: 'every 3 days, cut by an end date',
      def: fields('custom', '2026-11-01', { endDate: '2026-11-08' }, 3),
      periods: [
        period(0, '2026-11-01', '2026-11-03'),
        period(1, '2026-11-04', '2026-11-06'),
        period(2, '2026-11-07', '2026-11-08'),
      ],
      end: '2026-11-08',
    },
    {
      what: 'every 3 days, 2 periods',
      def: fields('custom', '2026-11-01', { totalPeriods: 2 }, 3),
      periods: [period(0, '2026-11-01', '2026-11-03'), period(1, '2026-11-04', '2026-11-06')],
      end: '2026-11-06',
    },
    {
      what: 'weekly from a Sunday: a first period of one day',
      def: fields('weekly', '2026-11-08', { totalPeriods: 2 }),
      periods: [period(0, '2026-11-08', '2026-11-08'), period(1, '2026-11-09', '2026-11-15')],
      end: '2026-11-15',
    },
    {
      what: 'weekly from a Monday: only full weeks, the last one cut by the end date',
      def: fields('weekly', '2026-11-09', { endDate: '2026-11-18' }),
      periods: [period(0, '2026-11-09', '2026-11-15'), period(1, '2026-11-16', '2026-11-18')],
      end: '2026-11-18',
    },
    {
      what: 'daily across a year end, 3 periods',
      def: fields('daily', '2026-12-30', { totalPeriods: 3 }),
      periods: [
        period(0, '2026-12-30', '2026-12-30'),
        period(1, '2026-12-31', '2026-12-31'),
        period(2, '2027-01-01', '2027-01-01'),
      ],
      end: '2027-01-01',
    },
  ])('$what', ({ def, periods, end }) => {
    const calendar = calendarOf(def);
    expect(calendar.effectiveEnd).toBe(end);
    expect(calendar.periodCount).toBe(periods.length);
    expect(periods.map((p) => calendar.effectivePeriod(p.index))).toEqual(periods);
    expect(calendar.listedPeriods('2100-01-01')).toEqual(periods);
  });

  it('gives daily periods of one day and the raw index of any later date', () => {
    const calendar = calendarOf(fields('daily', '2026-11-01', { endDate: '2026-11-08' }));
    expect(calendar.periodCount).toBe(8);
    expect(calendar.indexOf('2026-11-05')).toBe(4);
    expect(calendar.indexOf('2026-12-01')).toBe(30);
  });

  it('numbers weeks from the start week whatever the weekday of the start', () => {
    const calendar = calendarOf(fields('weekly', '2026-11-04', { totalPeriods: 10 }));
    expect(calendar.indexOf('2026-11-08')).toBe(0);
    expect(calendar.indexOf('2026-11-09')).toBe(1);
    expect(calendar.periodBounds(0)).toEqual(period(0, '2026-11-02', '2026-11-08'));
    expect(calendar.currentPeriod('2026-11-04')).toEqual(period(0, '2026-11-04', '2026-11-08'));
    expect(calendar.currentPeriod('2026-11-03')).toBeNull();
  });

  it('answers none before the start and stops at the last day', () => {
    const calendar = calendarOf(fields('daily', '2026-01-01', { totalPeriods: 10 }));
    expect(calendar.effectiveEnd).toBe('2026-01-10');
    const before = '2025-12-31';
    expect([
      calendar.indexOf(before),
      calendar.periodIndexFor(before),
      calendar.periodsBegunBy(before),
      calendar.currentPeriod(before),
    ]).toEqual([null, null, null, null]);
    const after = '2026-01-11';
    expect(calendar.periodIndexFor(after)).toBeNull();
    expect(calendar.currentPeriod(after)).toBeNull();
    expect(calendar.indexOf(after)).toBe(10);
    expect(calendar.periodsBegunBy(after)).toBe(10);
    expect(calendar.effectivePeriod(-1)).toBeNull();
    expect(calendar.effectivePeriod(10)).toBeNull();
    expect(calendar.effectivePeriod(9)).toEqual(period(9, '2026-01-10', '2026-01-10'));
    expect(calendar.listedCount(before)).toBe(0);
    expect(calendar.listedCount('2026-01-04')).toBe(4);
    expect(calendar.listedCount(after)).toBe(10);
  });

  it.each([
    {
      what: 'both an end date and a number of periods: the earlier last day',
      def: fields('daily', '2026-01-01', { endDate: '2026-01-05', totalPeriods: 10 }),
      end: '2026-01-05',
      count: 5,
    },
    {
      what: 'both, the number of periods first',
      def: fields('custom', '2026-01-01', { endDate: '2026-03-01', totalPeriods: 2 }, 7),
      end: '2026-01-14',
      count: 2,
    },
    {
      what: 'neither: no last day, no periods',
      def: fields('weekly', '2026-01-01', {}),
      end: null,
      count: 0,
    },
    {
      what: 'a number of periods of 0 counts as none',
      def: fields('daily', '2026-01-01', { totalPeriods: 0 }),
      end: null,
      count: 0,
    },
    {
      what: 'custom with an interval of 1: one-day periods',
      def: fields('custom', '2026-01-01', { totalPeriods: 4 }, 1),
      end: '2026-01-04',
      count: 4,
    },
    {
      what: 'daily ignores an interval',
      def: fields('daily', '2026-01-01', { totalPeriods: 4 }, 9),
      end: '2026-01-04',
      count: 4,
    },
  ])('$what', ({ def, end, count }) => {
    const calendar = calendarOf(def);
    expect(calendar.effectiveEnd).toBe(end);
    expect(calendar.periodCount).toBe(count);
    if (end === null) {
      expect(calendar.periodIndexFor('2026-01-02')).toBeNull();
      expect(calendar.effectivePeriod(0)).toBeNull();
      expect(calendar.currentPeriod('2026-01-02')).toBeNull();
    }
  });

  it('keeps far last days beyond the year 9999 in order with ordinary dates', () => {
    const calendar = calendarOf(fields('custom', '2100-12-31', { totalPeriods: 100000 }, 365));
    expect(calendar.effectiveEnd).toBe('+102034-08-08');
    expect(calendar.periodCount).toBe(100000);
    expect(calendar.currentPeriod('2101-01-01')).toEqual(period(0, '2100-12-31', '2101-12-30'));
    expect(keyOfDay(0)).toBe('1970-01-01');
  });

  it('has no calendar for a start that is not a date', () => {
    const calendar = calendarOf(fields('daily', '2026-02-30', { totalPeriods: 3 }));
    expect(calendar.startDate).toBeNull();
    expect(calendar.periodCount).toBe(0);
    expect(calendar.currentPeriod('2026-03-01')).toBeNull();
  });
});

describe('streaks', () => {
  const daily = calendarOf(fields('daily', '2026-01-01', { totalPeriods: 10 }));
  const listedUpTo = (last: number, marked: string): PeriodMark[] => {
    const byIndex = new Map(marks(marked).map((m) => [m.periodIndex, m.status]));
    return Array.from({ length: last + 1 }, (_, index) => ({
      periodIndex: index,
      status: byIndex.get(index) ?? 'pending',
    }));
  };

  it.each([
    {
      what: 'today unmarked does not break it',
      list: listedUpTo(5, '3d 4d'),
      today: '2026-01-06',
      streak: 2,
    },
    { what: 'today done counts', list: listedUpTo(5, '3d 4d 5d'), today: '2026-01-06', streak: 3 },
    {
      what: 'today missed ends it',
      list: listedUpTo(5, '3d 4d 5m'),
      today: '2026-01-06',
      streak: 0,
    },
    {
      what: 'a pending past period ends it',
      list: listedUpTo(5, '2d 4d'),
      today: '2026-01-06',
      streak: 1,
    },
    {
      what: 'after the end, from the last period',
      list: listedUpTo(9, '7m 8d 9d'),
      today: '2026-01-20',
      streak: 2,
    },
    {
      what: 'after the end, an unmarked last period',
      list: listedUpTo(9, '7d 8d'),
      today: '2026-01-20',
      streak: 0,
    },
    { what: 'before the start', list: listedUpTo(2, '0d 1d 2d'), today: '2025-12-31', streak: 0 },
    { what: 'an empty list', list: [], today: '2026-01-06', streak: 0 },
    {
      what: 'every period done from the first',
      list: listedUpTo(3, '0d 1d 2d 3d'),
      today: '2026-01-04',
      streak: 4,
    },
  ])('current: $what', ({ list, today, streak }) => {
    expect(currentStreak(list, daily, today)).toBe(streak);
  });

  it.each([
    { marked: '1d 2d 3d 7d 8d', best: 3 },
    { marked: '1d 2d 3m 4d', best: 2 },
    { marked: '5d 5d 6d', best: 2 },
    { marked: '0m 1m', best: 0 },
    { marked: '', best: 0 },
  ])('best of "$marked" is $best', ({ marked, best }) => {
    expect(bestStreak(marks(marked))).toBe(best);
  });

  it.each([
    { marked: '0d 1d 2m', count: 4, percent: 50 },
    { marked: '0d 1d', count: 3, percent: 67 },
    { marked: '0d', count: 8, percent: 13 },
    { marked: '', count: 0, percent: null },
  ])('progress of $count periods marked "$marked" is $percent', ({ marked, count, percent }) => {
    expect(progressPercent(listedUpTo(count - 1, marked).slice(0, count))).toBe(percent);
  });
});

describe('texts', () => {
  it.each([
    [fields('daily', '2026-01-01', {}), 'Diaria'],
    [fields('weekly', '2026-01-01', {}), 'Semanal'],
    [fields('custom', '2026-01-01', {}, 3), 'Cada 3 días'],
    [fields('custom', '2026-01-01', {}, 1), 'Personalizada'],
  ])('periodicity of %o reads %s', (def, text) => {
    expect(periodicityText(def)).toBe(text);
  });

  it('writes the date range in the short Spanish form', () => {
    const start = shortDate('2026-01-01');
    expect(start).toMatch(/^1 ene\.? 2026$/);
    expect(dateRangeText(fields('daily', '2026-01-01', { totalPeriods: 10 }))).toBe(
      `${start} – ${shortDate('2026-01-10')}`,
    );
    expect(shortDate('2026-01-10')).toMatch(/^10 ene\.? 2026$/);
    expect(dateRangeText(fields('daily', '2026-01-01', {}))).toBe(`Desde el ${start}`);
    expect(shortDate('not a date')).toBe('not a date');
  });

  it.each([
    [0, ''],
    [1, '1 periodo'],
    [30, '30 periodos'],
  ])('a count of %i periods reads "%s"', (count, text) => {
    expect(periodCountText(count)).toBe(text);
  });

  it.each([
    [0, '0 días'],
    [1, '1 día'],
    [12, '12 días'],
  ])('a streak of %i reads "%s"', (count, text) => {
    expect(streakText(count)).toBe(text);
  });
});
