// Where a tooltip goes beside the point it describes, so that it stays inside the window.
//
// Positions are in the coordinates of the tooltip's positioned parent; the window's left and
// right edges are given in the same coordinates.

/**
 * "pointer": below and to the right of a pointer, or to its left when it would not fit there.
 * "above": centred above a point (a cell), moved sideways as far as it must to fit.
 */
export type TipPlacement = 'pointer' | 'above';

export interface TipRequest {
  placement: TipPlacement;
  /** The point described. */
  x: number;
  y: number;
  /** The tooltip's own size. */
  width: number;
  height: number;
  /** The window's left and right edges. */
  minX: number;
  maxX: number;
}

/** The space between the point and the tooltip. */
export const tipGap = { pointer: 12, above: 6 } as const;

/** The top left corner of the tooltip. */
export function tipPosition(request: TipRequest): { left: number; top: number } {
  const { placement, x, y, width, height, minX, maxX } = request;
  if (placement === 'pointer') {
    const gap = tipGap.pointer;
    const right = x + gap;
    const left = right + width <= maxX ? right : Math.max(minX, x - gap - width);
    return { left, top: y + gap };
  }
  const centred = x - width / 2;
  // The right edge first, then the left: a tooltip wider than the window keeps its start in view.
  const left = Math.max(minX, Math.min(centred, maxX - width));
  return { left, top: y - tipGap.above - height };
}
