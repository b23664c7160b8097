// The today store: the today snapshot that the home view shows.

import { api } from '../lib/api';
import type { TodaySnapshot } from '../lib/types';

import { Resource } from './resource.svelte';

export class TodayStore extends Resource<TodaySnapshot> {
  constructor() {
    super(() => api.todaySnapshot());
  }
}

export const today = new TodayStore();
