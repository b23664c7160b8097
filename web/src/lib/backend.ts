// The one way to the backend. Views and stores reach it only through `backend()` (via api.ts and
// the stores); the desktop implementation talks to the bridge the window injects, tests install
// a fake with `setBackend`.

import type { BackendEventName, BackendEvents } from './types';

export type Unlisten = () => void;

/** Progress reports of an update download, in the order they arrive. */
export type UpdaterEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export interface Backend {
  /** Runs a command. Rejects with the AppError object, or a plain string from the shell. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a backend event; the promise gives the function that undoes it. */
  listen<E extends BackendEventName>(
    event: E,
    handler: (payload: BackendEvents[E]) => void,
  ): Promise<Unlisten>;
  /** The native save dialog; null when cancelled. */
  saveDialog(defaultName: string): Promise<string | null>;
  /** The native open dialog for one file; null when cancelled. */
  openDialog(): Promise<string | null>;
  /** Restarts the application; settles only when the restart failed. */
  restart(): Promise<void>;
  /** Releases a handle of the shell's resource table (a found update). */
  releaseResource(rid: number): Promise<boolean>;
  /**
   * Downloads and installs the update registered under `rid`, reporting progress. Optional: a
   * shell without an updater leaves it out or rejects.
   */
  downloadAndInstall?(rid: number, onEvent: (event: UpdaterEvent) => void): Promise<void>;
}

/** What the desktop window defines as `window.__BRIVEL__`. */
export interface DesktopBridge {
  invoke(name: string, args: unknown): Promise<unknown>;
  listen(name: string, handler: (payload: unknown) => void): Unlisten;
  dialog: {
    save(options: { defaultName: string }): Promise<unknown>;
    open(): Promise<unknown>;
  };
  process: { restart(): Promise<unknown> };
  resources: { close(rid: number): Promise<boolean> };
  updater?: {
    downloadAndInstall(rid: number, onEvent: (event: UpdaterEvent) => void): Promise<unknown>;
  };
}

declare global {
  interface Window {
    __BRIVEL__?: DesktopBridge;
  }
}

/** Rejection of every call when the page runs outside the desktop window. */
const missingBridge = { code: 'unsupported', message: 'the desktop bridge is not available' };
const missingUpdater = {
  code: 'unsupported',
  message: 'the updater is not available in this build',
};

/** Whatever a synchronous call throws becomes a rejection, so callers handle one failure path. */
function settle<T>(call: () => Promise<T> | T): Promise<T> {
  try {
    return Promise.resolve(call());
  } catch (error: unknown) {
    return Promise.reject(error);
  }
}

/** A dialog's answer: one path, or null for a cancelled dialog or any other answer. */
function asPath(answer: unknown): string | null {
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

export function desktopBackend(bridge: () => DesktopBridge | undefined): Backend {
  const need = (): DesktopBridge => {
    const found = bridge();
    if (found === undefined) throw missingBridge;
    return found;
  };
  return {
    invoke: (command, args) => settle(() => need().invoke(command, args)),
    listen<E extends BackendEventName>(event: E, handler: (payload: BackendEvents[E]) => void) {
      return settle(() =>
        need().listen(event, (payload) => {
          handler(payload as BackendEvents[E]);
        }),
      );
    },
    saveDialog: (defaultName) =>
      settle(async () => asPath(await need().dialog.save({ defaultName }))),
    openDialog: () => settle(async () => asPath(await need().dialog.open())),
    restart: () =>
      settle(async () => {
        await need().process.restart();
      }),
    releaseResource: (rid) => settle(() => need().resources.close(rid)),
    downloadAndInstall: (rid, onEvent) =>
      settle(async () => {
        const updater = need().updater;
        if (updater === undefined) throw missingUpdater;
        await updater.downloadAndInstall(rid, onEvent);
      }),
  };
}

let current: Backend = desktopBackend(() =>
  typeof window === 'undefined' ? undefined : window.__BRIVEL__,
);

export function backend(): Backend {
  return current;
}

/** Replaces the backend (tests); returns the previous one. */
export function setBackend(next: Backend): Backend {
  const previous = current;
  current = next;
  return previous;
}
