import { describe, expect, it, vi } from 'vitest';

import { backupFileName, importedText } from '../src/lib/backup-texts';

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
});
