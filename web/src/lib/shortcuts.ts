// Keyboard shortcuts of the window: "1" to "5" open the views in sidebar order, "n" asks the view
// shown for its creation dialog, "?" lists them. Never while the user types, never with Control,
// Meta or Alt.

import { views, type ViewId } from './routes';

export const shortcutNewEvent = 'shortcut-new';
/** Asks the frame to show the list of shortcuts (the "Atajos de teclado" entry of Ajustes). */
export const shortcutHelpEvent = 'shortcut-help';

export type Shortcut = { kind: 'view'; view: ViewId } | { kind: 'new' } | { kind: 'help' };

export interface ShortcutEntry {
  key: string;
  description: string;
}

/** What the list of shortcuts shows, in this order: the views by number, then "n" and "?". */
export const shortcutList: readonly ShortcutEntry[] = [
  ...views.map((view, index) => ({ key: String(index + 1), description: `Ir a ${view.label}` })),
  { key: 'n', description: 'Crear un reto en Retos o una tarea en Tareas' },
  { key: '?', description: 'Mostrar esta lista de atajos' },
];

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
  if (event.key === '?') return { kind: 'help' };
  if (/^[1-9]$/.test(event.key)) {
    const view = views[Number(event.key) - 1];
    return view === undefined ? null : { kind: 'view', view: view.id };
  }
  return null;
}
