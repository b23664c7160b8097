// The settings store: the settings record; every record it receives also sets the theme.

import { api } from '../lib/api';
import type { Settings } from '../lib/types';

import { Resource } from './resource.svelte';

export class SettingsStore extends Resource<Settings> {
  constructor() {
    super(() => api.getSettings());
  }
}

export const settings = new SettingsStore();
