// A Backend for tests: records every command, answers with the handlers a test gives, and lets
// the test emit backend events and decide how subscriptions go.

import type { Backend, Unlisten, UpdaterEvent } from '../../src/lib/backend';
import type { BackendEventName, BackendEvents } from '../../src/lib/types';

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}

export class FakeBackend implements Backend {
  readonly calls: Call[] = [];
  readonly handlers = new Map<string, Handler>();
  readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  /** Events whose subscription fails. */
  readonly failingListens = new Set<string>();
  /** When set, subscriptions wait for it before they are made. */
  listenGate: Promise<void> | null = null;
  readonly released: number[] = [];
  restarts = 0;

  respond(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  callsOf(command: string): Call[] {
    return this.calls.filter((call) => call.command === command);
  }

  invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ command, args });
    const handler = this.handlers.get(command);
    if (handler === undefined) return Promise.reject(`unknown command: ${command}`);
    return Promise.resolve().then(() => handler(args));
  }

  async listen<E extends BackendEventName>(
    event: E,
    handler: (payload: BackendEvents[E]) => void,
  ): Promise<Unlisten> {
    if (this.listenGate !== null) await this.listenGate;
    if (this.failingListens.has(event)) throw new Error(`cannot listen to ${event}`);
    const entry = (payload: unknown) => {
      handler(payload as BackendEvents[E]);
    };
    let set = this.listeners.get(event);
    if (set === undefined) {
      set = new Set();
      this.listeners.set(event, set);
    }
    set.add(entry);
    return () => {
      this.listeners.get(event)?.delete(entry);
    };
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  emit<E extends BackendEventName>(event: E, payload: BackendEvents[E]): void {
    for (const listener of [...(this.listeners.get(event) ?? [])]) listener(payload);
  }

  saveDialog(): Promise<string | null> {
    return Promise.resolve(null);
  }

  openDialog(): Promise<string | null> {
    return Promise.resolve(null);
  }

  restart(): Promise<void> {
    this.restarts += 1;
    return Promise.resolve();
  }

  releaseResource(rid: number): Promise<boolean> {
    this.released.push(rid);
    return Promise.resolve(true);
  }

  downloadAndInstall(_rid: number, onEvent: (event: UpdaterEvent) => void): Promise<void> {
    onEvent({ event: 'Finished' });
    return Promise.resolve();
  }
}
