// Pauses as the screens show them: the "En pausa hasta …" texts, which pauses hold a challenge on
// a day, what "Reanudar" does to a pause, and the pause form's rules.

import { addDays, parseDateKey } from './dates';
import type { DateKey, NewPauseDto, Pause, PauseSpan } from './types';

/** The half rule, as the help text of every pause form says it. */
export const pauseRuleText =
  'Un periodo cuenta como en pausa cuando la pausa cubre al menos la mitad de sus días (en un reto diario, el propio día).';

const monthNames = [
  'enero',
  'febrero',
  'marzo',
  'abril',
  'mayo',
  'junio',
  'julio',
  'agosto',
  'septiembre',
  'octubre',
  'noviembre',
  'diciembre',
];

/** "3 de enero"; with the year ("3 de enero de 2028") when it is not the year of `today`. */
export function pauseDate(key: DateKey, today: DateKey): string {
  const date = parseDateKey(key);
  if (date === null) return key;
  const text = `${date.day} de ${monthNames[date.month - 1] ?? ''}`;
  return key.slice(0, 4) === today.slice(0, 4) ? text : `${text} de ${date.year}`;
}

/** "En pausa hasta 3 de enero", or "En pausa" for a pause without an end. */
export function pausedText(span: PauseSpan, today: DateKey): string {
  return span.endDate === null ? 'En pausa' : `En pausa hasta ${pauseDate(span.endDate, today)}`;
}

/** "Del 3 al 10 de enero"-like range of a listed pause: "3 de enero – 10 de enero", "Desde …". */
export function pauseRangeText(
  pause: Pick<Pause, 'startDate' | 'endDate'>,
  today: DateKey,
): string {
  const start = pauseDate(pause.startDate, today);
  if (pause.endDate === null) return `Desde el ${start}, hasta que la reanudes`;
  if (pause.endDate === pause.startDate) return `El ${start}`;
  return `Del ${start} al ${pauseDate(pause.endDate, today)}`;
}

export function coversDay(pause: Pick<Pause, 'startDate' | 'endDate'>, day: DateKey): boolean {
  return pause.startDate <= day && (pause.endDate === null || day <= pause.endDate);
}

/** The pauses that hold `challengeId` on `day`: its own and those of every challenge. */
export function pausesHolding(
  pauses: readonly Pause[],
  challengeId: string,
  day: DateKey,
): Pause[] {
  return pauses.filter(
    (pause) =>
      (pause.challengeId === null || pause.challengeId === challengeId) && coversDay(pause, day),
  );
}

/** A pause is over once its last day has passed. */
export function isOver(pause: Pick<Pause, 'endDate'>, today: DateKey): boolean {
  return pause.endDate !== null && pause.endDate < today;
}

export type ResumeStep = { kind: 'end'; endDate: DateKey } | { kind: 'delete' };

/**
 * "Reanudar" today: a pause that began before today ends yesterday (the days it covered stay
 * paused); one that begins today or later is taken away.
 */
export function resumeStep(pause: Pick<Pause, 'startDate'>, today: DateKey): ResumeStep {
  return pause.startDate < today
    ? { kind: 'end', endDate: addDays(today, -1) }
    : { kind: 'delete' };
}

export interface PauseFormValues {
  startDate: string;
  endDate: string;
  /** "Hasta que lo reanude": the pause has no end date. */
  open: boolean;
}

export type PauseFormField = 'startDate' | 'endDate';
export type PauseFormErrors = Partial<Record<PauseFormField, string>>;

export function initialPauseValues(today: DateKey): PauseFormValues {
  return { startDate: today, endDate: addDays(today, 6), open: false };
}

export function pauseFormChanged(values: PauseFormValues, today: DateKey): boolean {
  const start = initialPauseValues(today);
  return (
    values.startDate !== start.startDate ||
    values.open !== start.open ||
    (!values.open && values.endDate !== start.endDate)
  );
}

function dateError(value: string, missing: string): string | undefined {
  if (value === '') return missing;
  // An unreadable text (see components/field.ts) is no date either.
  if (parseDateKey(value) === null) return 'La fecha no es válida.';
  return undefined;
}

export function validatePauseForm(values: PauseFormValues): PauseFormErrors {
  const errors: PauseFormErrors = {};
  const start = dateError(values.startDate, 'Indica desde cuándo.');
  if (start !== undefined) errors.startDate = start;
  if (!values.open) {
    const end = dateError(values.endDate, 'Indica hasta cuándo, o elige «Hasta que lo reanude».');
    if (end !== undefined) errors.endDate = end;
    else if (start === undefined && values.endDate < values.startDate) {
      errors.endDate = 'La fecha de fin no puede ser anterior a la de inicio.';
    }
  }
  return errors;
}

export function pauseInput(
  values: PauseFormValues,
  id: string,
  challengeId: string | null,
): NewPauseDto {
  return {
    id,
    challengeId,
    startDate: values.startDate,
    endDate: values.open ? null : values.endDate,
  };
}

/** The longest note, in characters. */
export const noteMaxLength = 500;

/** The note as it is stored: trimmed, and null when nothing is left. */
export function noteValue(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}

/** The length of the note as stored, in characters (code points), as the backend counts it. */
export function noteLength(text: string): number {
  return Array.from(text.trim()).length;
}

export function noteError(text: string): string | null {
  return noteLength(text) > noteMaxLength
    ? `La nota no puede superar los ${noteMaxLength} caracteres.`
    : null;
}
