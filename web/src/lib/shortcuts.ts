// Keyboard shortcuts of the window: "1" to "5" open the views in sidebar order, "n" asks the view
// shown for its creation dialog. Never while the user types, never with Control, Meta or Alt.

import { views, type ViewId } from './routes';

export const shortcutNewEvent = 'shortcut-new';

export type Shortcut = { kind: 'view'; view: ViewId } | { kind: 'new' };

/** Whether keys typed at this element belong to it: form fields and editable content. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement) return true;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // Not every engine reports isContentEditable; the attribute decides as well.
  return target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

export function shortcutFor(event: KeyboardEvent): Shortcut | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  if (isTypingTarget(event.target)) return null;
  if (typeof document !== 'undefined' && isTypingTarget(document.activeElement)) return null;
  if (event.key === 'n') return { kind: 'new' };
  if (/^[1-9]$/.test(event.key)) {
    const view = views[Number(event.key) - 1];
    return view === undefined ? null : { kind: 'view', view: view.id };
  }
  return null;
}
