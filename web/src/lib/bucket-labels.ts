// Short labels of series buckets for the compliance chart: "S46" for a week (its ISO 8601 week
// number), "nov" for a month, "mar 15" for a monthly bucket that does not start on the 1st.

import { addDays, daysBetween, formatDateKey, parseDateKey, weekdayIndex } from './dates';
import type { DateKey, Granularity } from './types';

export const monthAbbreviations = [
  'ene',
  'feb',
  'mar',
  'abr',
  'may',
  'jun',
  'jul',
  'ago',
  'sep',
  'oct',
  'nov',
  'dic',
] as const;

/** The ISO 8601 week number of a date: the week (from Monday) that holds its Thursday. */
export function isoWeekNumber(key: DateKey): number {
  const thursday = addDays(key, 3 - weekdayIndex(key));
  const year = parseDateKey(thursday)?.year ?? 0;
  const dayOfYear = daysBetween(formatDateKey({ year, month: 1, day: 1 }), thursday);
  return Math.floor(dayOfYear / 7) + 1;
}

export interface LabelledBucket {
  label: string;
  start?: DateKey | null;
}

/** The chart's label of a bucket; one without a readable start keeps the backend's label. */
export function bucketLabel(bucket: LabelledBucket, granularity: Granularity): string {
  const start = bucket.start ? parseDateKey(bucket.start) : null;
  if (start === null) return bucket.label;
  if (granularity === 'weekly') return `S${isoWeekNumber(formatDateKey(start))}`;
  const month = monthAbbreviations[start.month - 1] ?? bucket.label;
  return start.day > 1 ? `${month} ${start.day}` : month;
}

/**
 * The granularity a series was asked with, read from its labels ("2026-W46" weekly, "2026-11"
 * monthly); `fallback` when the series is empty or its labels say neither.
 */
export function seriesGranularity(
  series: readonly LabelledBucket[],
  fallback: Granularity,
): Granularity {
  const label = series[0]?.label ?? '';
  if (/^\d{4}-W\d{2}$/.test(label)) return 'weekly';
  if (/^\d{4}-\d{2}$/.test(label)) return 'monthly';
  return fallback;
}
