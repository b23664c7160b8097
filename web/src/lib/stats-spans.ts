// The two spans of the statistics view (four weeks, three months): which ranges and how many
// series buckets each asks for, how the series splits into the current span and the one before
// it, and the compliance of a span.

import type { Granularity } from './types';

export interface Span {
  granularity: Granularity;
  toggleLabel: string;
  /** The overview covers the last this many days. */
  overviewDays: number;
  /** Buckets asked of the series: two spans' worth. */
  seriesBuckets: number;
  bucketsPerSpan: number;
  currentLabel: string;
  previousLabel: string;
}

export const spans: Record<Granularity, Span> = {
  weekly: {
    granularity: 'weekly',
    toggleLabel: 'Semana',
    overviewDays: 28,
    seriesBuckets: 8,
    bucketsPerSpan: 4,
    currentLabel: 'Últimas 4 semanas',
    previousLabel: '4 semanas anteriores',
  },
  monthly: {
    granularity: 'monthly',
    toggleLabel: 'Mes',
    overviewDays: 90,
    seriesBuckets: 6,
    bucketsPerSpan: 3,
    currentLabel: 'Últimos 3 meses',
    previousLabel: '3 meses anteriores',
  },
};

export const spanOrder: readonly Granularity[] = ['weekly', 'monthly'];

/** The heat map always covers the last this many days. */
export const heatmapDays = 365;

export interface SplitSeries<B> {
  current: B[];
  previous: B[];
}

/** The last `perSpan` buckets, and the `perSpan` before them (fewer when the series is short). */
export function splitSeries<B>(series: readonly B[], perSpan: number): SplitSeries<B> {
  const k = Math.max(0, Math.floor(perSpan));
  const currentStart = Math.max(0, series.length - k);
  return {
    current: series.slice(currentStart),
    previous: series.slice(Math.max(0, currentStart - k), currentStart),
  };
}

export interface ComplianceBucket {
  done: number;
  total: number;
  percentage: number | null;
}

/**
 * Done over total across the span to the nearest whole per cent; when nothing was counted, the
 * last bucket percentage the span has, rounded; null for an empty span or one without either.
 */
export function spanCompliance(span: readonly ComplianceBucket[]): number | null {
  if (span.length === 0) return null;
  let done = 0;
  let total = 0;
  for (const bucket of span) {
    done += bucket.done;
    total += bucket.total;
  }
  if (total > 0) return Math.round((done * 100) / total);
  for (let i = span.length - 1; i >= 0; i -= 1) {
    const percentage = span[i]?.percentage;
    if (typeof percentage === 'number' && Number.isFinite(percentage)) {
      return Math.round(percentage);
    }
  }
  return null;
}

/** The current span's compliance minus the previous one's; null when either is missing. */
export function complianceChange(current: number | null, previous: number | null): number | null {
  return current === null || previous === null ? null : current - previous;
}
