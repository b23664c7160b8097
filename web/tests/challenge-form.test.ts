import { describe, expect, it } from 'vitest';

import { unreadableValue } from '../src/components/field';
import {
  creationInput,
  editPatch,
  initialValues,
  missedPolicyHint,
  spanishNumber,
  validateChallengeForm,
  withPeriodicity,
  type ChallengeFormErrors,
  type ChallengeFormValues,
} from '../src/lib/challenge-form';
import type { Challenge } from '../src/lib/types';

const today = '2026-11-09';

function values(change: Partial<ChallengeFormValues> = {}): ChallengeFormValues {
  return {
    ...initialValues(null, today),
    name: 'Leer 20 minutos',
    endDate: '2026-12-31',
    ...change,
  };
}

const stored: Challenge = {
  id: 'c1',
  name: 'Leer',
  description: 'Un capítulo',
  periodicity: 'daily',
  intervalDays: 1,
  startDate: '2026-11-01',
  endDate: '2026-12-31',
  totalPeriods: null,
  weeklyTarget: 4,
  missedPolicy: 'keep_pending',
  archivedAt: null,
  createdAt: '2026-11-01T08:00:00Z',
  updatedAt: '2026-11-01T08:00:00Z',
};

describe('initial values', () => {
  it('start a new challenge today, daily, ended by a date, kept pending', () => {
    expect(initialValues(null, today)).toEqual({
      name: '',
      description: '',
      periodicity: 'daily',
      interval: '1',
      startDate: today,
      endKind: 'date',
      endDate: '',
      totalPeriods: '',
      weeklyTarget: '',
      missedPolicy: 'keep_pending',
    });
  });

  it.each([
    {
      what: 'ended by a date',
      challenge: stored,
      want: { endKind: 'date', endDate: '2026-12-31', totalPeriods: '', weeklyTarget: '4' },
    },
    {
      what: 'ended by a number of periods, without target',
      challenge: { ...stored, endDate: null, totalPeriods: 30, weeklyTarget: null },
      want: { endKind: 'periods', endDate: '', totalPeriods: '30', weeklyTarget: '' },
    },
  ])('take the values of a challenge $what', ({ challenge, want }) => {
    expect(initialValues(challenge, today)).toMatchObject({
      name: 'Leer',
      description: 'Un capítulo',
      startDate: '2026-11-01',
      interval: '1',
      ...want,
    });
  });
});

describe('validation', () => {
  it('finds nothing wrong with a complete new challenge', () => {
    expect(validateChallengeForm(values())).toEqual({});
  });

  it.each<[string, Partial<ChallengeFormValues>, string, string]>([
    ['an empty name', { name: '' }, 'name', 'El nombre es obligatorio.'],
    ['a name of spaces', { name: '   ' }, 'name', 'El nombre es obligatorio.'],
    [
      'a name of 121 characters',
      { name: 'a'.repeat(121) },
      'name',
      'El nombre no puede superar los 120 caracteres.',
    ],
    ['no start date', { startDate: '' }, 'startDate', 'La fecha de inicio es obligatoria.'],
    [
      'a start date that is no day',
      { startDate: '2026-02-30' },
      'startDate',
      'Usa una fecha válida con formato AAAA-MM-DD.',
    ],
    [
      'a start date in another format',
      { startDate: '09/11/2026' },
      'startDate',
      'Usa una fecha válida con formato AAAA-MM-DD.',
    ],
    [
      'a start date before 1900',
      { startDate: '1899-12-31', endDate: '1950-01-01' },
      'startDate',
      'La fecha de inicio debe estar entre 1900-01-01 y 2100-12-31.',
    ],
    [
      'no end date',
      { endDate: '' },
      'endDate',
      'Indica la fecha de fin o cambia a número de periodos.',
    ],
    [
      'an end date that is no day',
      { endDate: '2026-13-01' },
      'endDate',
      'Usa una fecha válida con formato AAAA-MM-DD.',
    ],
    [
      'an end date after 2100',
      { endDate: '2101-01-01' },
      'endDate',
      'La fecha de fin debe estar entre 1900-01-01 y 2100-12-31.',
    ],
    [
      'an end date before the start',
      { endDate: '2026-11-08' },
      'endDate',
      'La fecha de fin no puede ser anterior al inicio.',
    ],
    [
      'no number of periods',
      { endKind: 'periods', totalPeriods: '' },
      'totalPeriods',
      'Indica al menos un periodo.',
    ],
    [
      'zero periods',
      { endKind: 'periods', totalPeriods: '0' },
      'totalPeriods',
      'Indica al menos un periodo.',
    ],
    [
      'half a period',
      { endKind: 'periods', totalPeriods: '0.5' },
      'totalPeriods',
      'Indica al menos un periodo.',
    ],
    [
      'a fraction of periods',
      { endKind: 'periods', totalPeriods: '2.5' },
      'totalPeriods',
      'El número de periodos debe ser entero.',
    ],
    [
      '100001 periods',
      { endKind: 'periods', totalPeriods: '100001' },
      'totalPeriods',
      'El máximo es 100.000 periodos.',
    ],
    [
      'a custom interval of 1',
      { periodicity: 'custom', interval: '1' },
      'interval',
      'El intervalo mínimo es 2 días.',
    ],
    [
      'an empty custom interval',
      { periodicity: 'custom', interval: '' },
      'interval',
      'El intervalo mínimo es 2 días.',
    ],
    [
      'a custom interval of 366',
      { periodicity: 'custom', interval: '366' },
      'interval',
      'El intervalo máximo es 365 días.',
    ],
    [
      'a custom interval of 2.5',
      { periodicity: 'custom', interval: '2.5' },
      'interval',
      'El intervalo debe ser un número entero de días.',
    ],
    [
      'a weekly target of 4.5',
      { weeklyTarget: '4.5' },
      'weeklyTarget',
      'El umbral semanal debe ser un número entero.',
    ],
    [
      'a weekly target of 0',
      { weeklyTarget: '0' },
      'weeklyTarget',
      'El umbral semanal debe estar entre 1 y 7.',
    ],
    [
      'a weekly target of 8',
      { weeklyTarget: '8' },
      'weeklyTarget',
      'El umbral semanal debe estar entre 1 y 7.',
    ],
  ])('refuses %s', (_what, change, field, message) => {
    expect(validateChallengeForm(values(change))).toEqual({ [field]: message });
  });

  it.each<[string, Partial<ChallengeFormValues>]>([
    ['a name of 120 characters with accents', { name: 'á'.repeat(120) }],
    ['a name of 120 emoji', { name: '🔥'.repeat(120) }],
    ['a name with spaces around it', { name: ' Leer ' }],
    ['an end date equal to the start', { endDate: today }],
    ['100000 periods', { endKind: 'periods', totalPeriods: '100000' }],
    ['a custom interval of 365', { periodicity: 'custom', interval: '365' }],
    ['a daily challenge whatever its hidden interval', { periodicity: 'daily', interval: '1' }],
    ['no weekly target', { weeklyTarget: '' }],
    ['a weekly target of 7', { weeklyTarget: '7' }],
    ['the year 2100', { startDate: '2100-12-31', endDate: '2100-12-31' }],
    [
      'a number of periods while an invalid end date waits',
      { endKind: 'periods', totalPeriods: '3', endDate: 'x' },
    ],
  ])('accepts %s', (_what, change) => {
    expect(validateChallengeForm(values(change))).toEqual({});
  });

  it('gives each field its first failing rule only, every field at once', () => {
    expect(
      validateChallengeForm(
        values({
          name: '',
          startDate: '2026-02-30',
          endDate: '',
          periodicity: 'custom',
          interval: '400',
          weeklyTarget: 'x',
        }),
      ),
    ).toEqual({
      name: 'El nombre es obligatorio.',
      startDate: 'Usa una fecha válida con formato AAAA-MM-DD.',
      endDate: 'Indica la fecha de fin o cambia a número de periodos.',
      interval: 'El intervalo máximo es 365 días.',
      weeklyTarget: 'El umbral semanal debe ser un número entero.',
    });
  });

  it('writes numbers in the Spanish format and names the policy in its hint', () => {
    expect(spanishNumber(100000)).toBe('100.000');
    expect(missedPolicyHint('mark_missed')).toBe(
      'Al cerrar el periodo se registrará como «no cumplido».',
    );
    expect(missedPolicyHint('keep_pending')).toBe(
      'El periodo quedará pendiente hasta que lo marques.',
    );
  });
});

describe('creation input', () => {
  it.each<[string, Partial<ChallengeFormValues>, Record<string, unknown>]>([
    [
      'a daily challenge ended by a date',
      { name: '  Leer  ', description: '  ' },
      {
        name: 'Leer',
        description: null,
        periodicity: 'daily',
        intervalDays: 1,
        endDate: '2026-12-31',
        totalPeriods: null,
        weeklyTarget: null,
      },
    ],
    [
      'a custom challenge of 30 periods with a target',
      {
        periodicity: 'custom',
        interval: '3',
        endKind: 'periods',
        totalPeriods: '30',
        weeklyTarget: '4',
        description: ' Con calma ',
        missedPolicy: 'mark_missed',
      },
      {
        description: 'Con calma',
        periodicity: 'custom',
        intervalDays: 3,
        endDate: null,
        totalPeriods: 30,
        weeklyTarget: 4,
        missedPolicy: 'mark_missed',
      },
    ],
    [
      'a weekly challenge that leaves a custom interval behind',
      { periodicity: 'weekly', interval: '7' },
      { periodicity: 'weekly', intervalDays: 1 },
    ],
  ])('%s', (_what, change, want) => {
    const input = creationInput(values(change), 'f3b6c1de-0000-4000-8000-000000000001');
    expect(Object.keys(input)).toEqual([
      'id',
      'name',
      'description',
      'periodicity',
      'intervalDays',
      'startDate',
      'endDate',
      'totalPeriods',
      'weeklyTarget',
      'missedPolicy',
    ]);
    expect(input).toMatchObject({
      id: 'f3b6c1de-0000-4000-8000-000000000001',
      startDate: today,
      ...want,
    });
  });
});

describe('edit patch', () => {
  const edit = (change: Partial<ChallengeFormValues>) => ({
    ...initialValues(stored, today),
    ...change,
  });

  it.each<[string, Partial<ChallengeFormValues>, Record<string, unknown>]>([
    ['nothing changed', {}, {}],
    ['only the name', { name: 'Leer más ' }, { name: 'Leer más' }],
    ['the description emptied', { description: '' }, { description: null }],
    ['the description changed', { description: 'Dos capítulos' }, { description: 'Dos capítulos' }],
    ['the end date moved', { endDate: '2027-01-31' }, { endDate: '2027-01-31' }],
    [
      'a date switched for a number of periods',
      { endKind: 'periods', totalPeriods: '10' },
      { totalPeriods: 10, endDate: null },
    ],
    ['the weekly target cleared', { weeklyTarget: '' }, { weeklyTarget: null }],
    ['the weekly target changed', { weeklyTarget: '5' }, { weeklyTarget: 5 }],
    [
      'custom every 3 days',
      { periodicity: 'custom', interval: '3' },
      { periodicity: 'custom', intervalDays: 3 },
    ],
    [
      'the start and the policy',
      { startDate: '2026-11-02', missedPolicy: 'mark_missed' },
      {
        startDate: '2026-11-02',
        missedPolicy: 'mark_missed',
      },
    ],
  ])('%s', (_what, change, want) => {
    expect(editPatch(edit(change), stored)).toEqual(want);
  });

  it('switches a number of periods back to a date and clears the number', () => {
    const byPeriods: Challenge = { ...stored, endDate: null, totalPeriods: 30 };
    const form = {
      ...initialValues(byPeriods, today),
      endKind: 'date' as const,
      endDate: '2027-01-01',
    };
    expect(editPatch(form, byPeriods)).toEqual({ endDate: '2027-01-01', totalPeriods: null });
    const sameCount = initialValues(byPeriods, today);
    expect(editPatch(sameCount, byPeriods)).toEqual({});
  });

  it('goes back to interval 1 when a custom challenge becomes daily', () => {
    const custom: Challenge = { ...stored, periodicity: 'custom', intervalDays: 3 };
    const form = { ...initialValues(custom, today), periodicity: 'daily' as const };
    expect(validateChallengeForm({ ...form, interval: '1' })).toEqual({});
    expect(editPatch(form, custom)).toEqual({ periodicity: 'daily', intervalDays: 1 });
  });
});

describe('typed values the form cannot read', () => {
  it('are refused with the field message, never taken as left empty', () => {
    const form = {
      ...initialValues(null, today),
      name: 'Leer',
      endKind: 'periods' as const,
      totalPeriods: '30',
    };
    expect(validateChallengeForm(form)).toEqual({});
    const cases: [Partial<ChallengeFormValues>, ChallengeFormErrors][] = [
      [
        { weeklyTarget: unreadableValue },
        { weeklyTarget: 'El umbral semanal debe ser un número entero.' },
      ],
      [
        { totalPeriods: unreadableValue },
        { totalPeriods: 'El número de periodos debe ser entero.' },
      ],
      [
        { periodicity: 'custom', interval: unreadableValue },
        { interval: 'El intervalo debe ser un número entero de días.' },
      ],
      [
        { startDate: unreadableValue },
        { startDate: 'Usa una fecha válida con formato AAAA-MM-DD.' },
      ],
      [
        { endKind: 'date', endDate: unreadableValue },
        { endDate: 'Usa una fecha válida con formato AAAA-MM-DD.' },
      ],
    ];
    for (const [typed, errors] of cases) {
      expect(validateChallengeForm({ ...form, ...typed }), JSON.stringify(typed)).toEqual(errors);
    }
  });
});

describe('choosing a periodicity', () => {
  it('pre-fills a custom interval with the smallest one allowed, and keeps any other', () => {
    const start = initialValues(null, today);
    expect(withPeriodicity(start, 'custom')).toMatchObject({
      periodicity: 'custom',
      interval: '2',
    });
    expect(withPeriodicity({ ...start, interval: '9' }, 'custom').interval).toBe('9');
    expect(withPeriodicity({ ...start, interval: '' }, 'custom').interval).toBe('');
    expect(withPeriodicity(start, 'weekly')).toMatchObject({
      periodicity: 'weekly',
      interval: '1',
    });
  });
});
