// The period history of the detail screen: what each entry shows and says, which entries can be
// changed, the cycle a click moves a mark along, and how a fresh period list replaces the one on
// screen without disturbing the entries that did not change.

import type { BadgeVariant } from '../components/variants';

import { dayMonth, weekdayShort } from './day-labels';
import type { CheckinStatus, DateKey, PeriodRow, PeriodStatus } from './types';

/** A period is future while it has not begun: its first day is after today. */
export function isFuture(entry: Pick<PeriodRow, 'periodStart'>, today: DateKey): boolean {
  return entry.periodStart > today;
}

/** Only a period that has begun can be marked, and nothing of an archived challenge. */
export function isEditable(
  entry: Pick<PeriodRow, 'periodStart'>,
  today: DateKey,
  readOnly: boolean,
): boolean {
  return !readOnly && !isFuture(entry, today);
}

/** The status of an entry as the history knows it; anything else counts as unmarked. */
function markOf(status: string): PeriodStatus {
  return Object.hasOwn(statusWords, status) ? (status as PeriodStatus) : 'pending';
}

const statusWords: Record<PeriodStatus, string> = {
  done: 'Cumplido',
  missed: 'No cumplido',
  skipped: 'Omitido',
  paused: 'En pausa',
  pending: 'Pendiente',
};

export function statusWord(status: string): string {
  return statusWords[markOf(status)];
}

/**
 * How an entry names its days: as the daily grid shows them, with the weekday ("lun 9 nov"), or
 * as the list shows them ("9 nov"). The label repeats what the entry shows, so that a person who
 * sees it can also say it to a speech control.
 */
export type DayForm = 'weekday' | 'plain';

function dayText(key: DateKey, form: DayForm): string {
  return form === 'weekday' ? `${weekdayShort(key)} ${dayMonth(key)}` : dayMonth(key);
}

/** "Periodo 4: 3 nov – 9 nov. Cumplido.", and "Nota: …" when the period has one. */
export function entryLabel(entry: PeriodRow, form: DayForm): string {
  const start = dayText(entry.periodStart, form);
  const end = dayText(entry.periodEnd, form);
  const label = `Periodo ${entry.periodIndex + 1}: ${start} – ${end}. ${statusWord(entry.status)}.`;
  return entry.note === undefined ? label : `${label} Nota: ${entry.note}`;
}

/** The tooltip: the label, or why a future entry cannot be changed. */
export function entryTooltip(entry: PeriodRow, today: DateKey, form: DayForm): string {
  return isFuture(entry, today) ? 'Periodo futuro no editable' : entryLabel(entry, form);
}

/** The pressed state of an entry's button: on for done, half for missed, off otherwise. */
export function pressedState(status: string): 'true' | 'mixed' | 'false' {
  const mark = markOf(status);
  return mark === 'done' ? 'true' : mark === 'missed' ? 'mixed' : 'false';
}

/** Whether the period carries a mark of its own (a pause alone is no mark). */
export function isMarked(status: string): boolean {
  const mark = markOf(status);
  return mark === 'done' || mark === 'missed' || mark === 'skipped';
}

/** What a click on an editable entry does next. */
export type MarkStep =
  | { kind: 'mark'; status: CheckinStatus; next: PeriodStatus }
  | { kind: 'unmark'; next: PeriodStatus };

/**
 * done → missed → unmarked → done; a skipped or paused period is marked done next. Unmarked,
 * a paused period shows as paused again.
 */
export function nextStep(status: string, paused = false): MarkStep {
  switch (markOf(status)) {
    case 'done':
      return { kind: 'mark', status: 'missed', next: 'missed' };
    case 'missed':
      return { kind: 'unmark', next: paused ? 'paused' : 'pending' };
    case 'skipped':
    case 'paused':
    case 'pending':
      return { kind: 'mark', status: 'done', next: 'done' };
  }
}

export type EntryTone = 'done' | 'missed' | 'skipped' | 'paused' | 'future' | 'pending';

/**
 * Which look an entry takes: its status first (a pause shows on a future period too, as planned),
 * then whether it has begun.
 */
export function entryTone(entry: PeriodRow, today: DateKey): EntryTone {
  const mark = markOf(entry.status);
  if (mark !== 'pending') return mark;
  return isFuture(entry, today) ? 'future' : 'pending';
}

const cellMarks: Record<EntryTone, string> = {
  done: '✓',
  missed: '✗',
  skipped: '↷',
  paused: '‖',
  future: '🔒',
  pending: '·',
};

/** The mark a cell of the daily grid shows. */
export function cellMark(tone: EntryTone): string {
  return cellMarks[tone];
}

/** The two lines of a daily cell: "lun" and "9 nov". */
export function cellDay(entry: PeriodRow): { weekday: string; date: string } {
  return { weekday: weekdayShort(entry.periodStart), date: dayMonth(entry.periodStart) };
}

/** A row of the list: "#4" and "3 nov – 9 nov". */
export function rowTexts(entry: PeriodRow): { number: string; range: string } {
  return {
    number: `#${entry.periodIndex + 1}`,
    range: `${dayText(entry.periodStart, 'plain')} – ${dayText(entry.periodEnd, 'plain')}`,
  };
}

const rowBadges: Record<EntryTone, { label: string; variant: BadgeVariant }> = {
  done: { label: 'Cumplido', variant: 'success' },
  missed: { label: 'No cumplido', variant: 'danger' },
  skipped: { label: 'Omitido', variant: 'default' },
  paused: { label: 'En pausa', variant: 'info' },
  future: { label: 'Futuro', variant: 'default' },
  pending: { label: 'Pendiente', variant: 'info' },
};

export function rowBadge(tone: EntryTone): { label: string; variant: BadgeVariant } {
  return rowBadges[tone];
}

/** The list with the entry of `periodIndex` given `status`; the other entries stay as they are. */
export function withStatus(
  periods: readonly PeriodRow[],
  periodIndex: number,
  status: PeriodStatus,
): PeriodRow[] {
  return periods.map((entry) =>
    entry.periodIndex === periodIndex && entry.status !== status ? { ...entry, status } : entry,
  );
}

function sameEntry(a: PeriodRow, b: PeriodRow): boolean {
  return (
    a.periodIndex === b.periodIndex &&
    a.periodStart === b.periodStart &&
    a.periodEnd === b.periodEnd &&
    a.status === b.status &&
    a.note === b.note &&
    a.paused === b.paused
  );
}

/**
 * The fresh list, keeping the entries on screen that did not change (the same objects), so that
 * only the changed entries are drawn again. Returns `current` itself when nothing changed.
 */
export function mergePeriods(
  current: readonly PeriodRow[] | null,
  fresh: readonly PeriodRow[],
): readonly PeriodRow[] {
  if (current === null) return fresh;
  let changed = current.length !== fresh.length;
  const merged = fresh.map((entry, at) => {
    const kept = current[at];
    if (kept !== undefined && sameEntry(kept, entry)) return kept;
    changed = true;
    return entry;
  });
  return changed ? merged : current;
}

/** The list with the note of `periodIndex` set (a text) or cleared (null). */
export function withNote(
  periods: readonly PeriodRow[],
  periodIndex: number,
  note: string | null,
): PeriodRow[] {
  return periods.map((entry) => {
    if (entry.periodIndex !== periodIndex) return entry;
    const copy: PeriodRow = { ...entry };
    if (note === null) delete copy.note;
    else copy.note = note;
    return copy;
  });
}
