// Where a challenge stands today, as its card shows it: the mark of its current period and the
// badge that says so.

import type { BadgeVariant } from '../components/variants';

import type { Period, PeriodMark } from './calendar';
import type { PeriodStatus } from './types';

/** The mark of the current period; pending without one, or without a current period. */
export function currentStatus(
  periods: readonly PeriodMark[],
  current: Period | null,
): PeriodStatus {
  if (current === null) return 'pending';
  const entry = periods.find((period) => period.periodIndex === current.index);
  const status = entry?.status;
  if (status === 'done' || status === 'missed' || status === 'skipped' || status === 'paused') {
    return status;
  }
  return 'pending';
}

export interface CardBadge {
  label: string;
  variant: BadgeVariant;
}

export function cardBadge(
  archived: boolean,
  status: PeriodStatus,
  hasCurrentPeriod: boolean,
): CardBadge {
  if (archived) return { label: 'Archivado', variant: 'default' };
  if (status === 'done') return { label: 'Cumplido hoy', variant: 'success' };
  if (status === 'missed') return { label: 'No cumplido', variant: 'warning' };
  if (status === 'skipped') return { label: 'Omitido', variant: 'default' };
  if (status === 'paused') return { label: 'En pausa', variant: 'info' };
  if (hasCurrentPeriod) return { label: 'Pendiente', variant: 'info' };
  return { label: 'Fuera de rango', variant: 'info' };
}
