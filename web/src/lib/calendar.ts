// The period calendar of a challenge on the client: how its lifetime divides into numbered
// periods, which period contains a date, its streaks, and the texts the screens show for it.
//
// The rules are the backend's, answer for answer, so that a card or the detail screen never
// disagrees with what the backend stores and lists. Dates travel as "YYYY-MM-DD" keys; inside,
// every computation runs on day numbers (calendar fields, never elapsed milliseconds), so a
// daylight-saving change cannot shift a day and far dates still compare correctly. "None" is
// null: a date before the start, an index past the end, a calendar without a last day, a bound
// outside the supported range (years 1 to 999999, as on the backend).

import { dayNumber, formatDateKey, fromDayNumber, parseDateKey } from './dates';
import type { Challenge, DateKey, Periodicity, PeriodRow } from './types';

/** The fields of a challenge that define its calendar. */
export type CalendarFields = Pick<
  Challenge,
  'periodicity' | 'intervalDays' | 'startDate' | 'endDate' | 'totalPeriods'
>;

/** One period: its index and its first and last day, both inclusive. */
export interface Period {
  index: number;
  start: DateKey;
  end: DateKey;
}

/** What the streaks read of a period list: its indexes and their marks. */
export type PeriodMark = Pick<PeriodRow, 'periodIndex' | 'status'>;

const minDay = dayNumber({ year: 1, month: 1, day: 1 });
const maxDay = dayNumber({ year: 999999, month: 12, day: 31 });
/** Raw bounds are computed only this many days from the anchor, like the backend's. */
const maxRawOffset = 2147483647;

/** The key of a day number; years after 9999 take the expanded form "+102032-11-08". */
export function keyOfDay(day: number): DateKey {
  const date = fromDayNumber(day);
  const key = formatDateKey(date);
  return date.year > 9999 ? `+${key}` : key;
}

function dayOf(key: DateKey | null): number | null {
  if (key === null) return null;
  const date = parseDateKey(key);
  return date === null ? null : dayNumber(date);
}

function inRange(day: number): boolean {
  return day >= minDay && day <= maxDay;
}

/** Monday is 0, Sunday is 6. */
function weekdayOfDay(day: number): number {
  return (((day + 3) % 7) + 7) % 7; // 1970-01-01 was a Thursday
}

function mondayOfDay(day: number): number {
  return day - weekdayOfDay(day);
}

interface DayPeriod {
  index: number;
  first: number;
  last: number;
}

function toPeriod({ index, first, last }: DayPeriod): Period {
  return { index, start: keyOfDay(first), end: keyOfDay(last) };
}

export class PeriodCalendar {
  readonly periodicity: CalendarFields['periodicity'];
  /** Days per period of a custom challenge; 1 for daily and weekly ones. */
  readonly interval: number;
  readonly #start: number | null;
  readonly #end: number | null;
  readonly #total: number | null;
  readonly #last: number | null;

  constructor(fields: CalendarFields) {
    this.periodicity = fields.periodicity;
    this.interval =
      fields.periodicity === 'custom' && Number.isInteger(fields.intervalDays)
        ? Math.max(1, fields.intervalDays)
        : 1;
    this.#start = dayOf(fields.startDate);
    this.#end = dayOf(fields.endDate);
    this.#total =
      fields.totalPeriods !== null && Number.isInteger(fields.totalPeriods)
        ? fields.totalPeriods
        : null;
    this.#last = this.#computeLast();
  }

  /** The start date; null only when the record's start is not a date. */
  get startDate(): DateKey | null {
    return this.#start === null ? null : keyOfDay(this.#start);
  }

  /** The challenge's last day: the end of its last period, or its end date, whichever is first. */
  get effectiveEnd(): DateKey | null {
    return this.#last === null ? null : keyOfDay(this.#last);
  }

  /** The number of periods; 0 for a calendar without a last day. */
  get periodCount(): number {
    if (this.#last === null) return 0;
    return (this.#indexOfDay(this.#last) ?? -1) + 1;
  }

  /** Period `index` as if the challenge had no start or end clipping. */
  periodBounds(index: number): Period | null {
    const raw = this.#rawBounds(index);
    return raw === null ? null : toPeriod(raw);
  }

  /** The index of the period that would contain `date`, with no upper limit. */
  indexOf(date: DateKey): number | null {
    const day = dayOf(date);
    return day === null ? null : this.#indexOfDay(day);
  }

  /** The index of the period that contains `date` within the challenge's lifetime. */
  periodIndexFor(date: DateKey): number | null {
    const day = dayOf(date);
    return day === null ? null : this.#periodIndexForDay(day);
  }

  /** Period `index` clipped to the lifetime: the bounds the backend stores and lists. */
  effectivePeriod(index: number): Period | null {
    const period = this.#effective(index);
    return period === null ? null : toPeriod(period);
  }

  /** The clipped period that contains `date`; null before the start and after the last day. */
  currentPeriod(date: DateKey): Period | null {
    const day = dayOf(date);
    if (day === null) return null;
    const index = this.#periodIndexForDay(day);
    return index === null ? null : this.effectivePeriod(index);
  }

  /** How many periods have begun on or before `date`; null before the start or without an end. */
  periodsBegunBy(date: DateKey): number | null {
    const day = dayOf(date);
    if (day === null || this.#start === null || day < this.#start || this.#last === null) {
      return null;
    }
    const index = this.#indexOfDay(Math.min(day, this.#last));
    return index === null ? null : index + 1;
  }

  /**
   * How many periods the backend lists on `today`: up to the current one while the challenge
   * runs, all of them once it has ended, none before it starts.
   */
  listedCount(today: DateKey): number {
    const current = this.currentPeriod(today);
    if (current !== null) return current.index + 1;
    return this.periodsBegunBy(today) ?? 0;
  }

  /** The periods the backend lists on `today`, by ascending index. */
  listedPeriods(today: DateKey): Period[] {
    const periods: Period[] = [];
    const count = this.listedCount(today);
    for (let index = 0; index < count; index += 1) {
      const period = this.effectivePeriod(index);
      if (period !== null) periods.push(period);
    }
    return periods;
  }

  #computeLast(): number | null {
    if (this.#total !== null && this.#total > 0) {
      const final = this.#rawBounds(this.#total - 1);
      if (final === null) return this.#end;
      return this.#end !== null ? Math.min(this.#end, final.last) : final.last;
    }
    return this.#end;
  }

  #rawBounds(index: number): DayPeriod | null {
    if (this.#start === null || !Number.isInteger(index) || index < 0) return null;
    let anchor = this.#start;
    let span = 0;
    let offset = index;
    if (this.periodicity === 'weekly') {
      anchor = mondayOfDay(this.#start);
      offset = index * 7;
      span = 6;
    } else if (this.periodicity === 'custom') {
      offset = index * this.interval;
      span = this.interval - 1;
    }
    if (offset > maxRawOffset) return null;
    const first = anchor + offset;
    const last = first + span;
    if (!inRange(first) || !inRange(last)) return null;
    return { index, first, last };
  }

  #indexOfDay(day: number): number | null {
    if (this.#start === null || day < this.#start) return null;
    if (this.periodicity === 'weekly') {
      return (mondayOfDay(day) - mondayOfDay(this.#start)) / 7;
    }
    if (this.periodicity === 'custom') return Math.floor((day - this.#start) / this.interval);
    return day - this.#start;
  }

  #periodIndexForDay(day: number): number | null {
    if (this.#start === null || day < this.#start) return null;
    if (this.#last === null || day > this.#last) return null;
    return this.#indexOfDay(day);
  }

  #effective(index: number): DayPeriod | null {
    const raw = this.#rawBounds(index);
    if (raw === null || this.#last === null || this.#start === null) return null;
    const first = Math.max(raw.first, this.#start);
    const last = Math.min(raw.last, this.#last);
    return first > last ? null : { index, first, last };
  }
}

/** The calendar of a challenge (or of any record with its five calendar fields). */
export function calendarOf(fields: CalendarFields): PeriodCalendar {
  return new PeriodCalendar(fields);
}

/**
 * The current streak in periods on `today`: counted back from the current period (whose missing
 * mark does not break the streak, the period is not over) or, when today has none, from the
 * latest listed period. 0 before the start and for an empty list.
 */
export function currentStreak(
  periods: readonly PeriodMark[],
  calendar: PeriodCalendar,
  today: DateKey,
): number {
  if (periods.length === 0) return 0;
  const start = calendar.startDate;
  if (start === null || today < start) return 0;
  const status = new Map<number, string>();
  let highest = -1;
  for (const period of periods) {
    status.set(period.periodIndex, period.status);
    highest = Math.max(highest, period.periodIndex);
  }
  const current = calendar.currentPeriod(today);
  const skipping = current !== null;
  let index = current !== null ? current.index : highest;
  let streak = 0;
  const first = status.get(index);
  if (first === 'done') {
    streak = 1;
  } else if (first === 'missed' || !skipping) {
    return 0;
  }
  index -= 1;
  while (index >= 0 && status.get(index) === 'done') {
    streak += 1;
    index -= 1;
  }
  return streak;
}

/** The longest run of consecutive period indexes marked done. */
export function bestStreak(periods: readonly PeriodMark[]): number {
  const done = [
    ...new Set(periods.filter((p) => p.status === 'done').map((p) => p.periodIndex)),
  ].sort((a, b) => a - b);
  let best = 0;
  let run = 0;
  let previous = Number.NaN;
  for (const index of done) {
    run = index === previous + 1 ? run + 1 : 1;
    best = Math.max(best, run);
    previous = index;
  }
  return best;
}

/** Periods marked done × 100 / all listed periods, to the nearest integer; null for none. */
export function progressPercent(periods: readonly PeriodMark[]): number | null {
  if (periods.length === 0) return null;
  const done = periods.filter((p) => p.status === 'done').length;
  return Math.round((done * 100) / periods.length);
}

// Texts.

export function periodicityText(fields: Pick<CalendarFields, 'periodicity' | 'intervalDays'>) {
  switch (fields.periodicity) {
    case 'daily':
      return 'Diaria';
    case 'weekly':
      return 'Semanal';
    case 'custom':
      return fields.intervalDays > 1 ? `Cada ${fields.intervalDays} días` : 'Personalizada';
  }
}

const shortFormat = new Intl.DateTimeFormat('es-ES', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
});

/** "1 ene 2026" (the platform's abbreviated month); a key that is not a date comes back as is. */
export function shortDate(key: DateKey): string {
  const plain = key.startsWith('+') ? key.slice(1) : key;
  const date = /^(\d{4,6})-(\d{2})-(\d{2})$/.exec(plain);
  if (date === null) return key;
  // Midday keeps the moment inside the same local date whatever the zone's transitions;
  // setFullYear keeps years below 100 as they are.
  const moment = new Date(2000, 0, 1, 12);
  moment.setFullYear(Number(date[1]), Number(date[2]) - 1, Number(date[3]));
  return Number.isNaN(moment.getTime()) ? key : shortFormat.format(moment);
}

/** "1 ene 2026 – 10 ene 2026", or "Desde el 1 ene 2026" for a challenge without a last day. */
export function dateRangeText(fields: CalendarFields): string {
  const end = calendarOf(fields).effectiveEnd;
  const start = shortDate(fields.startDate);
  return end === null ? `Desde el ${start}` : `${start} – ${shortDate(end)}`;
}

/** "1 periodo", "30 periodos"; empty for none (the text is then not shown). */
export function periodCountText(count: number): string {
  if (count <= 0) return '';
  return count === 1 ? '1 periodo' : `${count} periodos`;
}

const streakUnits: Record<Periodicity, { one: string; many: string }> = {
  daily: { one: 'día', many: 'días' },
  weekly: { one: 'semana', many: 'semanas' },
  custom: { one: 'periodo', many: 'periodos' },
};

/**
 * The unit of a streak of `count`: a challenge's streak counts its own periods ("semanas" for a
 * weekly one, "periodos" for one every N days); without a periodicity, days (the global streak).
 */
export function streakUnit(count: number, periodicity: Periodicity = 'daily'): string {
  const unit = streakUnits[periodicity];
  return count === 1 ? unit.one : unit.many;
}

/** "1 día", "0 días", "2 semanas", "7 periodos": a streak with its unit. */
export function streakText(count: number, periodicity: Periodicity = 'daily'): string {
  return `${count} ${streakUnit(count, periodicity)}`;
}
