// The keyboard focus in the tasks list. Rows exist on the page only near the part in view, so
// the focus is steered by task id: the task whose row has (or is to get) the focus is pinned,
// which keeps its row on the page wherever the list is scrolled, and focusing a control of it
// brings it into view. When a row the focus was on leaves the page (a reload moved it to another
// group, or it went), the focus follows the task, or goes to the row that was next to it.

import { tick } from 'svelte';

import type { TaskView } from '../../lib/types';

/** A control of a task row: its tick box, or its "Editar" or "Eliminar" button. */
export type RowPart = 'tick' | 'edit' | 'delete';

function isRowPart(value: string | undefined): value is RowPart {
  return value === 'tick' || value === 'edit' || value === 'delete';
}

function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || !active.isConnected;
}

/** The task row and control an element belongs to, if any. */
function rowOf(target: EventTarget | null): { id: string; part: RowPart } | null {
  if (!(target instanceof HTMLElement)) return null;
  const part = target.closest<HTMLElement>('[data-part]')?.dataset.part;
  const id = target.closest<HTMLElement>('li[data-key]')?.dataset.key;
  return id !== undefined && isRowPart(part) ? { id, part } : null;
}

export class RowFocus {
  /** The task whose row stays on the page. */
  pinned = $state<string | null>(null);

  #shown: () => TaskView[];
  #root: () => HTMLElement | undefined;
  // The row control that last had the focus, and the task next to it then.
  #kept: { id: string; part: RowPart; next: string | null } | null = null;

  /**
   * @param shown the tasks whose rows the list shows, in screen order
   * @param root the element holding the list
   */
  constructor(shown: () => TaskView[], root: () => HTMLElement | undefined) {
    this.#shown = shown;
    this.#root = root;
  }

  /** The task that takes the place of `id` when its row goes: the next one, else the previous. */
  neighbourOf(id: string): string | null {
    const shown = this.#shown();
    const index = shown.findIndex((task) => task.id === id);
    if (index < 0) return null;
    return (shown[index + 1] ?? shown[index - 1])?.id ?? null;
  }

  /** The control `part` of the row of task `id`, when the row is on the page. */
  control(id: string, part: RowPart): HTMLElement | null {
    const row = [...(this.#root()?.querySelectorAll<HTMLElement>('li[data-key]') ?? [])].find(
      (item) => item.dataset.key === id,
    );
    const holder = row?.querySelector(`[data-part="${part}"]`);
    if (holder instanceof HTMLInputElement || holder instanceof HTMLButtonElement) return holder;
    return holder?.querySelector<HTMLElement>('input, button') ?? null;
  }

  /** Focuses `part` of the row of `id`, bringing the row onto the page first. */
  async focus(id: string | null, part: RowPart): Promise<void> {
    if (id === null) {
      // No row left: the active filter tab keeps the focus in the view.
      if (focusLost()) {
        this.#root()?.parentElement?.querySelector<HTMLElement>('[aria-pressed="true"]')?.focus();
      }
      return;
    }
    this.pinned = id;
    await tick();
    this.control(id, part)?.focus();
  }

  /**
   * After a dialog about task `id` closed: its opener has the focus back, unless a refused
   * change made the row anew meanwhile; then the same control of the task's row gets it.
   */
  async refocus(id: string, part: RowPart): Promise<void> {
    await tick();
    if (focusLost()) await this.focus(id, part);
  }

  /** A change is about to take the row of `id` away: its place, not the task, gets the focus. */
  release(): void {
    this.#kept = null;
  }

  /** Has the focus been on a control of the row of `id` with nothing done to it since? */
  isOn(id: string | null, part: RowPart): boolean {
    return id !== null && document.activeElement === this.control(id, part);
  }

  get lost(): boolean {
    return focusLost();
  }

  /** The list's focusin: remembers the row and keeps it pinned. */
  onfocusin = (event: FocusEvent): void => {
    const row = rowOf(event.target);
    if (row === null) return;
    this.pinned = row.id;
    this.#kept = { ...row, next: this.neighbourOf(row.id) };
  };

  /** After the rows on the page changed to `shown`: a focus that went with its row comes back. */
  restore(shown: readonly TaskView[]): void {
    if (this.#kept === null || !focusLost()) return;
    const { id, part, next } = this.#kept;
    const onScreen = shown.some((task) => task.id === id);
    void this.focus(onScreen ? id : next, part);
  }

  /** The list's keydown: up and down move between rows on the same control, Home and End to the ends. */
  onkeydown = (event: KeyboardEvent): void => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) return;
    const row = rowOf(event.target);
    if (row === null) return;
    const shown = this.#shown();
    const index = shown.findIndex((task) => task.id === row.id);
    const to =
      event.key === 'Home'
        ? 0
        : event.key === 'End'
          ? shown.length - 1
          : index + (event.key === 'ArrowDown' ? 1 : -1);
    const next = shown[to];
    if (next === undefined || to === index) return;
    event.preventDefault();
    void this.focus(next.id, row.part);
  };
}
