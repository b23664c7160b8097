// Where the arrow keys move the focus in a grid of entries laid out row by row (a list is a grid
// of one column): one tab stop, the keys of a grid inside it.

export interface GridShape {
  /** How many entries there are. */
  count: number;
  /** Entries per row, at least 1. */
  columns: number;
  /** Rows that Page Up and Page Down move. */
  pageRows?: number;
}

export interface GridKey {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * The entry that gets the focus after `key` on entry `index`; the same index at an edge, null
 * for a key that does not move the focus in a grid (the page keeps it). Left and Right follow the
 * order of the entries across rows; Up and Down keep the column and stop at the first and last
 * row; Home and End go to the ends of the row, or of the grid with Control (Command); Page Up and
 * Page Down move `pageRows` rows, stopping at the first or last row.
 */
export function moveFocus(event: GridKey, index: number, shape: GridShape): number | null {
  const { count } = shape;
  if (count <= 0) return null;
  const columns = Math.max(1, Math.floor(shape.columns));
  const page = Math.max(1, shape.pageRows ?? 5) * columns;
  const last = count - 1;
  const at = clamp(index, 0, last);
  const rowStart = at - (at % columns);
  const toEnds = event.ctrlKey === true || event.metaKey === true;
  const vertical = (step: number) => {
    const target = at + step;
    if (target >= 0 && target <= last) return target;
    if (step < 0) return at % columns; // the same column on the first row
    // The same column on the last row that has it, else the grid's last entry when it is on the
    // row below, so that Down from a full row reaches a shorter last row.
    const lastRowStart = last - (last % columns);
    const sameColumn = lastRowStart + (at % columns);
    if (sameColumn <= last) return Math.max(at, sameColumn);
    return rowStart < lastRowStart ? last : at;
  };
  switch (event.key) {
    case 'ArrowRight':
      return Math.min(at + 1, last);
    case 'ArrowLeft':
      return Math.max(at - 1, 0);
    case 'ArrowDown':
      return vertical(columns);
    case 'ArrowUp':
      return vertical(-columns);
    case 'PageDown':
      return vertical(page);
    case 'PageUp':
      return vertical(-page);
    case 'Home':
      return toEnds ? 0 : rowStart;
    case 'End':
      return toEnds ? last : Math.min(rowStart + columns - 1, last);
    default:
      return null;
  }
}
