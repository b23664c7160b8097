// A double click where one click was meant: its second click must change nothing. It counts as
// the second (or a later) click of a run, which the engine numbers in the event's `detail`; a
// click from the keyboard or a script has a `detail` of 0 or 1.

export function isRepeatClick(event: Pick<MouseEvent, 'detail'>): boolean {
  return event.detail >= 2;
}
