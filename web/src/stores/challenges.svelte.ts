// The challenges store: every challenge, active and archived (the views separate them), and the
// changes made from the challenges screens, each with its toast.

import { api } from '../lib/api';
import { timestampNow } from '../lib/timestamp';
import type {
  Challenge,
  Checkin,
  CheckinStatus,
  NewChallengeDto,
  UpdateChallengeDto,
} from '../lib/types';

import { Resource } from './resource.svelte';

export class ChallengesStore extends Resource<Challenge[]> {
  constructor() {
    super(() => api.listChallenges('all'));
  }

  /** Creates a challenge; the stored one joins the list (unless a reload brought it already). */
  async create(input: NewChallengeDto): Promise<Challenge | null> {
    const created = await this.mutate({
      remote: () => api.createChallenge(input),
      successMessage: 'Reto creado.',
    });
    if (created !== null && this.data !== null) {
      if (!this.data.some((entry) => entry.id === created.id)) this.data.push(created);
    }
    return created;
  }

  /** Applies the patch at once (every key present, nulls included) and sends it. */
  update(id: string, patch: UpdateChallengeDto): Promise<Challenge | null> {
    return this.mutate({
      optimistic: (list) => {
        const entry = list.find((candidate) => candidate.id === id);
        if (entry === undefined) return;
        for (const [key, value] of Object.entries(patch) as [keyof UpdateChallengeDto, unknown][]) {
          if (value !== undefined) Object.assign(entry, { [key]: value });
        }
        entry.updatedAt = timestampNow();
      },
      remote: () => api.updateChallenge(id, patch),
      successMessage: 'Reto actualizado.',
    });
  }

  archive(id: string, archived: boolean): Promise<Challenge | null> {
    return this.mutate({
      optimistic: (list) => {
        const entry = list.find((candidate) => candidate.id === id);
        if (entry !== undefined) entry.archivedAt = archived ? timestampNow() : null;
      },
      remote: () => api.setChallengeArchived(id, archived),
      successMessage: archived ? 'Reto archivado.' : 'Reto restaurado.',
    });
  }

  markPeriod(
    challengeId: string,
    periodIndex: number,
    status: CheckinStatus,
  ): Promise<Checkin | null> {
    return this.mutate({
      remote: () => api.setPeriodStatus({ challengeId, periodIndex, status }),
      successMessage: status === 'skipped' ? 'Periodo omitido.' : 'Periodo marcado.',
    });
  }

  async unmarkPeriod(challengeId: string, periodIndex: number): Promise<boolean> {
    const done = await this.mutate({
      remote: async () => {
        await api.clearPeriodStatus({ challengeId, periodIndex });
        return true;
      },
      successMessage: 'Marca retirada.',
    });
    return done === true;
  }

  /** Takes the challenge off the list at once and deletes it; it comes back if that fails. */
  async remove(id: string): Promise<boolean> {
    const done = await this.mutate({
      optimistic: (list) => {
        const at = list.findIndex((entry) => entry.id === id);
        if (at !== -1) list.splice(at, 1);
      },
      remote: async () => {
        await api.deleteChallenge(id);
        return true;
      },
      successMessage: 'Reto eliminado.',
    });
    return done === true;
  }
}

export const challenges = new ChallengesStore();
