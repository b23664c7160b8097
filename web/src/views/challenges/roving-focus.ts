// The keys of a history (grid or list) with one tab stop: the entries carry their position in
// `data-at`, and an arrow key on one of them moves the focus to the entry `moveFocus` names.

import { moveFocus, type GridShape } from '../../lib/roving-grid';

/** The position of the entry an event happened on, or null outside the entries. */
export function entryPosition(target: EventTarget | null): number | null {
  if (!(target instanceof Element)) return null;
  const holder = target.closest<HTMLElement>('[data-at]');
  if (holder === null) return null;
  const at = Number(holder.dataset.at);
  return Number.isInteger(at) ? at : null;
}

export function focusEntry(container: HTMLElement, at: number): void {
  container.querySelector<HTMLElement>(`[data-at="${at}"]`)?.focus();
}

/** How many whole rows of `rowHeight` the scrolling box shows, less one kept for context. */
export function pageRows(box: HTMLElement, rowHeight: number): number {
  if (rowHeight <= 0) return 5;
  return Math.max(1, Math.floor(box.clientHeight / rowHeight) - 1);
}

/**
 * Moves the focus for an arrow key (Home, End, Page Up, Page Down) pressed on an entry of
 * `container`; returns the entry that has it now, or null when the key was left to the page.
 */
export function handleGridKey(
  event: KeyboardEvent,
  container: HTMLElement,
  shape: GridShape,
): number | null {
  if (event.altKey || event.shiftKey) return null;
  const at = entryPosition(event.target);
  if (at === null) return null;
  const next = moveFocus(event, at, shape);
  if (next === null) return null;
  event.preventDefault();
  focusEntry(container, next);
  return next;
}
