// The figures and texts of a challenge's detail screen: compliance up to today, this week's
// count against the weekly target, the badge beside the name, and what the screen says when it
// cannot show the challenge.

import type { BadgeVariant } from '../components/variants';

import { calendarOf, streakText } from './calendar';
import { addDays, mondayOf } from './dates';
import type { Challenge, DateKey, Periodicity, PeriodRow } from './types';

type Entry = Pick<PeriodRow, 'periodStart' | 'periodEnd' | 'status'>;

/**
 * Periods done × 100 / periods begun, to the nearest integer, over the entries whose first day
 * is not after today; null when none has begun.
 */
export function compliancePercent(periods: readonly Entry[], today: DateKey): number | null {
  let begun = 0;
  let done = 0;
  for (const entry of periods) {
    if (entry.periodStart > today) continue;
    begun += 1;
    if (entry.status === 'done') done += 1;
  }
  return begun === 0 ? null : Math.round((done * 100) / begun);
}

/** "50%", or "—" when no period has begun. */
export function complianceText(percent: number | null): string {
  return percent === null ? '—' : `${percent}%`;
}

export interface WeekFigure {
  done: number;
  target: number;
}

/**
 * This week's days done against the weekly target, for a daily challenge with a target that has
 * not ended before this week's Monday; null for any other challenge. The week runs from Monday
 * to Sunday around `today`.
 */
export function weekFigure(
  challenge: Pick<
    Challenge,
    'periodicity' | 'intervalDays' | 'startDate' | 'endDate' | 'totalPeriods' | 'weeklyTarget'
  >,
  periods: readonly Entry[],
  today: DateKey,
): WeekFigure | null {
  const target = challenge.weeklyTarget;
  if (challenge.periodicity !== 'daily' || target === null) return null;
  const monday = mondayOf(today);
  const sunday = addDays(monday, 6);
  const end = calendarOf(challenge).effectiveEnd;
  if (end !== null && end < monday) return null;
  let done = 0;
  for (const entry of periods) {
    if (entry.status === 'done' && entry.periodStart >= monday && entry.periodEnd <= sunday) {
      done += 1;
    }
  }
  return { done, target };
}

/** "3/4". */
export function weekText(figure: WeekFigure): string {
  return `${figure.done}/${figure.target}`;
}

export interface DetailBadge {
  label: string;
  variant: BadgeVariant;
}

/** "Archivado" for an archived challenge, else the running streak in its unit; none without one. */
export function detailBadge(
  archived: boolean,
  streak: number,
  periodicity: Periodicity = 'daily',
): DetailBadge | null {
  if (archived) return { label: 'Archivado', variant: 'default' };
  if (streak > 0) {
    return { label: `🔥 Racha de ${streakText(streak, periodicity)}`, variant: 'success' };
  }
  return null;
}

export const missingChallengeText = 'El reto no existe o ha sido eliminado.';

/**
 * The description of a failed load: the message of a thrown error object, else the general
 * text (a backend refusal, a plain text from the shell, anything else).
 */
export function loadFailureText(failure: unknown): string {
  if (failure instanceof Error && failure.message !== '') return failure.message;
  return 'Error al cargar el reto.';
}
