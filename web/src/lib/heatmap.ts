// The activity heat map as a grid: 53 weeks (columns, from Monday) of 7 days (rows), the cells of
// a date range placed in it with their grade, the month labels above it, the texts of a cell,
// and moving from cell to cell with the arrow keys.

import { monthAbbreviations } from './bucket-labels';
import { addDays, daysBetween, longDate, mondayOf, parseDateKey } from './dates';
import type { DateKey } from './types';

export const heatColumns = 53;
export const heatRows = 7;
/** Cells are 14 pixels square and 3 apart: one every 17 pixels. */
export const cellSize = 14;
export const cellStep = 17;
export const heatmapWidth = heatColumns * cellStep;
export const heatmapHeight = heatRows * cellStep;

export type HeatLevel = 0 | 1 | 2 | 3 | 4;

export const levelTexts: Record<HeatLevel, string> = {
  0: 'Sin actividad',
  1: 'Baja',
  2: 'Media',
  3: 'Alta',
  4: 'Muy alta',
};

/** 0 for anything not a finite number above 0, 4 from 4 up, else the whole part. */
export function heatLevel(level: unknown): HeatLevel {
  if (typeof level !== 'number' || !Number.isFinite(level) || level <= 0) return 0;
  if (level >= 4) return 4;
  return Math.floor(level) as HeatLevel;
}

function heatCount(count: unknown): number {
  return typeof count === 'number' && Number.isFinite(count) ? count : 0;
}

export interface HeatEntry {
  date: string;
  count?: unknown;
  level?: unknown;
}

export interface HeatCell {
  /** The cell's place in date order: its index in the grid's `cells`. */
  index: number;
  date: DateKey;
  count: number;
  level: HeatLevel;
  column: number;
  row: number;
}

export interface MonthLabel {
  column: number;
  label: string;
}

export interface HeatGrid {
  /** The drawn cells, in date order. */
  cells: HeatCell[];
  months: MonthLabel[];
  /** The index in `cells` of the cell at column × 7 + row, or -1 where nothing is drawn. */
  positions: Int32Array;
}

/**
 * Places the days from `from` to `to` in the grid: column 0 starts on the Monday of the week of
 * `from`; days that would fall past the last column are left out. Entries outside the range or
 * without a valid date are ignored; days without an entry have count 0 and level 0.
 */
export function heatGrid(entries: readonly HeatEntry[], from: DateKey, to: DateKey): HeatGrid {
  const positions = new Int32Array(heatColumns * heatRows).fill(-1);
  const cells: HeatCell[] = [];
  const months: MonthLabel[] = [];
  if (parseDateKey(from) === null || parseDateKey(to) === null || from > to) {
    return { cells, months, positions };
  }
  // Keys are compared as text: "YYYY-MM-DD" sorts like the dates it names.
  const byDate = new Map<DateKey, HeatEntry>();
  for (const entry of entries) {
    if (parseDateKey(entry.date) !== null && entry.date >= from && entry.date <= to) {
      byDate.set(entry.date, entry);
    }
  }
  const monday = mondayOf(from);
  const first = daysBetween(monday, from);
  const last = Math.min(daysBetween(monday, to), heatColumns * heatRows - 1);
  for (let offset = first, date = from; offset <= last; offset += 1, date = addDays(date, 1)) {
    const entry = byDate.get(date);
    const column = Math.floor(offset / heatRows);
    const row = offset % heatRows;
    positions[offset] = cells.length;
    cells.push({
      index: cells.length,
      date,
      count: heatCount(entry?.count),
      level: heatLevel(entry?.level),
      column,
      row,
    });
    // A month is named above the column that holds its first day, unless the label before
    // already names it.
    if (date.endsWith('-01')) {
      const label = monthAbbreviations[Number(date.slice(5, 7)) - 1] ?? '';
      if (months.at(-1)?.label !== label) months.push({ column, label });
    }
  }
  return { cells, months, positions };
}

export type ArrowKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown';

const steps: Record<ArrowKey, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

export function isArrowKey(key: string): key is ArrowKey {
  return Object.hasOwn(steps, key);
}

/**
 * The cell the arrow key leads to from cell `index`: the next drawn cell that way, passing over
 * empty places; `index` itself at the edge of the grid.
 */
export function moveInGrid(grid: HeatGrid, index: number, key: ArrowKey): number {
  const cell = grid.cells[index];
  if (cell === undefined) return index;
  const [dc, dr] = steps[key];
  let column = cell.column + dc;
  let row = cell.row + dr;
  while (column >= 0 && column < heatColumns && row >= 0 && row < heatRows) {
    const found = grid.positions[column * heatRows + row] ?? -1;
    if (found >= 0) return found;
    column += dc;
    row += dr;
  }
  return index;
}

export function countText(count: number): string {
  return count === 1 ? '1 acción' : `${count} acciones`;
}

// The dates as written, by key: a year of them is written for every heat map drawn, and the date
// formatter is among the costliest calls of that drawing.
const writtenDates = new Map<DateKey, string>();
const writtenDatesKept = 1000;

function writtenDate(key: DateKey): string {
  let text = writtenDates.get(key);
  if (text === undefined) {
    const long = longDate(key);
    text = long.charAt(0).toLocaleLowerCase('es-ES') + long.slice(1);
    if (writtenDates.size >= writtenDatesKept) writtenDates.clear();
    writtenDates.set(key, text);
  }
  return text;
}

/** "lunes, 14 de diciembre de 2026 — 3 acciones" (the date as written, not capitalised). */
export function cellLabel(cell: Pick<HeatCell, 'date' | 'count'>): string {
  return `${writtenDate(cell.date)} — ${countText(cell.count)}`;
}
