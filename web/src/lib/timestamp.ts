// Timestamps the way the backend writes them: RFC 3339 in UTC, whole seconds, suffix "Z"; and
// the moment of any RFC 3339 text read back.

import { parseDateKey } from './dates';
import type { Timestamp } from './types';

/** "2026-11-09T08:15:00Z" for `now` (the fraction of the second is dropped, not rounded). */
export function timestampNow(now: Date = new Date()): Timestamp {
  return `${now.toISOString().slice(0, 19)}Z`;
}

const rfc3339 =
  /^(\d{4}-\d{2}-\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-](\d{2}):(\d{2}))$/;

/** The moment of an RFC 3339 date and time, or null when the text is not one. */
export function parseTimestamp(text: string): Date | null {
  const match = rfc3339.exec(text);
  if (match === null || parseDateKey(match[1] ?? '') === null) return null;
  const [hours, minutes, seconds] = [match[2], match[3], match[4]].map(Number);
  if ((hours ?? 99) > 23 || (minutes ?? 99) > 59 || (seconds ?? 99) > 60) return null;
  const offsetHours = Number(match[7] ?? 0);
  const offsetMinutes = Number(match[8] ?? 0);
  if (offsetHours > 23 || offsetMinutes > 59) return null;
  const moment = new Date(text.replace(' ', 'T'));
  return Number.isNaN(moment.getTime()) ? null : moment;
}
