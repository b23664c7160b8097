import { describe, expect, it } from 'vitest';

import { dayMonth, weekdayShort } from '../src/lib/day-labels';
import {
  cellDay,
  cellMark,
  entryLabel,
  entryTone,
  entryTooltip,
  isEditable,
  mergePeriods,
  nextStep,
  pressedState,
  rowBadge,
  rowTexts,
  statusWord,
  withStatus,
} from '../src/lib/period-history';
import type { PeriodRow, PeriodStatus } from '../src/lib/types';

const today = '2026-11-09';

function entry(index: number, status: string, start = today, end = start): PeriodRow {
  return { periodIndex: index, periodStart: start, periodEnd: end, status: status as PeriodStatus };
}

describe('a history entry', () => {
  it.each([
    { status: 'done', word: 'Cumplido', pressed: 'true' },
    { status: 'missed', word: 'No cumplido', pressed: 'mixed' },
    { status: 'pending', word: 'Pendiente', pressed: 'false' },
    { status: 'skipped', word: 'Omitido', pressed: 'false' },
    { status: 'unknown', word: 'Pendiente', pressed: 'false' },
  ])('$status: says "$word" and is pressed $pressed', ({ status, word, pressed }) => {
    expect(statusWord(status)).toBe(word);
    expect(pressedState(status)).toBe(pressed);
    const e = entry(3, status, '2026-11-03', '2026-11-09');
    const label = `Periodo 4: ${dayMonth('2026-11-03')} – ${dayMonth('2026-11-09')}. ${word}.`;
    expect(entryLabel(e, 'plain')).toBe(label);
    expect(entryTooltip(e, today, 'plain')).toBe(label);
  });

  it.each([
    { form: 'plain' as const, label: /^Periodo 1: 29 dic\.? – 4 ene\.?\. Cumplido\.$/ },
    {
      form: 'weekday' as const,
      label: /^Periodo 1: lun\.? 29 dic\.? – dom\.? 4 ene\.?\. Cumplido\.$/,
    },
  ])('names the period from 1 and its days as the $form entry shows them', ({ form, label }) => {
    expect(entryLabel(entry(0, 'done', '2025-12-29', '2026-01-04'), form)).toMatch(label);
  });

  it.each([
    { what: 'a past period', start: '2026-11-08', readOnly: false, future: false, editable: true },
    { what: 'the current period', start: today, readOnly: false, future: false, editable: true },
    {
      what: 'a future period',
      start: '2026-11-10',
      readOnly: false,
      future: true,
      editable: false,
    },
    {
      what: 'an archived past period',
      start: today,
      readOnly: true,
      future: false,
      editable: false,
    },
  ])('$what: editable $editable', ({ start, readOnly, future, editable }) => {
    const e = entry(1, 'pending', start);
    expect(isEditable(e, today, readOnly)).toBe(editable);
    expect(entryTone(e, today)).toBe(future ? 'future' : 'pending');
    expect(entryTooltip(e, today, 'weekday')).toBe(
      future ? 'Periodo futuro no editable' : entryLabel(e, 'weekday'),
    );
  });
});

describe('the cycle of a click', () => {
  it('goes done → missed → unmarked → done', () => {
    const steps = [];
    let status: PeriodStatus = 'done';
    for (let click = 0; click < 4; click += 1) {
      const step = nextStep(status);
      steps.push(step);
      status = step.next;
    }
    expect(steps).toEqual([
      { kind: 'mark', status: 'missed', next: 'missed' },
      { kind: 'unmark', next: 'pending' },
      { kind: 'mark', status: 'done', next: 'done' },
      { kind: 'mark', status: 'missed', next: 'missed' },
    ]);
  });

  it('marks done whatever else an entry says', () => {
    expect(nextStep('unknown')).toEqual({ kind: 'mark', status: 'done', next: 'done' });
  });
});

describe('what an entry shows', () => {
  it.each([
    {
      status: 'done',
      start: '2026-11-01',
      tone: 'done',
      mark: '✓',
      badge: 'Cumplido',
      variant: 'success',
    },
    {
      status: 'missed',
      start: '2026-11-01',
      tone: 'missed',
      mark: '✗',
      badge: 'No cumplido',
      variant: 'danger',
    },
    {
      status: 'pending',
      start: '2026-11-01',
      tone: 'pending',
      mark: '·',
      badge: 'Pendiente',
      variant: 'info',
    },
    {
      status: 'pending',
      start: '2026-11-10',
      tone: 'future',
      mark: '🔒',
      badge: 'Futuro',
      variant: 'default',
    },
  ])(
    '$tone: "$mark" in the grid, "$badge" in the list',
    ({ status, start, tone, mark, badge, variant }) => {
      const shown = entryTone(entry(0, status, start), today);
      expect(shown).toBe(tone);
      expect(cellMark(shown)).toBe(mark);
      expect(rowBadge(shown)).toEqual({ label: badge, variant });
    },
  );

  it('gives a daily cell its weekday and date, a list row its number and range', () => {
    expect(cellDay(entry(0, 'done', '2026-11-09'))).toEqual({
      weekday: weekdayShort('2026-11-09'),
      date: dayMonth('2026-11-09'),
    });
    expect(rowTexts(entry(41, 'done', '2026-11-03', '2026-11-09'))).toEqual({
      number: '#42',
      range: `${dayMonth('2026-11-03')} – ${dayMonth('2026-11-09')}`,
    });
  });
});

describe('changing the list on screen', () => {
  const list = [
    entry(0, 'done', '2026-11-07'),
    entry(1, 'missed', '2026-11-08'),
    entry(2, 'pending'),
  ];

  it('changes one entry and keeps the others as they were', () => {
    const changed = withStatus(list, 1, 'pending');
    expect(changed.map((e) => e.status)).toEqual(['done', 'pending', 'pending']);
    expect(changed[0]).toBe(list[0]);
    expect(changed[2]).toBe(list[2]);
    expect(list[1]?.status).toBe('missed');
  });

  it.each([
    {
      what: 'the same list',
      fresh: () => list.map((e) => ({ ...e })),
      same: true,
      kept: [0, 1, 2],
    },
    {
      what: 'one status changed',
      fresh: () =>
        withStatus(
          list.map((e) => ({ ...e })),
          2,
          'done',
        ),
      same: false,
      kept: [0, 1],
    },
    {
      what: 'a new day',
      fresh: () => [...list.map((e) => ({ ...e })), entry(3, 'pending', '2026-11-10')],
      same: false,
      kept: [0, 1, 2],
    },
    {
      what: 'a shorter list',
      fresh: () => list.slice(0, 2).map((e) => ({ ...e })),
      same: false,
      kept: [0, 1],
    },
    {
      what: 'other bounds',
      fresh: () => list.map((e) => ({ ...e, periodEnd: '2026-12-01' })),
      same: false,
      kept: [],
    },
  ])('merges $what, keeping the unchanged entries', ({ fresh, same, kept }) => {
    const incoming = fresh();
    const merged = mergePeriods(list, incoming);
    expect(merged).toEqual(incoming);
    expect(merged === list).toBe(same);
    const keptAt = merged.flatMap((e, at) => (e === list[at] ? [at] : []));
    expect(keptAt).toEqual(kept);
  });

  it('takes the fresh list when there was none', () => {
    const incoming = [entry(0, 'done')];
    expect(mergePeriods(null, incoming)).toBe(incoming);
  });
});
