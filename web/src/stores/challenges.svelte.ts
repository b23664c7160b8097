// The challenges store: every challenge, active and archived (the views separate them).

import { api } from '../lib/api';
import type { Challenge } from '../lib/types';

import { Resource } from './resource.svelte';

export class ChallengesStore extends Resource<Challenge[]> {
  constructor() {
    super(() => api.listChallenges('all'));
  }
}

export const challenges = new ChallengesStore();
