// The today store: the today snapshot that the home view shows, and the tick that marks or
// unmarks a challenge's current period from it.

import { api } from '../lib/api';
import type { TodaySnapshot } from '../lib/types';

import { Resource } from './resource.svelte';

export class TodayStore extends Resource<TodaySnapshot> {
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
   * streaks come from the backend), on failure everything goes back as it was. Resolves with
   * whether the change was sent and accepted.
   */
  async toggleChallenge(id: string): Promise<boolean> {
    const row = this.data?.challenges.find((entry) => entry.id === id);
    if (row === undefined) return false;
    const marking = !row.isDone;
    const target = { challengeId: id, periodIndex: row.periodIndex };
    const accepted = await this.mutate({
      optimistic: (snapshot) => {
        const entry = snapshot.challenges.find((candidate) => candidate.id === id);
        if (entry === undefined) return;
        entry.isDone = marking;
        entry.status = marking ? 'done' : 'pending';
        entry.canMark = !marking;
        const done = snapshot.challenges.filter((candidate) => candidate.isDone).length;
        snapshot.summary.done = done;
        snapshot.alerts.pendingTodayCount = snapshot.challenges.length - done;
      },
      remote: async () => {
        if (marking) await api.setPeriodStatus({ ...target, status: 'done' });
        else await api.clearPeriodStatus(target);
        return true;
      },
      successMessage: marking ? 'Reto completado.' : 'Reto desmarcado.',
    });
    if (accepted === null) return false;
    await this.load();
    return true;
  }
}

export const today = new TodayStore();
