// The arithmetic of a windowed list: rows of known or estimated heights stacked from the top,
// and which of them a stretch of the list (the part in view, with a margin) touches.

/** offsets[i] is the top of row i; offsets[n] the height of the whole list. */
export function rowOffsets(heights: ArrayLike<number>): Float64Array {
  const offsets = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i += 1)
    offsets[i + 1] = (offsets[i] ?? 0) + (heights[i] ?? 0);
  return offsets;
}

/** The first row whose bottom lies below `y`: the row at `y`, or n when `y` is past the end. */
export function rowAt(offsets: Float64Array, y: number): number {
  const n = offsets.length - 1;
  let low = 0;
  let high = n;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((offsets[middle + 1] ?? 0) <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

export interface RowRange {
  /** First row shown. */
  start: number;
  /** One past the last row shown. */
  end: number;
}

/** The rows that a stretch from `top` to `bottom` (list coordinates) touches, at least partly. */
export function rowsBetween(offsets: Float64Array, top: number, bottom: number): RowRange {
  const n = offsets.length - 1;
  if (n === 0 || bottom <= top || bottom <= 0 || top >= (offsets[n] ?? 0)) {
    return { start: 0, end: 0 };
  }
  const start = rowAt(offsets, Math.max(0, top));
  let end = rowAt(offsets, bottom);
  // The row at `bottom` counts when it begins above it.
  if (end < n && (offsets[end] ?? 0) < bottom) end += 1;
  return { start, end: Math.max(start, end) };
}

/** The rows of `range` in order, and `pinned` in its place when it lies outside. */
export function rowsToRender(range: RowRange, pinned: number | null, count: number): number[] {
  const rows: number[] = [];
  const outside = pinned !== null && pinned >= 0 && pinned < count;
  if (outside && pinned < range.start) rows.push(pinned);
  for (let i = range.start; i < range.end; i += 1) rows.push(i);
  if (outside && pinned >= range.end) rows.push(pinned);
  return rows;
}
