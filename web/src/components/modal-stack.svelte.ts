// The modal dialogs open now, the topmost last. A modal dialog leaves everything outside it
// under its backdrop, out of reach of the pointer and dimmed; the toast area is therefore shown
// inside the topmost dialog while one is open, and in the frame otherwise.

import { untrack } from 'svelte';

export class ModalStack {
  #open = $state<symbol[]>([]);

  /** The topmost open dialog, or null when none is open. */
  get top(): symbol | null {
    return this.#open.at(-1) ?? null;
  }

  /** A dialog was opened; returns its undo, for when it closes. Reads nothing reactively. */
  push(dialog: symbol): () => void {
    untrack(() => {
      this.#open = [...this.#open, dialog];
    });
    return () => {
      untrack(() => {
        this.#open = this.#open.filter((open) => open !== dialog);
      });
    };
  }
}

export const modalStack = new ModalStack();
