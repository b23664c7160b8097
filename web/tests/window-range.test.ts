import { describe, expect, it } from 'vitest';

import { rowAt, rowOffsets, rowsBetween, rowsToRender } from '../src/lib/window-range';

// Five rows: 50, 50, 80, 50, 50 pixels; tops 0, 50, 100, 180, 230; 280 in all.
const offsets = rowOffsets([50, 50, 80, 50, 50]);

describe('row offsets', () => {
  it('stack the heights from the top, ending with the whole height', () => {
    expect(Array.from(offsets)).toEqual([0, 50, 100, 180, 230, 280]);
    expect(Array.from(rowOffsets([]))).toEqual([0]);
  });

  it.each([
    [-10, 0],
    [0, 0],
    [49.5, 0],
    [50, 1],
    [179, 2],
    [180, 3],
    [279, 4],
    [280, 5],
    [1000, 5],
  ])('y %d lies in row %d', (y, row) => {
    expect(rowAt(offsets, y)).toBe(row);
  });
});

describe('the rows a stretch of the list touches', () => {
  it.each([
    ['the top screenful', 0, 100, { start: 0, end: 2 }],
    ['a stretch inside one row', 110, 120, { start: 2, end: 3 }],
    ['a stretch across a boundary', 170, 190, { start: 2, end: 4 }],
    ['a stretch starting above the list', -500, 60, { start: 0, end: 2 }],
    ['a stretch past the end', 200, 5000, { start: 3, end: 5 }],
    ['the whole list', 0, 280, { start: 0, end: 5 }],
    ['nothing: above the list', -300, -10, { start: 0, end: 0 }],
    ['nothing: below the list', 300, 900, { start: 0, end: 0 }],
    ['nothing: an empty stretch', 100, 100, { start: 0, end: 0 }],
  ])('%s', (_, top, bottom, range) => {
    expect(rowsBetween(offsets, top, bottom)).toEqual(range);
  });

  it('is empty for an empty list', () => {
    expect(rowsBetween(rowOffsets([]), 0, 1000)).toEqual({ start: 0, end: 0 });
  });
});

describe('the rows drawn', () => {
  it.each([
    ['the range alone', { start: 2, end: 5 }, null, [2, 3, 4]],
    ['a pinned row inside the range, once', { start: 2, end: 5 }, 3, [2, 3, 4]],
    ['a pinned row above, first', { start: 2, end: 5 }, 0, [0, 2, 3, 4]],
    ['a pinned row below, last', { start: 2, end: 5 }, 8, [2, 3, 4, 8]],
    ['only the pinned row', { start: 0, end: 0 }, 6, [6]],
    ['no row for a pin out of the list', { start: 0, end: 2 }, 12, [0, 1]],
    ['no row for a pin not found', { start: 0, end: 2 }, -1, [0, 1]],
  ])('%s', (_, range, pinned, rows) => {
    expect(rowsToRender(range, pinned, 10)).toEqual(rows);
  });
});
