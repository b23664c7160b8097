import { describe, expect, it } from 'vitest';

import { parseTimestamp } from '../src/lib/timestamp';
import {
  downloadingText,
  lastCheckText,
  progressRatio,
  releaseDateText,
  updateStateText,
} from '../src/lib/update-texts';

describe('update texts', () => {
  it.each([
    ['idle', 'Sin comprobar', 'neutral'],
    ['checking', 'Comprobando…', 'neutral'],
    ['upToDate', 'Brivel está al día', 'success'],
    ['available', 'Actualización disponible', 'primary'],
    ['downloading', 'Descargando…', 'primary'],
    ['error', 'No se pudo comprobar', 'danger'],
  ] as const)('state %s reads %j', (state, text, tone) => {
    expect(updateStateText(state)).toEqual({ text, tone });
  });

  it.each([
    [0, null, null, 'Descargando…'],
    [500, 0, null, 'Descargando…'],
    [0, 1000, 0, 'Descargando… 0 %'],
    [333, 1000, 0.333, 'Descargando… 33 %'],
    [335, 1000, 0.335, 'Descargando… 34 %'],
    [1000, 1000, 1, 'Descargando… 100 %'],
    // A server that announced less than it sent never shows more than 100 %.
    [1500, 1000, 1, 'Descargando… 100 %'],
  ])('%i of %j bytes: ratio %j, %j', (downloaded, total, ratio, text) => {
    expect(progressRatio(downloaded, total)).toBe(ratio);
    expect(downloadingText(progressRatio(downloaded, total))).toBe(text);
  });

  it.each([
    [null, 'Nunca'],
    // Day, month and year, without the weekday.
    ['2026-12-13', '13 de diciembre de 2026'],
    ['2026-12-14', '14 de diciembre de 2026'],
    ['0099-01-05', '5 de enero de 99'],
    ['2026-02-30', '2026-02-30'],
    ['ayer', 'ayer'],
  ])('the last check on %j reads %j', (day, text) => {
    expect(lastCheckText(day)).toBe(text);
  });

  it.each([
    // Madrid is one hour ahead of UTC in winter: the local date is the one shown.
    ['2026-11-20T10:00:00Z', 'Viernes, 20 de noviembre de 2026'],
    ['2026-11-20T23:30:00Z', 'Sábado, 21 de noviembre de 2026'],
    ['2026-11-20T00:30:00+02:00', 'Jueves, 19 de noviembre de 2026'],
    ['2026-11-20T10:00:00.123Z', 'Viernes, 20 de noviembre de 2026'],
    ['2026-11-20', '2026-11-20'],
    ['2026-13-20T10:00:00Z', '2026-13-20T10:00:00Z'],
    ['2026-11-20T25:00:00Z', '2026-11-20T25:00:00Z'],
    ['20 de noviembre', '20 de noviembre'],
    [null, 'Sin fecha'],
    [undefined, 'Sin fecha'],
    ['', 'Sin fecha'],
  ])('a release dated %j reads %j', (date, text) => {
    expect(releaseDateText(date)).toBe(text);
  });

  it('reads a timestamp as its moment', () => {
    expect(parseTimestamp('2026-11-20T10:00:00Z')?.toISOString()).toBe('2026-11-20T10:00:00.000Z');
    expect(parseTimestamp('2026-11-20T10:00:00+01:30')?.toISOString()).toBe(
      '2026-11-20T08:30:00.000Z',
    );
    expect(parseTimestamp('2026-11-20T10:00Z')).toBeNull();
  });
});
