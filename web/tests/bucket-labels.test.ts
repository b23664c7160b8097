import { describe, expect, it } from 'vitest';

import { bucketLabel, isoWeekNumber, seriesGranularity } from '../src/lib/bucket-labels';

describe('bucket labels', () => {
  it.each([
    // [start, week]: the week of the Thursday, also across the turn of the year
    ['2026-01-05', 2],
    ['2025-12-29', 1],
    ['2024-12-30', 1],
    ['2027-01-01', 53],
    ['2026-11-09', 46],
    ['2026-12-28', 53],
    ['2021-01-03', 53],
    ['2021-01-04', 1],
  ])('the ISO week of %s is %i', (start, week) => {
    expect(isoWeekNumber(start)).toBe(week);
  });

  it.each([
    [{ label: '2026-W02', start: '2026-01-05' }, 'weekly', 'S2'],
    [{ label: '2026-W01', start: '2025-12-29' }, 'weekly', 'S1'],
    [{ label: '2026-03', start: '2026-03-01' }, 'monthly', 'mar'],
    [{ label: '2026-03', start: '2026-03-15' }, 'monthly', 'mar 15'],
    [{ label: '2026-12', start: '2026-12-01' }, 'monthly', 'dic'],
    [{ label: '2026-01', start: '2026-01-02' }, 'monthly', 'ene 2'],
    // without a readable start the backend's label stays
    [{ label: '2026-W46' }, 'weekly', '2026-W46'],
    [{ label: '2026-11', start: null }, 'monthly', '2026-11'],
    [{ label: '2026-11', start: '2026' }, 'monthly', '2026-11'],
    [{ label: 'x', start: '2026-13-01' }, 'weekly', 'x'],
  ] as const)('labels %o as %s: %s', (bucket, granularity, expected) => {
    expect(bucketLabel(bucket, granularity)).toBe(expected);
  });

  it.each([
    [[{ label: '2026-W46' }], 'monthly', 'weekly'],
    [[{ label: '2026-11' }], 'weekly', 'monthly'],
    [[], 'monthly', 'monthly'],
    [[{ label: 'otro' }], 'weekly', 'weekly'],
  ] as const)('reads the granularity of %o (fallback %s) as %s', (series, fallback, expected) => {
    expect(seriesGranularity(series, fallback)).toBe(expected);
  });
});
