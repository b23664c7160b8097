import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { setBackend, type Backend } from '../src/lib/backend';
import type { Settings } from '../src/lib/types';
import { SettingsStore } from '../src/stores/settings.svelte';
import { toasts } from '../src/stores/toasts.svelte';

import { deferred, FakeBackend } from './support/fake-backend';

const record: Settings = {
  theme: 'system',
  notificationsEnabled: false,
  reminderTime: '08:00',
  lastNotifiedOn: null,
  lastRolloverOn: '2026-12-13',
  schemaHint: 1,
  updatesAutoCheck: true,
  lastUpdateCheckOn: null,
};

let fake: FakeBackend;
let previous: Backend;

beforeEach(() => {
  fake = new FakeBackend().respond('get_settings', () => ({ ...record }));
  previous = setBackend(fake);
  toasts.reset();
});

afterEach(() => {
  setBackend(previous);
  toasts.reset();
});

async function loaded() {
  const store = new SettingsStore();
  await store.load();
  return store;
}

const shown = () => toasts.items.map((toast) => [toast.severity, toast.message]);
const refusal = { code: 'validation', message: 'La hora debe tener el formato HH:MM.' };

describe('settings store: changes', () => {
  it.each([
    [
      'update',
      (store: SettingsStore) => store.update({ reminderTime: '09:30' }),
      'update_settings',
      { patch: { reminderTime: '09:30' } },
      { reminderTime: '09:30' },
      'Ajustes guardados.',
    ],
    [
      'changeTheme',
      (store: SettingsStore) => store.changeTheme('dark'),
      'set_theme',
      { theme: 'dark' },
      { theme: 'dark' },
      'Tema actualizado.',
    ],
  ] as const)(
    '%s applies at once and answers the record',
    async (_name, change, command, args, fields, toast) => {
      const store = await loaded();
      const answer = deferred<Settings>();
      fake.respond(command, () => answer.promise);
      const running = change(store);
      expect(store.data).toEqual({ ...record, ...fields });
      answer.resolve({ ...record, ...fields });
      expect(await running).toEqual({ ...record, ...fields });
      expect(fake.callsOf(command).map((call) => call.args)).toEqual([args]);
      expect(shown()).toEqual([['success', toast]]);
    },
  );

  it.each([
    [
      'update',
      (store: SettingsStore) => store.update({ notificationsEnabled: true }),
      'update_settings',
    ],
    ['changeTheme', (store: SettingsStore) => store.changeTheme('light'), 'set_theme'],
  ] as const)('%s rolls back and answers null when refused', async (_name, change, command) => {
    const store = await loaded();
    fake.respond(command, () => Promise.reject(refusal));
    expect(await change(store)).toBeNull();
    expect(store.data).toEqual(record);
    expect(shown()).toEqual([['error', 'La hora debe tener el formato HH:MM.']]);
  });
});

describe('settings store: backups', () => {
  it.each([
    [
      'createBackup',
      (store: SettingsStore) => store.createBackup('/tmp/b.json'),
      'export_backup',
      { path: '/tmp/b.json', bytes: 120, challenges: 1, checkins: 2, tasks: 3 },
    ],
    [
      'restoreBackup',
      (store: SettingsStore) => store.restoreBackup('/tmp/b.json'),
      'import_backup',
      { challenges: 1, checkins: 2, tasks: 3 },
    ],
  ] as const)(
    '%s sends the path and answers the summary, no toast',
    async (_name, run, command, summary) => {
      const store = await loaded();
      fake.respond(command, () => summary);
      expect(await run(store)).toEqual(summary);
      expect(fake.callsOf(command).map((call) => call.args)).toEqual([{ path: '/tmp/b.json' }]);
      expect(store.data).toEqual(record);
      expect(shown()).toEqual([]);
    },
  );

  it('shows a failed import as an error toast and answers null', async () => {
    const store = await loaded();
    fake.respond('import_backup', () =>
      Promise.reject({
        code: 'validation',
        message: "El archivo no es una copia de Brivel: se esperaba el formato 'brivel-backup'.",
        details: { field: 'format' },
      }),
    );
    expect(await store.restoreBackup('/tmp/x.json')).toBeNull();
    expect(shown()).toEqual([
      ['error', "El archivo no es una copia de Brivel: se esperaba el formato 'brivel-backup'."],
    ]);
  });
});
