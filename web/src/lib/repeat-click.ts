// A double click where one click was meant: its second click must change nothing. It counts as
// the second (or a later) click of a run, which the engine numbers in the event's `detail`; a
// click from the keyboard or a script has a `detail` of 0 or 1.

export function isRepeatClick(event: Pick<MouseEvent, 'detail'>): boolean {
  return event.detail >= 2;
}

/**
 * How long a row that a click just changed stays where it was, so that the second click of a
 * double click lands on it (and is cancelled) instead of on the row that would slide into its
 * place. It outlasts the desktop's double-click time: GTK's gtk-double-click-time is 400 ms unless
 * the user changed it, and the page has no way to read that setting.
 */
export const doubleClickHoldMs = 500;
