// "Ampliar reto…": a challenge that goes on gets a later end date or more periods, whichever of
// the two it was defined with. The form checks only what it can read; whether the new value
// really extends the challenge is the backend's rule, and its refusal is shown on the field.

import { parseDateKey } from './dates';
import type { Challenge, ExtendChallengeDto } from './types';

export type ExtensionKind = 'endDate' | 'totalPeriods';

/** What a challenge can be extended by; null for one without an end. */
export function extensionKind(
  challenge: Pick<Challenge, 'endDate' | 'totalPeriods'>,
): ExtensionKind | null {
  if (challenge.endDate !== null) return 'endDate';
  if (challenge.totalPeriods !== null) return 'totalPeriods';
  return null;
}

/** The field's first value: the challenge's own end. */
export function initialExtension(
  challenge: Pick<Challenge, 'endDate' | 'totalPeriods'>,
  kind: ExtensionKind,
): string {
  return kind === 'endDate' ? (challenge.endDate ?? '') : String(challenge.totalPeriods ?? '');
}

export function extensionError(kind: ExtensionKind, value: string): string | null {
  if (kind === 'endDate') {
    if (value === '') return 'Indica la nueva fecha de fin.';
    return parseDateKey(value) === null ? 'La fecha no es válida.' : null;
  }
  if (value.trim() === '') return 'Indica el nuevo total de periodos.';
  return /^\d+$/.test(value.trim()) && Number(value) >= 1
    ? null
    : 'Escribe un número entero de periodos.';
}

export function extensionInput(kind: ExtensionKind, value: string): ExtendChallengeDto {
  return kind === 'endDate' ? { endDate: value } : { totalPeriods: Number(value.trim()) };
}
