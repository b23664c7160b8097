// The texts of the update group and dialog of the settings view: the state, the download's
// progress, the day of the last check and the date of a release.

import { dateKey, dayMonthYear, longDate } from './dates';
import { parseTimestamp } from './timestamp';

export type UpdateState = 'idle' | 'checking' | 'available' | 'upToDate' | 'downloading' | 'error';

export type UpdateTone = 'neutral' | 'success' | 'primary' | 'danger';

export const checkFailedText = 'No se pudo comprobar';

const stateTexts: Record<UpdateState, { text: string; tone: UpdateTone }> = {
  idle: { text: 'Sin comprobar', tone: 'neutral' },
  checking: { text: 'Comprobando…', tone: 'neutral' },
  upToDate: { text: 'Brivel está al día', tone: 'success' },
  available: { text: 'Actualización disponible', tone: 'primary' },
  downloading: { text: 'Descargando…', tone: 'primary' },
  error: { text: checkFailedText, tone: 'danger' },
};

export function updateStateText(state: UpdateState): { text: string; tone: UpdateTone } {
  return stateTexts[state];
}

export const offlineReason = 'sin conexión a internet';

/**
 * What a failed check says: the backend's message (its general text when it gave none), with
 * the reason the page itself knows, that the machine is offline, added to the general text.
 */
export function checkFailureText(message: string | null | undefined, online: boolean): string {
  const text = message ?? checkFailedText;
  return text === checkFailedText && !online ? `${checkFailedText}: ${offlineReason}` : text;
}

/** downloaded / total, at most 1, when the total is known and above 0; else null. */
export function progressRatio(downloaded: number, total: number | null): number | null {
  if (total === null || !(total > 0)) return null;
  return Math.min(downloaded / total, 1);
}

/** "Descargando… 42 %", or "Descargando…" while the size is unknown. */
export function downloadingText(ratio: number | null): string {
  return ratio === null ? 'Descargando…' : `Descargando… ${Math.round(ratio * 100)} %`;
}

/** The day of the last check, "14 de diciembre de 2026", "Nunca" before the first, other text unchanged. */
export function lastCheckText(day: string | null): string {
  return day === null ? 'Nunca' : dayMonthYear(day);
}

/** A release's date: the long local date of a timestamp, other text unchanged, "Sin fecha". */
export function releaseDateText(date: string | null | undefined): string {
  if (date === null || date === undefined || date === '') return 'Sin fecha';
  const moment = parseTimestamp(date);
  return moment === null ? date : longDate(dateKey(moment));
}
