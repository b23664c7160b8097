import { describe, expect, it } from 'vitest';

import { complianceChange, spanCompliance, spans, splitSeries } from '../src/lib/stats-spans';

const numbered = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

describe('statistics spans', () => {
  it('asks two spans of buckets, each over its own range', () => {
    for (const span of Object.values(spans)) {
      expect(span.seriesBuckets).toBe(2 * span.bucketsPerSpan);
    }
    expect([spans.weekly.overviewDays, spans.monthly.overviewDays]).toEqual([28, 90]);
  });

  it.each([
    // [buckets in the series, per span, current, previous]
    [8, 4, [5, 6, 7, 8], [1, 2, 3, 4]],
    [5, 4, [2, 3, 4, 5], [1]],
    [4, 4, [1, 2, 3, 4], []],
    [2, 4, [1, 2], []],
    [0, 4, [], []],
    [6, 3, [4, 5, 6], [1, 2, 3]],
    [9, 3, [7, 8, 9], [4, 5, 6]],
  ])('splits %i buckets by %i', (length, perSpan, current, previous) => {
    expect(splitSeries(numbered(length), perSpan)).toEqual({ current, previous });
  });

  const bucket = (done: number, total: number, percentage: number | null = null) => ({
    done,
    total,
    percentage,
  });

  it.each([
    ['done over total', [bucket(3, 4, 75), bucket(1, 4, 25)], 50],
    ['rounded to the nearest whole', [bucket(2, 3, 66.66667)], 67],
    ['half rounds up', [bucket(1, 8, 12.5)], 13],
    ['no total: the last percentage there is', [bucket(0, 0, 10), bucket(0, 0, 33.3)], 33],
    ['no total: skips a last bucket without one', [bucket(0, 0, 80.6), bucket(0, 0)], 81],
    ['no total and no percentage', [bucket(0, 0), bucket(0, 0)], null],
    ['an empty span', [], null],
    ['nothing done', [bucket(0, 5, 0)], 0],
  ])('compliance: %s', (_, span, expected) => {
    expect(spanCompliance(span)).toBe(expected);
  });

  it.each([
    [50, 60, -10],
    [75, 50, 25],
    [40, 40, 0],
    [null, 60, null],
    [50, null, null],
  ])('change from %s to %s is %s', (current, previous, expected) => {
    expect(complianceChange(current, previous)).toBe(expected);
  });
});
