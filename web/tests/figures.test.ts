import { describe, expect, it } from 'vitest';

import { changeLine, formatFigureValue } from '../src/lib/figures';

describe('figure cards', () => {
  it.each([
    [12, '12'],
    [0, '0'],
    [66.66667, '66.7'],
    [33.96, '34'],
    [-2.5, '-2.5'],
    [null, '—'],
    [undefined, '—'],
    [Number.NaN, '—'],
    [Number.POSITIVE_INFINITY, '—'],
  ])('writes the value %s as %s', (value, expected) => {
    expect(formatFigureValue(value)).toBe(expected);
  });

  it('shows a fall with a down arrow, the minus sign and a sentence', () => {
    expect(changeLine(-10, 'Cumplimiento global', '%', 'frente a 4 semanas anteriores')).toEqual({
      tone: 'down',
      arrow: '▼',
      amount: '−10%',
      label: 'frente a 4 semanas anteriores',
      description: 'Cumplimiento global bajó 10 % frente a 4 semanas anteriores.',
    });
  });

  it.each([
    [25, 'up', '▲', '+25%', 'Cumplimiento global subió 25 % frente a 3 meses anteriores.'],
    [2.25, 'up', '▲', '+2.3%', 'Cumplimiento global subió 2.3 % frente a 3 meses anteriores.'],
    [-0.5, 'down', '▼', '−0.5%', 'Cumplimiento global bajó 0.5 % frente a 3 meses anteriores.'],
    [0, 'none', '', 'Sin cambios', 'Sin cambios frente a 3 meses anteriores.'],
  ])('change %s reads %s %s %s', (change, tone, arrow, amount, description) => {
    const line = changeLine(change, 'Cumplimiento global', '%', 'frente a 3 meses anteriores');
    expect(line).toMatchObject({ tone, arrow, amount, description });
  });

  it('has no line without a change, and a label of its own without one given', () => {
    expect(changeLine(null, 'Racha', 'días')).toBeNull();
    expect(changeLine(Number.NaN, 'Racha', 'días')).toBeNull();
    expect(changeLine(3, 'Racha actual', 'días')?.description).toBe(
      'Racha actual subió 3 días frente al periodo anterior.',
    );
  });
});
