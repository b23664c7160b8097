import { describe, expect, it } from 'vitest';

import {
  complianceText,
  compliancePercent,
  detailBadge,
  loadFailureText,
  weekFigure,
  weekText,
} from '../src/lib/challenge-detail';
import { addDays } from '../src/lib/dates';
import type { PeriodRow } from '../src/lib/types';

import { challengeRecord } from './support/records';

/** Daily entries from `start`, one per letter: d done, m missed, anything else pending. */
function daily(start: string, marks: string): PeriodRow[] {
  return Array.from(marks).map((mark, index) => {
    const day = addDays(start, index);
    const status = mark === 'd' ? 'done' : mark === 'm' ? 'missed' : 'pending';
    return { periodIndex: index, periodStart: day, periodEnd: day, status };
  });
}

describe('compliance', () => {
  it.each([
    {
      what: '2 done of 4 begun, 6 still to come',
      marks: 'dmd.dddddd',
      today: '2026-11-04',
      text: '50%',
    },
    { what: 'every begun period done', marks: 'ddd', today: '2026-11-03', text: '100%' },
    { what: 'a third, rounded', marks: 'd..', today: '2026-11-03', text: '33%' },
    { what: 'two thirds, rounded', marks: 'dd.', today: '2026-11-03', text: '67%' },
    { what: 'nothing begun yet', marks: 'dd', today: '2026-10-31', text: '—' },
    { what: 'no periods', marks: '', today: '2026-11-03', text: '—' },
  ])('$what: $text', ({ marks, today, text }) => {
    expect(complianceText(compliancePercent(daily('2026-11-01', marks), today))).toBe(text);
  });
});

describe('this week', () => {
  // 2026-11-09 is a Monday; the week runs to Sunday 2026-11-15.
  const history = daily('2026-11-01', 'dddddddd' + 'd.dd.');
  const base = { periodicity: 'daily' as const, weeklyTarget: 4, endDate: '2026-12-31' };

  it.each([
    {
      what: 'a daily challenge with target 4 and three days done',
      change: {},
      today: '2026-11-13',
      text: '3/4',
    },
    { what: 'on the Sunday of the same week', change: {}, today: '2026-11-15', text: '3/4' },
    {
      what: 'one that ended on this Monday',
      change: { endDate: '2026-11-09' },
      today: '2026-11-13',
      text: '3/4',
    },
    { what: 'one without an end', change: { endDate: null }, today: '2026-11-13', text: '3/4' },
    { what: 'on the Monday after, nothing done yet', change: {}, today: '2026-11-16', text: '0/4' },
    {
      what: 'one that ended last Sunday',
      change: { endDate: '2026-11-08' },
      today: '2026-11-13',
      text: null,
    },
    {
      what: 'one that ended after its periods',
      change: { endDate: null, totalPeriods: 8 },
      today: '2026-11-13',
      text: null,
    },
    {
      what: 'one without a target',
      change: { weeklyTarget: null },
      today: '2026-11-13',
      text: null,
    },
    {
      what: 'a weekly one with a target',
      change: { periodicity: 'weekly' as const },
      today: '2026-11-13',
      text: null,
    },
  ])('$what: $text', ({ change, today, text }) => {
    const challenge = challengeRecord({ ...base, ...change });
    const figure = weekFigure(challenge, history, today);
    expect(figure === null ? null : weekText(figure)).toBe(text);
  });

  it('counts only the days of this week, not the ones before', () => {
    const figure = weekFigure(challengeRecord(base), daily('2026-11-02', 'ddddddd'), '2026-11-09');
    expect(figure).toEqual({ done: 0, target: 4 });
  });
});

describe('the badge beside the name', () => {
  it.each([
    { archived: true, streak: 5, badge: { label: 'Archivado', variant: 'default' } },
    { archived: false, streak: 1, badge: { label: '🔥 Racha de 1 día', variant: 'success' } },
    { archived: false, streak: 12, badge: { label: '🔥 Racha de 12 días', variant: 'success' } },
    { archived: false, streak: 0, badge: null },
  ])('archived $archived, streak $streak', ({ archived, streak, badge }) => {
    expect(detailBadge(archived, streak)).toEqual(badge);
  });
});

describe('a failed load', () => {
  it.each([
    { what: 'a thrown error', failure: new Error('Fallo de red'), text: 'Fallo de red' },
    {
      what: 'a thrown error without a message',
      failure: new Error(''),
      text: 'Error al cargar el reto.',
    },
    {
      what: "the backend's error value",
      failure: { code: 'not_found', message: 'challenge x not found' },
      text: 'Error al cargar el reto.',
    },
    { what: 'a plain text', failure: 'bridge gone', text: 'Error al cargar el reto.' },
  ])('$what: "$text"', ({ failure, text }) => {
    expect(loadFailureText(failure)).toBe(text);
  });
});
