import { describe, expect, it } from 'vitest';

import { cardBadge, currentStatus } from '../src/lib/challenge-status';
import type { PeriodStatus } from '../src/lib/types';

describe('a card today', () => {
  const current = { index: 2, start: '2026-11-09', end: '2026-11-09' };
  const list = (status: PeriodStatus) => [
    { periodIndex: 1, status: 'done' as const },
    { periodIndex: 2, status },
  ];

  it.each([
    { what: 'a done current period', periods: list('done'), current, status: 'done' },
    { what: 'a missed current period', periods: list('missed'), current, status: 'missed' },
    { what: 'an unmarked current period', periods: list('pending'), current, status: 'pending' },
    { what: 'no entry for it', periods: list('done').slice(0, 1), current, status: 'pending' },
    { what: 'no current period', periods: list('done'), current: null, status: 'pending' },
  ])('$what is $status', ({ periods, current: period, status }) => {
    expect(currentStatus(periods, period)).toBe(status);
  });

  it.each([
    [true, 'done', true, 'Archivado', 'default'],
    [false, 'done', true, 'Cumplido hoy', 'success'],
    [false, 'missed', true, 'No cumplido', 'warning'],
    [false, 'pending', true, 'Pendiente', 'info'],
    [false, 'pending', false, 'Fuera de rango', 'info'],
  ] as const)(
    'archived %s, status %s, current period %s: "%s"',
    (archived, status, hasCurrent, label, variant) => {
      expect(cardBadge(archived, status, hasCurrent)).toEqual({ label, variant });
    },
  );
});
