import { describe, expect, it } from 'vitest';

import {
  cellLabel,
  countText,
  heatColumns,
  heatGrid,
  heatLevel,
  heatmapHeight,
  heatmapWidth,
  moveInGrid,
  type ArrowKey,
  type HeatGrid,
} from '../src/lib/heatmap';

// A year ending on Monday 14 December 2026: column 0 starts on Monday 15 December 2025.
const from = '2025-12-15';
const to = '2026-12-14';

describe('heat map grid', () => {
  it('is 53 weeks of 7 days, 901 by 119 pixels', () => {
    expect([heatmapWidth, heatmapHeight]).toEqual([901, 119]);
  });

  it.each([
    [7, 4],
    [4, 4],
    [3.9, 3],
    [2, 2],
    [1, 1],
    [0.5, 0],
    [0, 0],
    [-1, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ['3', 0],
    [null, 0],
    [undefined, 0],
  ])('draws level %s at %i', (level, expected) => {
    expect(heatLevel(level)).toBe(expected);
  });

  it('places a year from the Monday of its first week, one column a week', () => {
    const grid = heatGrid([], from, to);
    expect(grid.cells).toHaveLength(365);
    expect(grid.cells[0]).toMatchObject({ date: from, column: 0, row: 0, count: 0, level: 0 });
    expect(grid.cells.at(-1)).toMatchObject({ date: to, column: 52, row: 0 });
    // A Wednesday start leaves Monday and Tuesday of the first column empty.
    const late = heatGrid([], '2025-12-17', '2026-12-16');
    expect(late.cells[0]).toMatchObject({ date: '2025-12-17', column: 0, row: 2 });
    expect(late.cells.at(-1)).toMatchObject({ date: '2026-12-16', column: 52, row: 2 });
    expect([...late.positions.slice(0, 3)]).toEqual([-1, -1, 0]);
  });

  it('takes the entries in the range, ignores the others and fills the gaps', () => {
    const grid = heatGrid(
      [
        { date: '2026-12-14', count: 9, level: 7 },
        { date: '2026-06-01', count: 1, level: 0.5 },
        { date: '2025-12-14', count: 5, level: 3 },
        { date: '2026-12-15', count: 5, level: 3 },
        { date: '2026-02-30', count: 5, level: 3 },
        { date: 'ayer', count: 5, level: 3 },
        { date: '2026-01-07', count: Number.NaN, level: 2 },
        { date: '2026-01-08', level: 1 },
      ],
      from,
      to,
    );
    const byDate = Object.fromEntries(grid.cells.map((c) => [c.date, [c.count, c.level]]));
    expect(grid.cells).toHaveLength(365);
    expect(byDate['2026-12-14']).toEqual([9, 4]);
    expect(byDate['2026-06-01']).toEqual([1, 0]);
    expect(byDate['2026-01-07']).toEqual([0, 2]);
    expect(byDate['2026-01-08']).toEqual([0, 1]);
    expect(byDate['2026-03-03']).toEqual([0, 0]);
    expect(Object.keys(byDate)).not.toContain('2025-12-14');
  });

  it('draws nothing for a range that is not one', () => {
    expect(heatGrid([], to, from).cells).toEqual([]);
    expect(heatGrid([], 'x', to).cells).toEqual([]);
  });

  it('names each month above the column of its first day', () => {
    const { months } = heatGrid([], from, to);
    expect(months.map((m) => m.label)).toEqual([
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
    ]);
    // 1 January 2026 is a Thursday of column 2; 1 December 2026 a Tuesday of column 50.
    expect(months[0]).toEqual({ column: 2, label: 'ene' });
    expect(months.at(-1)).toEqual({ column: 50, label: 'dic' });
    // A first day outside the range names nothing: the year from 2 December has no "dic" first.
    const short = heatGrid([], '2025-12-02', '2026-12-01');
    expect(short.months[0]?.label).toBe('ene');
    expect(short.months.at(-1)?.label).toBe('dic');
  });
});

describe('heat map keyboard', () => {
  // Starts on Wednesday 17 December 2025 and ends on Wednesday 16 December 2026: the first
  // column lacks Monday and Tuesday, the last one ends on Wednesday.
  const grid: HeatGrid = heatGrid([], '2025-12-17', '2026-12-16');
  const at = (date: string) => grid.cells.findIndex((c) => c.date === date);
  const move = (date: string, key: ArrowKey) => grid.cells[moveInGrid(grid, at(date), key)]?.date;

  it.each([
    ['2026-06-10', 'ArrowRight', '2026-06-17'],
    ['2026-06-10', 'ArrowLeft', '2026-06-03'],
    ['2026-06-10', 'ArrowDown', '2026-06-11'],
    ['2026-06-10', 'ArrowUp', '2026-06-09'],
    // edges: the focus stays
    ['2026-06-14', 'ArrowDown', '2026-06-14'],
    ['2026-06-08', 'ArrowUp', '2026-06-08'],
    ['2025-12-17', 'ArrowLeft', '2025-12-17'],
    ['2025-12-17', 'ArrowUp', '2025-12-17'],
    ['2026-12-16', 'ArrowRight', '2026-12-16'],
    ['2026-12-16', 'ArrowDown', '2026-12-16'],
    // the last drawn cell of the bottom row: nothing to its right
    ['2026-12-13', 'ArrowRight', '2026-12-13'],
    // passing over empty cells: left from Monday 22 December finds no drawn Monday in column 0
    ['2025-12-22', 'ArrowLeft', '2025-12-22'],
    ['2025-12-24', 'ArrowLeft', '2025-12-17'],
    ['2026-12-11', 'ArrowRight', '2026-12-11'],
    ['2026-12-09', 'ArrowRight', '2026-12-16'],
  ] as const)('from %s, %s leads to %s', (date, key, expected) => {
    expect(move(date, key)).toBe(expected);
  });

  it('passes over empty places until a drawn cell', () => {
    // A real range has holes only at its ends; make one in the middle by hand.
    const sparse = heatGrid([], '2026-06-01', '2026-06-30');
    sparse.positions[1 * 7 + 2] = -1; // Wednesday 10 June is not drawn
    const start = sparse.cells.findIndex((c) => c.date === '2026-06-03');
    expect(sparse.cells[moveInGrid(sparse, start, 'ArrowRight')]?.date).toBe('2026-06-17');
  });

  it('stays within 53 columns', () => {
    expect(heatColumns).toBe(53);
    const last = grid.cells.length - 1;
    expect(moveInGrid(grid, last, 'ArrowRight')).toBe(last);
    expect(moveInGrid(grid, -1, 'ArrowRight')).toBe(-1);
  });
});

describe('heat map texts', () => {
  it.each([
    [0, '0 acciones'],
    [1, '1 acción'],
    [2, '2 acciones'],
  ])('counts %i as %s', (count, text) => {
    expect(countText(count)).toBe(text);
  });

  it('labels a cell with its long date, not capitalised, and its count', () => {
    expect(cellLabel({ date: '2026-12-14', count: 3 })).toBe(
      'lunes, 14 de diciembre de 2026 — 3 acciones',
    );
    expect(cellLabel({ date: '2026-11-01', count: 1 })).toBe(
      'domingo, 1 de noviembre de 2026 — 1 acción',
    );
    // The written date is kept per day; the count is each cell's own.
    expect(cellLabel({ date: '2026-12-14', count: 1 })).toBe(
      'lunes, 14 de diciembre de 2026 — 1 acción',
    );
  });
});
