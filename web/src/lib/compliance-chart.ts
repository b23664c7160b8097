// What the compliance chart draws, apart from the drawing itself: one slot per period with the
// two spans side by side, the colours taken from the theme, the geometry of the grouped bars,
// and the sentence that describes the chart to assistive technology.

import { bucketLabel } from './bucket-labels';
import type { DateKey, Granularity } from './types';

export interface ChartBucket {
  label: string;
  start?: DateKey | null;
  percentage: number | null;
}

export interface ChartSlot {
  label: string;
  current: number | null;
  previous: number | null;
  /** Whether each span has a bucket at this slot at all (a bucket may lack a percentage). */
  hasCurrent: boolean;
  hasPrevious: boolean;
}

function value(bucket: ChartBucket | undefined): number | null {
  const percentage = bucket?.percentage;
  return typeof percentage === 'number' && Number.isFinite(percentage) ? percentage : null;
}

/** One slot per index of the longer span, labelled from the current span, else the previous. */
export function chartSlots(
  current: readonly ChartBucket[],
  previous: readonly ChartBucket[],
  granularity: Granularity,
): ChartSlot[] {
  const slots: ChartSlot[] = [];
  for (let i = 0; i < Math.max(current.length, previous.length); i += 1) {
    const now = current[i];
    const before = previous[i];
    const named = now ?? before;
    slots.push({
      label: named === undefined ? '' : bucketLabel(named, granularity),
      current: value(now),
      previous: value(before),
      hasCurrent: now !== undefined,
      hasPrevious: before !== undefined,
    });
  }
  return slots;
}

/** A percentage as the chart writes it: "67 %"; "—" without one. */
export function percentText(percentage: number | null | undefined): string {
  return typeof percentage === 'number' && Number.isFinite(percentage)
    ? `${Math.round(percentage)} %`
    : '—';
}

/** The value axis runs from 0 to 100, widened to take in any value outside. */
export function valueRange(values: readonly (number | null)[]): [number, number] {
  let low = 0;
  let high = 100;
  for (const v of values) {
    if (v === null || !Number.isFinite(v)) continue;
    low = Math.min(low, v);
    high = Math.max(high, v);
  }
  return [low, high];
}

/** Category labels are slanted when any of them is longer than four characters. */
export function slantLabels(labels: readonly string[]): boolean {
  return labels.some((label) => label.length > 4);
}

function summary(span: readonly ChartBucket[]): string {
  const values = span.map(value).filter((v): v is number => v !== null);
  if (values.length === 0) return 'sin datos';
  const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
  return `${Math.round(mean)} % de media en ${values.length} periodos`;
}

/** The chart's accessible description. */
export function chartDescription(
  currentLabel: string,
  current: readonly ChartBucket[],
  previousLabel: string,
  previous: readonly ChartBucket[],
): string {
  return (
    `Gráfico de barras de cumplimiento: ${currentLabel} (${summary(current)}), ` +
    `${previousLabel} (${summary(previous)}).`
  );
}

export interface ChartColours {
  current: string;
  previous: string;
  axis: string;
  values: string;
  grid: string;
}

/** The theme variable of each chart colour, and its light-theme value for when it is empty. */
export const chartColourVariables: Record<keyof ChartColours, [string, string]> = {
  current: ['--color-primary', '#4f46e5'],
  previous: ['--color-border-strong', '#b5bdcf'],
  axis: ['--color-text', '#182033'],
  values: ['--color-text-muted', '#636e82'],
  grid: ['--color-border', '#d5dbe8'],
};

/** The chart's colours from the theme; `read` gives a variable's value (empty when unset). */
export function chartColours(read: (variable: string) => string): ChartColours {
  const pick = (key: keyof ChartColours) => {
    const [variable, fallback] = chartColourVariables[key];
    const found = read(variable).trim();
    return found === '' ? fallback : found;
  };
  return {
    current: pick('current'),
    previous: pick('previous'),
    axis: pick('axis'),
    values: pick('values'),
    grid: pick('grid'),
  };
}

/** A "#rgb" or "#rrggbb" colour with the alpha byte `alpha` ("22"); other forms unchanged. */
export function withAlpha(colour: string, alpha: string): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(colour);
  if (short !== null) {
    const [, r = '', g = '', b = ''] = short;
    return `#${r}${r}${g}${g}${b}${b}${alpha}`;
  }
  return /^#[0-9a-f]{6}$/i.test(colour) ? `${colour}${alpha}` : colour;
}

export interface BarBox {
  x: number;
  width: number;
}

/**
 * The horizontal extent of one bar: a group 70 % of the slot wide is centred on the slot; the
 * current span takes its left half and the previous span its right half, each bar 2 pixels
 * narrower than its half (a pixel of air on each side).
 */
export function barBox(centre: number, slotWidth: number, side: 'current' | 'previous'): BarBox {
  const group = slotWidth * 0.7;
  const half = group / 2;
  const left = centre - group / 2 + (side === 'current' ? 0 : half);
  return { x: left + 1, width: Math.max(0, half - 2) };
}
