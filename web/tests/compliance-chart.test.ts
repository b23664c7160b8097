import { describe, expect, it } from 'vitest';

import {
  barBox,
  chartColours,
  chartDescription,
  chartSlots,
  percentText,
  slantLabels,
  valueRange,
  withAlpha,
} from '../src/lib/compliance-chart';

const week = (start: string, percentage: number | null) => ({
  label: 'W',
  start,
  percentage,
});

describe('compliance chart', () => {
  it('pairs the spans slot by slot, labelled by the current span first', () => {
    const current = [week('2026-11-23', 50), week('2026-11-30', null)];
    const previous = [week('2026-10-26', 75), week('2026-11-02', 20), week('2026-11-09', 10)];
    expect(chartSlots(current, previous, 'weekly')).toEqual([
      { label: 'S48', current: 50, previous: 75, hasCurrent: true, hasPrevious: true },
      { label: 'S49', current: null, previous: 20, hasCurrent: true, hasPrevious: true },
      { label: 'S46', current: null, previous: 10, hasCurrent: false, hasPrevious: true },
    ]);
    expect(chartSlots([], [], 'monthly')).toEqual([]);
  });

  it.each([
    [
      'both spans',
      'Últimas 4 semanas',
      [50, 75, null, 100],
      '4 semanas anteriores',
      [10, 20],
      'Gráfico de barras de cumplimiento: Últimas 4 semanas (75 % de media en 3 periodos), ' +
        '4 semanas anteriores (15 % de media en 2 periodos).',
    ],
    [
      'a span without percentages',
      'Últimos 3 meses',
      [null, null],
      '3 meses anteriores',
      [],
      'Gráfico de barras de cumplimiento: Últimos 3 meses (sin datos), ' +
        '3 meses anteriores (sin datos).',
    ],
    [
      'a mean rounded to whole',
      'A',
      [66.66667, 33.333336, 50.5],
      'B',
      [0],
      'Gráfico de barras de cumplimiento: A (50 % de media en 3 periodos), ' +
        'B (0 % de media en 1 periodos).',
    ],
  ])('describes %s', (_, currentLabel, current, previousLabel, previous, expected) => {
    const bucket = (p: number | null) => ({ label: 'x', percentage: p });
    expect(
      chartDescription(currentLabel, current.map(bucket), previousLabel, previous.map(bucket)),
    ).toBe(expected);
  });

  it('takes its colours from the theme, the light ones where a variable is empty', () => {
    const dark: Record<string, string> = {
      '--color-primary': ' #818cf8',
      '--color-border-strong': '#3b4358',
      '--color-text': '#e8ecf4',
      '--color-text-muted': '',
    };
    expect(chartColours((name) => dark[name] ?? '')).toEqual({
      current: '#818cf8',
      previous: '#3b4358',
      axis: '#e8ecf4',
      values: '#636e82',
      grid: '#d5dbe8',
    });
  });

  it.each([
    ['#4f46e5', '#4f46e522'],
    ['#abc', '#aabbcc22'],
    ['rgb(1, 2, 3)', 'rgb(1, 2, 3)'],
  ])('fills with %s at low opacity: %s', (colour, expected) => {
    expect(withAlpha(colour, '22')).toBe(expected);
  });

  it('draws each pair in 70 % of its slot, the current span on the left', () => {
    // A 100-pixel slot centred at 150: the group runs from 115 to 185, halves of 35 pixels.
    expect(barBox(150, 100, 'current')).toEqual({ x: 116, width: 33 });
    expect(barBox(150, 100, 'previous')).toEqual({ x: 151, width: 33 });
    expect(barBox(10, 2, 'current').width).toBe(0);
  });

  it.each([
    [
      [10, null, 90],
      [0, 100],
    ],
    [
      [120, 50],
      [0, 120],
    ],
    [
      [-5, 30],
      [-5, 100],
    ],
    [[], [0, 100]],
  ])('the value axis for %o runs %o', (values, range) => {
    expect(valueRange(values)).toEqual(range);
  });

  it('slants the labels only when one is longer than four characters', () => {
    expect(slantLabels(['S1', 'S52', 'nov'])).toBe(false);
    expect(slantLabels(['nov', 'mar 15'])).toBe(true);
    expect(slantLabels(['2026-W46'])).toBe(true);
  });

  it.each([
    [66.66667, '67 %'],
    [0, '0 %'],
    [null, '—'],
    [Number.NaN, '—'],
  ])('writes %s as %s', (value, text) => {
    expect(percentText(value)).toBe(text);
  });
});
