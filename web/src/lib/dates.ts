// Local calendar dates as "YYYY-MM-DD" keys. Arithmetic runs on calendar fields through a day
// number (days since 1970-01-01 in the proleptic Gregorian calendar), never on elapsed
// milliseconds, so a daylight-saving change can never shift a day.

import type { DateKey } from './types';

export interface CalendarDate {
  year: number;
  month: number; // 1..12
  day: number; // 1..31
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');

export function formatDateKey({ year, month, day }: CalendarDate): DateKey {
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

/** The key of a moment's local calendar date. */
export function dateKey(moment: Date): DateKey {
  return formatDateKey({
    year: moment.getFullYear(),
    month: moment.getMonth() + 1,
    day: moment.getDate(),
  });
}

export function todayKey(now: Date = new Date()): DateKey {
  return dateKey(now);
}

function isLeap(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeap(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** The calendar date of a key, or null when it is not a real "YYYY-MM-DD" date. */
export function parseDateKey(key: string): CalendarDate | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(key);
  if (match === null) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

function requireDate(key: DateKey): CalendarDate {
  const date = parseDateKey(key);
  if (date === null) throw new RangeError(`not a date key: ${key}`);
  return date;
}

const floorDiv = (a: number, b: number) => Math.floor(a / b);

/** Days since 1970-01-01 of a calendar date (civil-from-days, integer arithmetic only). */
export function dayNumber({ year, month, day }: CalendarDate): number {
  const y = month <= 2 ? year - 1 : year;
  const era = floorDiv(y, 400);
  const yearOfEra = y - era * 400;
  const monthFromMarch = (month + 9) % 12;
  const dayOfYear = floorDiv(153 * monthFromMarch + 2, 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + floorDiv(yearOfEra, 4) - floorDiv(yearOfEra, 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/** The calendar date of a day number; the inverse of `dayNumber`. */
export function fromDayNumber(days: number): CalendarDate {
  const z = days + 719468;
  const era = floorDiv(z, 146097);
  const dayOfEra = z - era * 146097;
  const yearOfEra = floorDiv(
    dayOfEra - floorDiv(dayOfEra, 1460) + floorDiv(dayOfEra, 36524) - floorDiv(dayOfEra, 146096),
    365,
  );
  const dayOfYear =
    dayOfEra - (365 * yearOfEra + floorDiv(yearOfEra, 4) - floorDiv(yearOfEra, 100));
  const monthFromMarch = floorDiv(5 * dayOfYear + 2, 153);
  const day = dayOfYear - floorDiv(153 * monthFromMarch + 2, 5) + 1;
  const month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return { year, month, day };
}

export function addDays(key: DateKey, days: number): DateKey {
  return formatDateKey(fromDayNumber(dayNumber(requireDate(key)) + days));
}

/** Whole calendar days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: DateKey, to: DateKey): number {
  return dayNumber(requireDate(to)) - dayNumber(requireDate(from));
}

/** 0 for Monday … 6 for Sunday: the week starts on Monday. */
export function weekdayIndex(key: DateKey): number {
  // 1970-01-01 was a Thursday (index 3).
  return (((dayNumber(requireDate(key)) + 3) % 7) + 7) % 7;
}

/** The Monday of the week a date lies in. */
export function mondayOf(key: DateKey): DateKey {
  return addDays(key, -weekdayIndex(key));
}

export function compareDateKeys(a: DateKey, b: DateKey): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The last `n` days up to today, both ends included; `n` below 1 counts as 1. */
export function lastDaysRange(n: number, now: Date = new Date()): { from: DateKey; to: DateKey } {
  const to = todayKey(now);
  const count = Math.max(1, Math.floor(n));
  return { from: addDays(to, -(count - 1)), to };
}

const longFormat = new Intl.DateTimeFormat('es-ES', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
});

const dayMonthYearFormat = new Intl.DateTimeFormat('es-ES', {
  day: 'numeric',
  month: 'long',
  year: 'numeric',
});

/** The key's day at midday, local time; null for a key that is not a date. */
function middayOf(key: string): Date | null {
  const date = parseDateKey(key);
  if (date === null) return null;
  // Midday keeps the moment inside the same local date whatever the zone's transitions;
  // setFullYear keeps years below 100 as they are.
  const moment = new Date(2000, 0, 1, 12);
  moment.setFullYear(date.year, date.month - 1, date.day);
  return moment;
}

/** "Sábado, 12 de diciembre de 2026"; a key that is not a date comes back unchanged. */
export function longDate(key: string): string {
  const moment = middayOf(key);
  if (moment === null) return key;
  const text = longFormat.format(moment);
  return text.charAt(0).toLocaleUpperCase('es-ES') + text.slice(1);
}

/** "12 de diciembre de 2026", without the weekday; a key that is not a date comes back unchanged. */
export function dayMonthYear(key: string): string {
  const moment = middayOf(key);
  return moment === null ? key : dayMonthYearFormat.format(moment);
}
