// The pauses store: every pause, of one challenge or of all of them, ordered as the backend lists
// them (by start date, then id), and the changes made to them, each with its toast.

import { api } from '../lib/api';
import { resumeStep } from '../lib/pauses';
import type { DateKey, NewPauseDto, Pause } from '../lib/types';

import { Resource } from './resource.svelte';

export class PausesStore extends Resource<Pause[]> {
  constructor() {
    super(() => api.listPauses());
  }

  /** Deletes the pause; it leaves the list at once and comes back if that fails. */
  async remove(id: string): Promise<boolean> {
    const done = await this.mutate({
      optimistic: (list) => {
        const at = list.findIndex((pause) => pause.id === id);
        if (at !== -1) list.splice(at, 1);
      },
      remote: async () => {
        await api.deletePause(id);
        return true;
      },
      successMessage: 'Pausa eliminada.',
    });
    return done === true;
  }

  /**
   * Ends each pause today: one that began before today ends yesterday, one that begins today or
   * later is deleted. Resolves with whether every change was accepted.
   */
  async resume(pauses: readonly Pause[], today: DateKey): Promise<boolean> {
    const done = await this.mutate({
      optimistic: (list) => {
        for (const pause of pauses) {
          const at = list.findIndex((entry) => entry.id === pause.id);
          if (at === -1) continue;
          const step = resumeStep(pause, today);
          if (step.kind === 'delete') list.splice(at, 1);
          else list[at] = { ...pause, endDate: step.endDate };
        }
      },
      remote: async () => {
        for (const pause of pauses) {
          const step = resumeStep(pause, today);
          if (step.kind === 'delete') await api.deletePause(pause.id);
          else await api.updatePause(pause.id, { endDate: step.endDate });
        }
        return true;
      },
      successMessage: 'Reanudado.',
    });
    return done === true;
  }

  /** Sends a new pause; the form shows a refusal itself, so this one rejects with it. */
  async create(input: NewPauseDto): Promise<Pause> {
    const created = await api.createPause(input);
    if (this.data !== null && !this.data.some((pause) => pause.id === created.id)) {
      this.data = [...this.data, created].sort(
        (a, b) => a.startDate.localeCompare(b.startDate) || a.id.localeCompare(b.id),
      );
    }
    return created;
  }
}

export const pauses = new PausesStore();
