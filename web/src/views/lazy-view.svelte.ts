// Views that starting the page does not need, in chunks of their own: each is fetched the first
// time it is shown and kept for the life of the page, so that the main script stays small.

import type { Component } from 'svelte';

export class LazyView {
  /** The view's component, once fetched. */
  component: Component | null = $state(null);
  /** Whether the last fetch failed (cleared by the next one that succeeds). */
  failed = $state(false);

  readonly #fetch: () => Promise<{ default: Component }>;
  #loading: Promise<void> | null = null;

  constructor(fetch: () => Promise<{ default: Component }>) {
    this.#fetch = fetch;
  }

  /** Fetches the view once; a failed fetch is forgotten, so that the next call asks again. */
  load(): Promise<void> {
    this.#loading ??= this.#fetch().then(
      (module) => {
        this.component = module.default;
        this.failed = false;
      },
      () => {
        this.#loading = null;
        this.failed = true;
      },
    );
    return this.#loading;
  }
}
