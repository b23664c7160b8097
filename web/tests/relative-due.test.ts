import { describe, expect, it } from 'vitest';

import { relativeDueText } from '../src/lib/relative-due';

describe('relative due text', () => {
  it.each([
    [null, null],
    [undefined, null],
    [-365, 'hace 365 días'],
    [-5, 'hace 5 días'],
    [-2, 'hace 2 días'],
    [-1, 'ayer'],
    [0, 'vence hoy'],
    [1, 'mañana'],
    [2, 'en 2 días'],
    [7, 'en 7 días'],
    [400, 'en 400 días'],
  ])('%s days reads %s', (days, text) => {
    expect(relativeDueText(days)).toBe(text);
  });
});
