// Short Spanish (Spain) texts of single days for long lists of dates: the abbreviated weekday
// ("lun") and the day with the abbreviated month ("9 nov"). The words and their order are the platform's own calendar data, asked of Intl
// once per month and weekday and then reused: formatting thousands of dates one by one would
// cost the history a visible moment. A key that is not a date comes back unchanged.

import { dayNumber, parseDateKey, type CalendarDate } from './dates';
import type { DateKey } from './types';

const locale = 'es-ES';

/** A moment inside the local day: midday, with years below 100 kept as they are. */
function momentOf({ year, month, day }: CalendarDate): Date {
  const moment = new Date(2000, 0, 1, 12);
  moment.setFullYear(year, month - 1, day);
  return moment;
}

/**
 * Formats dates with fixed options by filling the day into the parts Intl gives for the first
 * day of the same month (the month's words do not depend on the day or the year).
 */
class DayComposer {
  readonly #format: Intl.DateTimeFormat;
  readonly #months = new Map<number, Intl.DateTimeFormatPart[]>();

  constructor(options: Intl.DateTimeFormatOptions) {
    this.#format = new Intl.DateTimeFormat(locale, options);
  }

  format(date: CalendarDate): string {
    let parts = this.#months.get(date.month);
    if (parts === undefined) {
      parts = this.#format.formatToParts(momentOf({ year: 2001, month: date.month, day: 1 }));
      this.#months.set(date.month, parts);
    }
    let text = '';
    for (const part of parts) {
      text += part.type === 'day' ? String(date.day) : part.value;
    }
    return text;
  }
}

const dayMonthComposer = new DayComposer({ day: 'numeric', month: 'short' });

let weekdayNames: string[] | null = null;

/** "lun" … "dom", Monday first. */
function weekdays(): string[] {
  if (weekdayNames === null) {
    const format = new Intl.DateTimeFormat(locale, { weekday: 'short' });
    // 2024-01-01 was a Monday.
    weekdayNames = Array.from({ length: 7 }, (_, offset) =>
      format.format(momentOf({ year: 2024, month: 1, day: 1 + offset })),
    );
  }
  return weekdayNames;
}

/** "lun" for a Monday. */
export function weekdayShort(key: DateKey): string {
  const date = parseDateKey(key);
  if (date === null) return key;
  // 1970-01-01 was a Thursday, index 3 counting from Monday.
  return weekdays()[(((dayNumber(date) + 3) % 7) + 7) % 7] ?? key;
}

/** "9 nov". */
export function dayMonth(key: DateKey): string {
  const date = parseDateKey(key);
  return date === null ? key : dayMonthComposer.format(date);
}
