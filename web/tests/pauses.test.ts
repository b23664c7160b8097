import { describe, expect, it } from 'vitest';

import {
  extensionError,
  extensionInput,
  extensionKind,
  initialExtension,
} from '../src/lib/challenge-extension';
import { fieldRefusal } from '../src/lib/field-errors';
import {
  noteError,
  noteValue,
  pauseFormChanged,
  pauseInput,
  pauseRangeText,
  pausedText,
  pausesHolding,
  resumeStep,
  validatePauseForm,
} from '../src/lib/pauses';
import {
  entryLabel,
  entryTone,
  mergePeriods,
  nextStep,
  rowBadge,
  statusWord,
  withNote,
} from '../src/lib/period-history';
import { splitPaused } from '../src/lib/today-panel';
import type { Pause, PeriodRow } from '../src/lib/types';

const today = '2026-12-15';

const pause = (id: string, challengeId: string | null, startDate: string, endDate: string | null) =>
  ({ id, challengeId, startDate, endDate, createdAt: '', updatedAt: '' }) satisfies Pause;

describe('pause texts', () => {
  it.each([
    [{ startDate: '2026-12-10', endDate: '2027-01-03' }, 'En pausa hasta 3 de enero de 2027'],
    [{ startDate: '2026-12-10', endDate: '2026-12-20' }, 'En pausa hasta 20 de diciembre'],
    [{ startDate: '2026-12-10', endDate: null }, 'En pausa'],
  ])('%o reads "%s"', (span, text) => {
    expect(pausedText(span, today)).toBe(text);
  });

  it.each([
    [{ startDate: '2026-12-01', endDate: '2026-12-07' }, 'Del 1 de diciembre al 7 de diciembre'],
    [{ startDate: '2026-12-01', endDate: '2026-12-01' }, 'El 1 de diciembre'],
    [
      { startDate: '2027-01-02', endDate: null },
      'Desde el 2 de enero de 2027, hasta que la reanudes',
    ],
  ])('the range of %o reads "%s"', (range, text) => {
    expect(pauseRangeText(range, today)).toBe(text);
  });
});

describe('resuming', () => {
  it.each([
    ['2026-12-01', { kind: 'end', endDate: '2026-12-14' }],
    ['2026-12-14', { kind: 'end', endDate: '2026-12-14' }],
    ['2026-12-15', { kind: 'delete' }],
    ['2027-01-05', { kind: 'delete' }],
  ])('a pause from %s: %o', (startDate, step) => {
    expect(resumeStep({ startDate }, today)).toEqual(step);
  });

  it('holds a challenge by its own pauses and the global ones that cover the day', () => {
    const all = [
      pause('a', null, '2026-12-10', null),
      pause('b', 'x', '2026-12-15', '2026-12-15'),
      pause('c', 'y', '2026-12-01', '2026-12-31'),
      pause('d', 'x', '2026-12-01', '2026-12-14'),
      pause('e', 'x', '2026-12-16', null),
    ];
    expect(pausesHolding(all, 'x', today).map((p) => p.id)).toEqual(['a', 'b']);
  });
});

describe('pause form', () => {
  it.each([
    [{ startDate: today, endDate: '2026-12-20', open: false }, {}],
    [{ startDate: today, endDate: today, open: false }, {}],
    [
      { startDate: today, endDate: '2026-12-14', open: false },
      { endDate: 'La fecha de fin no puede ser anterior a la de inicio.' },
    ],
    [{ startDate: today, endDate: '2026-12-14', open: true }, {}],
    [{ startDate: '', endDate: '', open: true }, { startDate: 'Indica desde cuándo.' }],
    [{ startDate: today, endDate: '\u{FFFD}', open: false }, { endDate: 'La fecha no es válida.' }],
  ])('%o gives %o', (values, errors) => {
    expect(validatePauseForm(values)).toEqual(errors);
  });

  it('sends no end date for "until I resume", and is dirty only when changed', () => {
    const values = { startDate: '2026-12-01', endDate: '2026-12-09', open: true };
    expect(pauseInput(values, 'id', null)).toEqual({
      id: 'id',
      challengeId: null,
      startDate: '2026-12-01',
      endDate: null,
    });
    expect(pauseInput({ ...values, open: false }, 'id', 'x').endDate).toBe('2026-12-09');
    expect(pauseFormChanged({ startDate: today, endDate: '2026-12-21', open: false }, today)).toBe(
      false,
    );
    expect(pauseFormChanged({ startDate: today, endDate: '2026-12-21', open: true }, today)).toBe(
      true,
    );
  });
});

describe('notes', () => {
  it('are trimmed, cleared when empty, and at most 500 characters', () => {
    expect(noteValue('  bien  ')).toBe('bien');
    expect(noteValue('   ')).toBeNull();
    expect(noteError(`  ${'ñ'.repeat(500)}  `)).toBeNull();
    // Characters, not UTF-16 units: 500 emoji fit.
    expect(noteError('😀'.repeat(500))).toBeNull();
    expect(noteError('a'.repeat(501))).toBe('La nota no puede superar los 500 caracteres.');
  });

  const row = (note?: string): PeriodRow => ({
    periodIndex: 3,
    periodStart: '2026-11-30',
    periodEnd: '2026-12-06',
    status: 'pending',
    ...(note === undefined ? {} : { note }),
  });

  it('are part of the label, and a note change is a change of the list', () => {
    expect(entryLabel(row('Con lluvia'), 'plain')).toBe(
      'Periodo 4: 30 nov – 6 dic. Pendiente. Nota: Con lluvia',
    );
    const list = [row()];
    const noted = withNote(list, 3, 'Con lluvia');
    expect(noted[0]?.note).toBe('Con lluvia');
    expect(mergePeriods(list, noted)).not.toBe(list);
    expect('note' in (withNote(noted, 3, null)[0] ?? {})).toBe(false);
  });
});

describe('skipped and paused periods', () => {
  const entry = (status: PeriodRow['status'], periodStart = '2026-12-01'): PeriodRow => ({
    periodIndex: 0,
    periodStart,
    periodEnd: periodStart,
    status,
  });

  it.each([
    ['skipped', 'Omitido', 'skipped', 'default'],
    ['paused', 'En pausa', 'paused', 'info'],
  ] as const)('%s reads "%s" with its own look', (status, word, tone, variant) => {
    expect(statusWord(status)).toBe(word);
    expect(entryTone(entry(status), today)).toBe(tone);
    expect(rowBadge(tone)).toEqual({ label: word, variant });
  });

  it('shows a planned pause on a future period', () => {
    expect(entryTone(entry('paused', '2026-12-20'), today)).toBe('paused');
  });

  it('cycles a skipped or paused period to done, and an unmarked paused one back to paused', () => {
    expect(nextStep('skipped')).toEqual({ kind: 'mark', status: 'done', next: 'done' });
    expect(nextStep('paused', true)).toEqual({ kind: 'mark', status: 'done', next: 'done' });
    expect(nextStep('missed', true)).toEqual({ kind: 'unmark', next: 'paused' });
  });
});

describe('today', () => {
  it('puts apart the challenges paused today unless they are done', () => {
    const span = { startDate: '2026-12-10', endDate: null };
    const rows = [
      { id: 'a', isDone: false },
      { id: 'b', isDone: false, pause: span },
      { id: 'c', isDone: true, pause: span },
    ];
    const { active, paused } = splitPaused(rows);
    expect(active.map((r) => r.id)).toEqual(['a', 'c']);
    expect(paused.map((r) => r.id)).toEqual(['b']);
  });
});

describe('extending a challenge', () => {
  it('goes by the end the challenge was defined with', () => {
    expect(extensionKind({ endDate: '2027-01-01', totalPeriods: null })).toBe('endDate');
    expect(extensionKind({ endDate: null, totalPeriods: 10 })).toBe('totalPeriods');
    expect(extensionKind({ endDate: null, totalPeriods: null })).toBeNull();
    expect(initialExtension({ endDate: null, totalPeriods: 10 }, 'totalPeriods')).toBe('10');
    expect(extensionInput('totalPeriods', ' 12 ')).toEqual({ totalPeriods: 12 });
    expect(extensionInput('endDate', '2027-02-01')).toEqual({ endDate: '2027-02-01' });
  });

  it.each([
    ['endDate', '', 'Indica la nueva fecha de fin.'],
    ['endDate', '\u{FFFD}', 'La fecha no es válida.'],
    ['endDate', '2027-02-01', null],
    ['totalPeriods', '', 'Indica el nuevo total de periodos.'],
    ['totalPeriods', '2.5', 'Escribe un número entero de periodos.'],
    ['totalPeriods', '0', 'Escribe un número entero de periodos.'],
    ['totalPeriods', '12', null],
  ] as const)('%s "%s": %s', (kind, value, error) => {
    expect(extensionError(kind, value)).toBe(error);
  });

  it('shows the backend message of a validation refusal that names a field', () => {
    const refusal = {
      code: 'validation',
      message: 'La nueva fecha de fin debe ser posterior a la actual.',
      details: { field: 'endDate' },
    };
    expect(fieldRefusal(refusal)).toEqual({
      field: 'endDate',
      message: 'La nueva fecha de fin debe ser posterior a la actual.',
    });
    expect(fieldRefusal({ code: 'validation', message: 'x' })).toBeNull();
    expect(fieldRefusal({ code: 'db', message: 'x', details: { field: 'endDate' } })).toBeNull();
  });
});
