import { describe, expect, it } from 'vitest';

import { tipPosition, type TipRequest } from '../src/lib/tooltip-position';

// A window from 0 to 900 in the parent's coordinates; a tooltip of 200 × 60.
const base = { width: 200, height: 60, minX: 0, maxX: 900 };

describe('tooltip position', () => {
  it.each<[string, Omit<TipRequest, keyof typeof base>, { left: number; top: number }]>([
    [
      'beside a pointer with room on its right',
      { placement: 'pointer', x: 100, y: 50 },
      { left: 112, top: 62 },
    ],
    [
      'at the last pixel that still fits',
      { placement: 'pointer', x: 688, y: 50 },
      { left: 700, top: 62 },
    ],
    [
      'flipped to the left one pixel later',
      { placement: 'pointer', x: 689, y: 50 },
      { left: 477, top: 62 },
    ],
    [
      'flipped on the last slot of a chart',
      { placement: 'pointer', x: 880, y: 10 },
      { left: 668, top: 22 },
    ],
    ['centred above a cell', { placement: 'above', x: 450, y: 100 }, { left: 350, top: 34 }],
    [
      'moved right at the window left edge',
      { placement: 'above', x: 20, y: 100 },
      { left: 0, top: 34 },
    ],
    [
      'moved left at the window right edge',
      { placement: 'above', x: 890, y: 100 },
      { left: 700, top: 34 },
    ],
  ])('%s', (_name, request, position) => {
    expect(tipPosition({ ...base, ...request })).toEqual(position);
  });

  it('keeps the start of a tooltip wider than the window in view', () => {
    expect(tipPosition({ ...base, maxX: 150, placement: 'above', x: 75, y: 100 })).toEqual({
      left: 0,
      top: 34,
    });
    expect(tipPosition({ ...base, maxX: 150, placement: 'pointer', x: 75, y: 0 }).left).toBe(0);
  });

  it('follows a parent that starts left of the window', () => {
    // The parent scrolled 300 px past the window's left edge: the edge is at x = 300.
    expect(
      tipPosition({ ...base, minX: 300, maxX: 1200, placement: 'above', x: 310, y: 100 }).left,
    ).toBe(300);
  });
});
