// The challenge form's rules: its values as text, the client-side checks with their messages,
// and what a submit sends, the creation input or the patch of the differences.
//
// The backend checks everything again; these checks only keep plainly invalid input from being
// sent, and say what is wrong in the user's terms.

import { parseDateKey } from './dates';
import type {
  Challenge,
  DateKey,
  MissedPolicy,
  NewChallengeDto,
  Periodicity,
  UpdateChallengeDto,
} from './types';

export type EndKind = 'date' | 'periods';

/** Every input of the form, as typed. */
export interface ChallengeFormValues {
  name: string;
  description: string;
  periodicity: Periodicity;
  interval: string;
  startDate: string;
  endKind: EndKind;
  endDate: string;
  totalPeriods: string;
  weeklyTarget: string;
  missedPolicy: MissedPolicy;
}

export type ChallengeFormField =
  'name' | 'startDate' | 'endDate' | 'totalPeriods' | 'interval' | 'weeklyTarget';

/** What a submit of the form hands to its owner. */
export type ChallengeFormResult =
  { kind: 'create'; input: NewChallengeDto } | { kind: 'update'; patch: UpdateChallengeDto };

export type ChallengeFormErrors = Partial<Record<ChallengeFormField, string>>;

/** The checked fields in the order the form shows them. */
export const challengeFormFields: readonly ChallengeFormField[] = [
  'name',
  'interval',
  'startDate',
  'endDate',
  'totalPeriods',
  'weeklyTarget',
];

export const nameMaxLength = 120;
export const maxTotalPeriods = 100000;
export const minInterval = 2;
export const maxInterval = 365;
const firstDate = '1900-01-01';
const lastDate = '2100-12-31';

export const periodicityOptions: readonly { value: Periodicity; label: string }[] = [
  { value: 'daily', label: 'Diaria' },
  { value: 'weekly', label: 'Semanal' },
  { value: 'custom', label: 'Personalizada' },
];

export const missedPolicyOptions: readonly { value: MissedPolicy; label: string }[] = [
  { value: 'keep_pending', label: 'Dejar pendiente' },
  { value: 'mark_missed', label: 'Marcar como no cumplido' },
];

export function missedPolicyHint(policy: MissedPolicy): string {
  return policy === 'mark_missed'
    ? 'Al cerrar el periodo se registrará como «no cumplido».'
    : 'El periodo quedará pendiente hasta que lo marques.';
}

/** A number in the Spanish (Spain) format: 100.000. */
export function spanishNumber(value: number): string {
  return new Intl.NumberFormat('es-ES').format(value);
}

/** The values of a new challenge starting `today`, or those of the challenge being edited. */
export function initialValues(challenge: Challenge | null, today: DateKey): ChallengeFormValues {
  if (challenge === null) {
    return {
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
    };
  }
  const byDate = challenge.endDate !== null;
  return {
    name: challenge.name,
    description: challenge.description ?? '',
    periodicity: challenge.periodicity,
    interval: String(challenge.intervalDays),
    startDate: challenge.startDate,
    endKind: byDate ? 'date' : 'periods',
    endDate: challenge.endDate ?? '',
    totalPeriods: !byDate && challenge.totalPeriods !== null ? String(challenge.totalPeriods) : '',
    weeklyTarget: challenge.weeklyTarget === null ? '' : String(challenge.weeklyTarget),
    missedPolicy: challenge.missedPolicy,
  };
}

/** Whether anything in the form differs from what it started with. */
export function challengeFormChanged(
  values: ChallengeFormValues,
  challenge: Challenge | null,
  today: DateKey,
): boolean {
  const start = initialValues(challenge, today);
  return (Object.keys(start) as (keyof ChallengeFormValues)[]).some(
    (key) => values[key] !== start[key],
  );
}

/**
 * The values after the periodicity was changed to `periodicity`: a custom periodicity starts from
 * the smallest interval it allows, not from a daily one's 1, which it would refuse.
 */
export function withPeriodicity(
  values: ChallengeFormValues,
  periodicity: Periodicity,
): ChallengeFormValues {
  const interval = numberOf(values.interval);
  const tooSmall = Number.isInteger(interval) && interval < minInterval;
  return {
    ...values,
    periodicity,
    interval: periodicity === 'custom' && tooSmall ? String(minInterval) : values.interval,
  };
}

/** The number a text names, or NaN (for an empty or blank text too). */
function numberOf(text: string): number {
  return text.trim() === '' ? Number.NaN : Number(text);
}

/** Characters as the backend counts them (Unicode scalar values, not UTF-16 units). */
function characters(text: string): number {
  let count = 0;
  for (let at = 0; at < text.length; at += 1) {
    const unit = text.charCodeAt(at);
    // A high surrogate followed by a low one is a single character.
    if (unit >= 0xd800 && unit <= 0xdbff && at + 1 < text.length) {
      const next = text.charCodeAt(at + 1);
      if (next >= 0xdc00 && next <= 0xdfff) at += 1;
    }
    count += 1;
  }
  return count;
}

function dateProblem(text: string, label: 'inicio' | 'fin'): string | null {
  if (parseDateKey(text) === null) return 'Usa una fecha válida con formato AAAA-MM-DD.';
  if (text < firstDate || text > lastDate) {
    return `La fecha de ${label} debe estar entre ${firstDate} y ${lastDate}.`;
  }
  return null;
}

/** Every field's first failing check; a field without a problem has no entry. */
export function validateChallengeForm(values: ChallengeFormValues): ChallengeFormErrors {
  const errors: ChallengeFormErrors = {};

  const name = values.name.trim();
  if (name === '') errors.name = 'El nombre es obligatorio.';
  else if (characters(name) > nameMaxLength) {
    errors.name = `El nombre no puede superar los ${nameMaxLength} caracteres.`;
  }

  const start = values.startDate;
  if (start === '') errors.startDate = 'La fecha de inicio es obligatoria.';
  else {
    const problem = dateProblem(start, 'inicio');
    if (problem !== null) errors.startDate = problem;
  }

  if (values.endKind === 'date') {
    const end = values.endDate;
    if (end === '') errors.endDate = 'Indica la fecha de fin o cambia a número de periodos.';
    else {
      const problem = dateProblem(end, 'fin');
      if (problem !== null) errors.endDate = problem;
      else if (start !== '' && end < start) {
        errors.endDate = 'La fecha de fin no puede ser anterior al inicio.';
      }
    }
  } else {
    const total = numberOf(values.totalPeriods);
    if (Number.isNaN(total) && values.totalPeriods.trim() !== '') {
      errors.totalPeriods = 'El número de periodos debe ser entero.';
    } else if (Number.isNaN(total) || total < 1)
      errors.totalPeriods = 'Indica al menos un periodo.';
    else if (!Number.isInteger(total)) {
      errors.totalPeriods = 'El número de periodos debe ser entero.';
    } else if (total > maxTotalPeriods) {
      errors.totalPeriods = `El máximo es ${spanishNumber(maxTotalPeriods)} periodos.`;
    }
  }

  if (values.periodicity === 'custom') {
    const interval = numberOf(values.interval);
    if (Number.isNaN(interval) && values.interval.trim() !== '') {
      errors.interval = 'El intervalo debe ser un número entero de días.';
    } else if (Number.isNaN(interval) || interval < minInterval) {
      errors.interval = `El intervalo mínimo es ${minInterval} días.`;
    } else if (interval > maxInterval) {
      errors.interval = `El intervalo máximo es ${maxInterval} días.`;
    } else if (!Number.isInteger(interval)) {
      errors.interval = 'El intervalo debe ser un número entero de días.';
    }
  }

  if (values.weeklyTarget.trim() !== '') {
    const target = numberOf(values.weeklyTarget);
    if (!Number.isInteger(target)) {
      errors.weeklyTarget = 'El umbral semanal debe ser un número entero.';
    } else if (target < 1 || target > 7) {
      errors.weeklyTarget = 'El umbral semanal debe estar entre 1 y 7.';
    }
  }

  return errors;
}

export function hasErrors(errors: ChallengeFormErrors): boolean {
  return Object.keys(errors).length > 0;
}

/** The values as the backend takes them; only meaningful for values without errors. */
interface Prepared {
  name: string;
  description: string;
  periodicity: Periodicity;
  intervalDays: number;
  startDate: DateKey;
  endDate: DateKey | null;
  totalPeriods: number | null;
  weeklyTarget: number | null;
  missedPolicy: MissedPolicy;
}

function prepare(values: ChallengeFormValues): Prepared {
  const target = values.weeklyTarget.trim();
  return {
    name: values.name.trim(),
    description: values.description.trim(),
    periodicity: values.periodicity,
    intervalDays: values.periodicity === 'custom' ? Number(values.interval) : 1,
    startDate: values.startDate,
    endDate: values.endKind === 'date' ? values.endDate : null,
    totalPeriods: values.endKind === 'periods' ? Number(values.totalPeriods) : null,
    weeklyTarget: target === '' ? null : Number(target),
    missedPolicy: values.missedPolicy,
  };
}

/** The input of `create_challenge`: all ten fields, with `id` the given fresh UUID. */
export function creationInput(values: ChallengeFormValues, id: string): NewChallengeDto {
  const p = prepare(values);
  return {
    id,
    name: p.name,
    description: p.description === '' ? null : p.description,
    periodicity: p.periodicity,
    intervalDays: p.intervalDays,
    startDate: p.startDate,
    endDate: p.endDate,
    totalPeriods: p.totalPeriods,
    weeklyTarget: p.weeklyTarget,
    missedPolicy: p.missedPolicy,
  };
}

/**
 * The input of `update_challenge`: only what differs from `challenge`; null clears a nullable
 * field. Switching the end kind sends the new end and clears the other one. May be empty.
 */
export function editPatch(values: ChallengeFormValues, challenge: Challenge): UpdateChallengeDto {
  const p = prepare(values);
  const patch: UpdateChallengeDto = {};
  if (p.name !== challenge.name) patch.name = p.name;
  if (p.description !== (challenge.description ?? '')) {
    patch.description = p.description === '' ? null : p.description;
  }
  if (p.periodicity !== challenge.periodicity) patch.periodicity = p.periodicity;
  if (p.intervalDays !== challenge.intervalDays) patch.intervalDays = p.intervalDays;
  if (p.startDate !== challenge.startDate) patch.startDate = p.startDate;
  if (values.endKind === 'date') {
    if (p.endDate !== (challenge.endDate ?? '')) patch.endDate = p.endDate;
    if (challenge.totalPeriods !== null) patch.totalPeriods = null;
  } else {
    if (p.totalPeriods !== challenge.totalPeriods) patch.totalPeriods = p.totalPeriods;
    if (challenge.endDate !== null) patch.endDate = null;
  }
  if (p.weeklyTarget !== challenge.weeklyTarget) patch.weeklyTarget = p.weeklyTarget;
  if (p.missedPolicy !== challenge.missedPolicy) patch.missedPolicy = p.missedPolicy;
  return patch;
}
