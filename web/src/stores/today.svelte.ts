// The today store: the today snapshot that the home view shows, and the tick that marks or
// unmarks a challenge's current period from it.

import { api } from '../lib/api';
import { errorText } from '../lib/errors';
import type { TodaySnapshot } from '../lib/types';

import { Resource } from './resource.svelte';
import { toasts } from './toasts.svelte';

export class TodayStore extends Resource<TodaySnapshot> {
  /**
   * The snapshot is kept raw, not deeply reactive: it can hold thousands of open tasks, and a
   * deep proxy would make every pass over them costly. It is never changed in place; a change
   * replaces the snapshot with a copy that shares every part it leaves alone.
   */
  override data = $state.raw<TodaySnapshot | null>(null);

  constructor() {
    super(() => api.todaySnapshot());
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
            status: marking ? ('done' as const) : ('pending' as const),
            canMark: !marking,
          }
        : entry,
    );
    const done = challenges.filter((entry) => entry.isDone).length;
    this.data = {
      ...before,
      challenges,
      summary: { ...before.summary, done },
      alerts: { ...before.alerts, pendingTodayCount: challenges.length - done },
    };

    try {
      if (marking) await api.setPeriodStatus({ ...target, status: 'done' });
      else await api.clearPeriodStatus(target);
    } catch (error: unknown) {
      // The parts this tick changed go back as they were when it began; whatever else arrived
      // meanwhile stays, and the reload below brings the backend's state.
      const { challenges: rows, summary, alerts } = before;
      this.data = { ...this.data, challenges: rows, summary, alerts };
      void this.invalidate();
      // After the reload has started, which clears the error of the previous load.
      this.setErrorPayload(error);
      toasts.error(errorText(error));
      return false;
    }
    toasts.success(marking ? 'Reto completado.' : 'Reto desmarcado.');
    await this.load();
    return true;
  }
}

export const today = new TodayStore();
