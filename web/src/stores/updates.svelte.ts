// The updates store: whether a newer release exists, its download and installation, and the
// restart into it. It lives as long as the page, so a download keeps going, and its progress
// stays known, when the settings view is left.
//
// A found release is held by the backend under a handle (its "rid"); the store keeps at most one,
// releases one it no longer needs, and drops it after an install, successful or not, so that a
// new check starts clean.

import { api } from '../lib/api';
import { backend, type UpdaterEvent } from '../lib/backend';
import { classifyUpdaterError, errorText } from '../lib/errors';
import type { UpdateCheckResult } from '../lib/types';
import { checkFailureText, progressRatio, type UpdateState } from '../lib/update-texts';

import { toasts } from './toasts.svelte';

export const noUpdateReadyText = 'No hay una actualización lista para instalar.';
export const restartingText = 'Brivel se reiniciará para completar la actualización.';

/** A release registered with the backend; released at most once. */
class UpdateHandle {
  #released = false;

  constructor(readonly rid: number) {}

  release(): void {
    if (this.#released) return;
    this.#released = true;
    backend()
      .releaseResource(this.rid)
      .catch((error: unknown) => {
        // The backend drops it with the page anyway; nothing the user could do.
        console.error(error);
      });
  }
}

/** The failure of an install: an error value as it is, anything else classified by its text. */
function installFailureText(failure: unknown): string {
  const isErrorValue =
    typeof failure === 'object' &&
    failure !== null &&
    typeof (failure as { code?: unknown }).code === 'string';
  return errorText(isErrorValue ? failure : classifyUpdaterError(failure));
}

const unsupportedUpdater = {
  code: 'unsupported',
  message: 'the updater is not available in this build',
};

export class UpdatesStore {
  state = $state<UpdateState>('idle');
  version = $state<string | null>(null);
  date = $state<string | null>(null);
  notes = $state<string | null>(null);
  message = $state<string | null>(null);
  downloaded = $state(0);
  total = $state<number | null>(null);
  progressRatio = $derived(progressRatio(this.downloaded, this.total));

  #handle: UpdateHandle | null = null;
  #subscribed: Promise<void> | null = null;

  /** The rid of the release held, if any. */
  get rid(): number | null {
    return this.#handle?.rid ?? null;
  }

  /** Subscribes to "update-check" once for the life of the page; later calls do nothing. */
  init(): Promise<void> {
    this.#subscribed ??= backend()
      .listen('update-check', (payload) => {
        this.#onEvent(payload);
      })
      .then(
        () => undefined,
        (error: unknown) => {
          // Without the event only the automatic check goes unnoticed; "Buscar" still works.
          console.error(error);
        },
      );
    return this.#subscribed;
  }

  async check(): Promise<void> {
    this.state = 'checking';
    this.message = null;
    let result: UpdateCheckResult;
    try {
      result = await api.checkUpdates();
    } catch (error: unknown) {
      this.#fail(errorText(error));
      return;
    }
    if (this.#downloading()) {
      // An install started meanwhile (an event offered the release); it decides what is shown.
      this.#releaseUnused(result);
      return;
    }
    this.#takeResult(result);
  }

  async install(): Promise<void> {
    const handle = this.#handle;
    if (handle === null) {
      this.#fail(noUpdateReadyText);
      return;
    }
    this.state = 'downloading';
    this.downloaded = 0;
    this.total = null;
    this.message = null;
    try {
      const shell = backend();
      if (shell.downloadAndInstall === undefined) throw unsupportedUpdater;
      await shell.downloadAndInstall(handle.rid, (event) => {
        this.#onProgress(event);
      });
      await shell.restart();
    } catch (failure: unknown) {
      this.#dropHandle(handle);
      this.#fail(installFailureText(failure));
      return;
    }
    toasts.success(restartingText);
    this.#dropHandle(handle);
    this.#clearRelease();
    this.state = 'upToDate';
  }

  #onProgress(event: UpdaterEvent): void {
    switch (event.event) {
      case 'Started': {
        const length = event.data.contentLength;
        this.total = typeof length === 'number' ? length : null;
        break;
      }
      case 'Progress':
        this.downloaded += event.data.chunkLength;
        break;
      case 'Finished':
        break;
    }
  }

  #onEvent(result: UpdateCheckResult): void {
    if (this.#downloading()) {
      // The running install decides what comes next; a second release handle is not kept.
      this.#releaseUnused(result);
      return;
    }
    switch (result.status) {
      case 'available':
        if (!hasRelease(result)) return;
        this.#takeResult(result);
        toasts.info(`Actualización disponible: v${result.version}`);
        return;
      case 'error':
        this.#fail(checkFailureText(result.message, navigator.onLine));
        return;
      default:
        this.#takeResult(result);
    }
  }

  /** A check's result, from `check` or the event. */
  #takeResult(result: UpdateCheckResult): void {
    switch (result.status) {
      case 'available':
        if (!hasRelease(result)) {
          this.#fail(checkFailureText(result.message, navigator.onLine));
          return;
        }
        if (this.#handle?.rid !== result.rid) {
          this.#handle?.release();
          this.#handle = new UpdateHandle(result.rid);
        }
        this.version = result.version;
        this.date = result.date;
        this.notes = result.notes;
        this.state = 'available';
        return;
      case 'error':
        this.#fail(checkFailureText(result.message, navigator.onLine));
        return;
      default:
        this.#handle?.release();
        this.#handle = null;
        this.#clearRelease();
        this.state = 'upToDate';
    }
  }

  /** Releases the handle of a result that is not taken, unless it is the one held. */
  #releaseUnused(result: UpdateCheckResult): void {
    if (typeof result.rid === 'number' && result.rid !== this.#handle?.rid) {
      new UpdateHandle(result.rid).release();
    }
  }

  // A method rather than a comparison in place: the state changes across awaits.
  #downloading(): boolean {
    return this.state === 'downloading';
  }

  #dropHandle(handle: UpdateHandle): void {
    handle.release();
    if (this.#handle === handle) this.#handle = null;
  }

  #clearRelease(): void {
    this.version = null;
    this.date = null;
    this.notes = null;
  }

  #fail(message: string): void {
    this.message = message;
    this.state = 'error';
  }
}

function hasRelease(
  result: UpdateCheckResult,
): result is UpdateCheckResult & { rid: number; version: string } {
  return typeof result.rid === 'number' && typeof result.version === 'string';
}

export const updates = new UpdatesStore();
