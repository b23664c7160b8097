// The settings store: the settings record; every record it receives also sets the theme. Its
// changes are optimistic and roll back when the backend refuses them; the backup functions go
// through it too, without touching the record.

import { api } from '../lib/api';
import type {
  ExportSummary,
  ImportSummary,
  Settings,
  SettingsPatchDto,
  ThemeChoice,
} from '../lib/types';

import { Resource } from './resource.svelte';

export class SettingsStore extends Resource<Settings> {
  constructor() {
    super(() => api.getSettings());
  }

  /** Sends one change; the record after it, or null when it was refused (and rolled back). */
  update(patch: SettingsPatchDto): Promise<Settings | null> {
    return this.mutate({
      optimistic: (data) => {
        Object.assign(data, patch);
      },
      remote: () => api.updateSettings(patch),
      successMessage: 'Ajustes guardados.',
    });
  }

  changeTheme(theme: ThemeChoice): Promise<Settings | null> {
    return this.mutate({
      optimistic: (data) => {
        data.theme = theme;
      },
      remote: () => api.setTheme(theme),
      successMessage: 'Tema actualizado.',
    });
  }

  /** Writes a backup file at `path`; null when it failed (an error toast says why). */
  createBackup(path: string): Promise<ExportSummary | null> {
    return this.mutate({ remote: () => api.exportBackup(path) });
  }

  /** Replaces all data with the backup at `path`; null when it failed. */
  restoreBackup(path: string): Promise<ImportSummary | null> {
    return this.mutate({ remote: () => api.importBackup(path) });
  }
}

export const settings = new SettingsStore();
