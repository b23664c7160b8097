// The store of one backend resource: the last result, whether a load runs, the display text of
// the last failure, and optimistic changes that roll back when the backend refuses them.
//
// At most one load per store is in flight. A load asked for while one runs, or an invalidation
// while one runs, sets the load-again flag; however often it was set, exactly one more load
// follows the one in flight.

import { errorText } from '../lib/errors';

import { toasts } from './toasts.svelte';

export interface Mutation<T, R> {
  /** Applied in place to the data at once; a failure here is ignored. */
  optimistic?: (data: T) => void;
  remote: () => Promise<R>;
  /** Shown as a success toast when the backend accepted the change. */
  successMessage?: string;
}

/** A plain deep copy of reactive data, without its proxies. */
function deepCopy<V>(value: V): V {
  const copy: unknown = $state.snapshot(value);
  return copy as V;
}

function notify<T>(listener: (data: T) => void, data: T): void {
  try {
    listener(data);
  } catch (error: unknown) {
    // A failing listener is a bug of its own; it must not turn a good load into a failed one.
    console.error(error);
  }
}

export class Resource<T> {
  data = $state<T | null>(null);
  loading = $state(false);
  error = $state<string | null>(null);

  #fetch: () => Promise<T>;
  #inFlight: Promise<void> | null = null;
  #loadAgain = false;
  // Bookkeeping only: nothing renders these, so they need no reactivity.
  // eslint-disable-next-line svelte/prefer-svelte-reactivity
  #received = new Set<(data: T) => void>();

  constructor(fetch: () => Promise<T>) {
    this.#fetch = fetch;
  }

  /** Resolves when the data is as fresh as this call asked for; never rejects. */
  load(): Promise<void> {
    if (this.#inFlight !== null) {
      this.#loadAgain = true;
      return this.#inFlight;
    }
    this.#inFlight = this.#run();
    return this.#inFlight;
  }

  /**
   * Marks the data stale. A store that never loaded stays unloaded until a view asks for it, so
   * only a store with data, or one whose load runs (a view asked for it, and that load may read
   * what was there before the change), loads again.
   */
  invalidate(): Promise<void> {
    if (this.#inFlight !== null) {
      this.#loadAgain = true;
      return this.#inFlight;
    }
    return this.data !== null ? this.load() : Promise.resolve();
  }

  setErrorPayload(error: unknown): void {
    this.error = errorText(error);
  }

  /**
   * Applies `optimistic` to the data, then runs `remote`. On success the result comes back and
   * the data is left for the backend's "data-changed" event to refresh. On failure the data is
   * put back at once as it was when this change began (the screen never stays on a refused
   * change), and then loaded again: a reload or another change may have brought newer data in
   * meanwhile, which that copy would otherwise hide. The error is set and shown, and the result
   * is null.
   */
  async mutate<R>({ optimistic, remote, successMessage }: Mutation<T, R>): Promise<R | null> {
    // Nothing was changed locally while there was no data, so nothing is put back then: a load
    // that finished meanwhile keeps its result.
    const before = this.data === null ? null : { copy: deepCopy(this.data) };
    if (this.data !== null && optimistic !== undefined) {
      try {
        optimistic(this.data);
      } catch {
        // The backend stays the authority: a local change that cannot be applied is skipped.
      }
    }
    try {
      const result = await remote();
      if (successMessage !== undefined) toasts.success(successMessage);
      return result;
    } catch (error: unknown) {
      if (before !== null) this.data = before.copy;
      void this.invalidate();
      // After the reload has started, which clears the error of the previous load.
      this.setErrorPayload(error);
      toasts.error(errorText(error));
      return null;
    }
  }

  /** Calls `listener` with every record a load receives from now on; returns the undo. */
  onReceived(listener: (data: T) => void): () => void {
    this.#received.add(listener);
    return () => this.#received.delete(listener);
  }

  #takeLoadAgain(): boolean {
    const again = this.#loadAgain;
    this.#loadAgain = false;
    return again;
  }

  async #run(): Promise<void> {
    this.loading = true;
    try {
      do {
        this.error = null;
        try {
          const result = await this.#fetch();
          this.data = result;
          for (const listener of [...this.#received]) notify(listener, result);
        } catch (error: unknown) {
          this.setErrorPayload(error);
        }
      } while (this.#takeLoadAgain());
    } finally {
      this.loading = false;
      this.#inFlight = null;
    }
  }
}
