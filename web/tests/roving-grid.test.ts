import { describe, expect, it } from 'vitest';

import { moveFocus } from '../src/lib/roving-grid';

// A grid of 7 columns with 17 entries: rows 0–6, 7–13 and a short last row 14–16.
const grid = { count: 17, columns: 7, pageRows: 2 };

describe('moving the focus in a grid', () => {
  it.each([
    { key: 'ArrowRight', from: 3, to: 4 },
    { key: 'ArrowRight', from: 6, to: 7, why: 'on to the next row' },
    { key: 'ArrowRight', from: 16, to: 16, why: 'the last entry stays' },
    { key: 'ArrowLeft', from: 7, to: 6, why: 'back to the row before' },
    { key: 'ArrowLeft', from: 0, to: 0 },
    { key: 'ArrowDown', from: 2, to: 9 },
    { key: 'ArrowDown', from: 9, to: 16 },
    { key: 'ArrowDown', from: 12, to: 16, why: 'the short last row has no such column' },
    { key: 'ArrowDown', from: 15, to: 15, why: 'already on the last row' },
    { key: 'ArrowUp', from: 16, to: 9 },
    { key: 'ArrowUp', from: 4, to: 4, why: 'already on the first row' },
    { key: 'PageDown', from: 1, to: 15 },
    { key: 'PageDown', from: 5, to: 16, why: 'past the end: the last entry' },
    { key: 'PageDown', from: 9, to: 16, why: 'past the end: the same column of the last row' },
    { key: 'PageUp', from: 15, to: 1 },
    { key: 'PageUp', from: 10, to: 3, why: 'past the start: the same column of the first row' },
    { key: 'Home', from: 11, to: 7 },
    { key: 'End', from: 8, to: 13 },
    { key: 'End', from: 15, to: 16, why: 'the end of the short row' },
    { key: 'Home', ctrlKey: true, from: 11, to: 0 },
    { key: 'End', metaKey: true, from: 3, to: 16 },
  ])('$key from $from goes to $to', ({ key, ctrlKey, metaKey, from, to }) => {
    expect(moveFocus({ key, ctrlKey, metaKey }, from, grid)).toBe(to);
  });

  it.each(['Enter', ' ', 'Tab', 'a', 'Escape'])('leaves %j to the page', (key) => {
    expect(moveFocus({ key }, 3, grid)).toBeNull();
  });

  it.each([
    { key: 'ArrowDown', from: 0, to: 1 },
    { key: 'ArrowUp', from: 0, to: 0 },
    { key: 'ArrowRight', from: 4, to: 4 },
    { key: 'End', from: 1, to: 1, why: 'each row is one entry' },
    { key: 'End', ctrlKey: true, from: 1, to: 4 },
    { key: 'PageDown', from: 0, to: 4, why: 'five rows by default, stopped at the end' },
  ])('in a list of one column, $key from $from goes to $to', ({ key, ctrlKey, from, to }) => {
    expect(moveFocus({ key, ctrlKey }, from, { count: 5, columns: 1 })).toBe(to);
  });

  it('does nothing in an empty grid and brings a stale index back inside', () => {
    expect(moveFocus({ key: 'ArrowDown' }, 0, { count: 0, columns: 7 })).toBeNull();
    expect(moveFocus({ key: 'ArrowLeft' }, 40, grid)).toBe(15);
  });
});
