// The today store: the today snapshot that the home view shows, and the tick that marks or
// unmarks a challenge's current period from it.

import { api } from '../lib/api';
import { errorText } from '../lib/errors';
import { afterFrameShown } from '../lib/next-frames';
import type { TodaySnapshot } from '../lib/types';

import { Resource } from './resource.svelte';
import { toasts } from './toasts.svelte';

/** Milliseconds the "data-changed" of a tick is waited for after the tick was sent. */
const tickEventWait = 5000;

export class TodayStore extends Resource<TodaySnapshot> {
  /**
   * The snapshot is kept raw, not deeply reactive: it can hold thousands of open tasks, and a
   * deep proxy would make every pass over them costly. It is never changed in place; a change
   * replaces the snapshot with a copy that shares every part it leaves alone.
   */
  override data = $state.raw<TodaySnapshot | null>(null);

  // The backend runs the page's commands one after another in the order they were sent, so a
  // snapshot asked for after a change was sent already shows it. The store numbers what it sends
  // (`sent`) and remembers the number of the latest snapshot request (`fetched`).
  #order: { sent: number; fetched: number; followPending: boolean };
  /** Until when a snapshot request waits: the frame that shows a tick's change. */
  #hold: { until: Promise<void> | null };
  /** The load in flight (with the one that follows it, when one was asked for), or null. */
  #running: Promise<void> | null = null;
  /**
   * The ticks whose "data-changed" has not come yet: the number of the tick's change and until
   * when its event is waited for (an event that never comes must not swallow a later one).
   */
  #awaitedEvents: { mark: number; until: number }[] = [];

  constructor() {
    const order = { sent: 0, fetched: 0, followPending: false };
    const hold = { until: null as Promise<void> | null };
    super(async () => {
      order.sent += 1;
      order.fetched = order.sent;
      // Asked for while the one before was in flight: this is that follow-up.
      order.followPending = false;
      // The snapshot keeps the program's main thread busy for a while: it is asked for once the
      // frame of a tick's change is on the screen, not in the way of it.
      if (hold.until !== null) await hold.until;
      return api.todaySnapshot();
    });
    this.#order = order;
    this.#hold = hold;
  }

  /**
   * One load in flight at a time; asked for meanwhile, exactly one more follows it (see
   * Resource). This store also keeps track of the load in flight, so that a tick can wait for
   * it instead of asking for one more.
   */
  override load(): Promise<void> {
    const promise = super.load();
    if (promise === this.#running) {
      this.#order.followPending = true;
    } else {
      this.#running = promise;
      this.#order.followPending = false;
      void promise.finally(() => {
        if (this.#running === promise) this.#running = null;
      });
    }
    return promise;
  }

  override invalidate(): Promise<void> {
    // The event a tick causes, when the tick's own reload was asked for already (its reply came
    // first): that reload shows the change, so the event asks for nothing more.
    const now = Date.now();
    this.#awaitedEvents = this.#awaitedEvents.filter((awaited) => awaited.until > now);
    const awaited = this.#awaitedEvents.shift();
    if (awaited !== undefined && this.#order.fetched > awaited.mark) {
      return this.#running ?? Promise.resolve();
    }
    // While a load runs, the base class has one more follow it.
    if (this.#running !== null) this.#order.followPending = true;
    return super.invalidate();
  }

  /**
   * Resolves once a snapshot asked for after request number `mark` arrived: the load in flight
   * when its request went out later (the backend's "data-changed" event after a tick usually
   * starts it) or when one more follows it anyway; otherwise a new load, and then the tick's
   * event, when it comes, loads nothing more (see `invalidate`). A tick thus costs one reload of
   * the snapshot, whichever of the reply and the event comes first.
   */
  #loadSince(mark: number): Promise<void> {
    const running = this.#running;
    if (running !== null && (this.#order.fetched > mark || this.#order.followPending)) {
      return running;
    }
    return this.load();
  }

  get date() {
    return this.data?.date ?? null;
  }

  get challenges() {
    return this.data?.challenges ?? [];
  }

  get tasks() {
    return this.data?.tasks ?? [];
  }

  get summary() {
    return this.data?.summary ?? null;
  }

  get alerts() {
    return this.data?.alerts ?? null;
  }

  /**
   * Marks the challenge's current period done, or unmarks it when it is done. The row, the day's
   * count and the pending alert change at once; on success the snapshot is loaded again (the
   * streaks come from the backend), on failure they go back as they were, the error is shown and
   * the snapshot is loaded again. Resolves with whether the change was sent and accepted.
   */
  async toggleChallenge(id: string): Promise<boolean> {
    const before = this.data;
    const row = before?.challenges.find((entry) => entry.id === id);
    if (before === null || row === undefined) return false;
    const marking = !row.isDone;
    const target = { challengeId: id, periodIndex: row.periodIndex };

    const challenges = before.challenges.map((entry) =>
      entry.id === id
        ? {
            ...entry,
            isDone: marking,
            // Unmarked, a paused day is paused again.
            status: marking
              ? ('done' as const)
              : entry.pause !== undefined
                ? ('paused' as const)
                : ('pending' as const),
            canMark: !marking,
          }
        : entry,
    );
    // A skipped or paused day that is not done is excused: out of the day's count and alerts.
    const counted = challenges.filter(
      (entry) => entry.isDone || (entry.status !== 'skipped' && entry.status !== 'paused'),
    );
    const done = counted.filter((entry) => entry.isDone).length;
    this.data = {
      ...before,
      challenges,
      summary: { ...before.summary, done, total: counted.length },
      alerts: { ...before.alerts, pendingTodayCount: counted.length - done },
    };

    const shown = afterFrameShown();
    this.#hold.until = shown;
    void shown.then(() => {
      if (this.#hold.until === shown) this.#hold.until = null;
    });
    this.#order.sent += 1;
    const sent = this.#order.sent;
    const awaited = { mark: sent, until: Date.now() + tickEventWait };
    this.#awaitedEvents.push(awaited);
    try {
      if (marking) await api.setPeriodStatus({ ...target, status: 'done' });
      else await api.clearPeriodStatus(target);
    } catch (error: unknown) {
      // The parts this tick changed go back as they were when it began; whatever else arrived
      // meanwhile stays, and the reload below brings the backend's state.
      const { challenges: rows, summary, alerts } = before;
      this.data = { ...this.data, challenges: rows, summary, alerts };
      // Nothing of the tick stays on the screen to wait for, and a refused change sends no event.
      if (this.#hold.until === shown) this.#hold.until = null;
      this.#awaitedEvents = this.#awaitedEvents.filter((entry) => entry !== awaited);
      void this.invalidate();
      // After the reload has started, which clears the error of the previous load.
      this.setErrorPayload(error);
      toasts.error(errorText(error));
      return false;
    }
    toasts.success(marking ? 'Reto completado.' : 'Reto desmarcado.');
    await this.#loadSince(sent);
    return true;
  }
}

export const today = new TodayStore();
