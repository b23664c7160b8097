import { describe, expect, it, vi } from 'vitest';

import { backupFileName, contentsText, importedText, madeOnText } from '../src/lib/backup-texts';

describe('backup texts', () => {
  it('proposes brivel-backup- followed by the local date key and .json', () => {
    expect(backupFileName('2026-12-13')).toBe('brivel-backup-2026-12-13.json');
  });

  it('takes today from the local calendar, not from UTC', () => {
    // Half past midnight in Madrid on 14 December is still the 13th in UTC.
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 14, 0, 30));
    expect(backupFileName()).toBe('brivel-backup-2026-12-14.json');
  });

  it.each([
    [{ challenges: 3, checkins: 40, tasks: 5 }, '3 retos, 40 marcas, 5 tareas restaurados.'],
    [{ challenges: 0, checkins: 0, tasks: 0 }, '0 retos, 0 marcas, 0 tareas restaurados.'],
  ])('tells what an import restored: %j', (summary, text) => {
    expect(importedText(summary)).toBe(text);
  });

  it.each([
    [{ challenges: 3, checkins: 40, tasks: 5 }, '3 retos, 40 marcas y 5 tareas'],
    [{ challenges: 1, checkins: 1, tasks: 1 }, '1 reto, 1 marca y 1 tarea'],
    [{ challenges: 0, checkins: 0, tasks: 0 }, '0 retos, 0 marcas y 0 tareas'],
  ])('tells what a file holds: %j', (counts, text) => {
    expect(contentsText({ exportedAt: '', appVersion: '1.0.1', ...counts })).toBe(text);
  });

  it.each([
    // Madrid: one hour ahead of UTC in winter, two in summer; the local day is the one shown.
    ['2026-12-14T09:30:00Z', '14 de diciembre de 2026, 10:30'],
    ['2026-12-14T23:15:00Z', '15 de diciembre de 2026, 00:15'],
    ['2026-07-01T08:05:00+02:00', '1 de julio de 2026, 08:05'],
    ['ayer', 'ayer'],
  ])('the file made at %j reads %j', (exportedAt, text) => {
    expect(madeOnText(exportedAt)).toBe(text);
  });
});
