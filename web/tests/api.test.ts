import { beforeEach, describe, expect, it } from 'vitest';

import { api } from '../src/lib/api';
import { setBackend } from '../src/lib/backend';

import { FakeBackend } from './support/fake-backend';

// Every command of the backend's table, with the argument object it must receive.
const range = { from: '2026-11-01', to: '2026-11-09' };
const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ['appInfo', () => api.appInfo(), 'app_info', {}],
  ['listChallenges', () => api.listChallenges('all'), 'list_challenges', { filter: 'all' }],
  ['getChallenge', () => api.getChallenge('c1'), 'get_challenge', { id: 'c1' }],
  [
    'createChallenge',
    () =>
      api.createChallenge({
        id: 'c1',
        name: 'Leer',
        periodicity: 'daily',
        intervalDays: 1,
        startDate: '2026-11-09',
        totalPeriods: 30,
        missedPolicy: 'keep_pending',
      }),
    'create_challenge',
    {
      input: {
        id: 'c1',
        name: 'Leer',
        periodicity: 'daily',
        intervalDays: 1,
        startDate: '2026-11-09',
        totalPeriods: 30,
        missedPolicy: 'keep_pending',
      },
    },
  ],
  [
    'updateChallenge',
    () => api.updateChallenge('c1', { endDate: null }),
    'update_challenge',
    { id: 'c1', input: { endDate: null } },
  ],
  ['deleteChallenge', () => api.deleteChallenge('c1'), 'delete_challenge', { id: 'c1' }],
  [
    'setChallengeArchived',
    () => api.setChallengeArchived('c1', true),
    'set_challenge_archived',
    { id: 'c1', archived: true },
  ],
  [
    'listChallengePeriods',
    () => api.listChallengePeriods('c1'),
    'list_challenge_periods',
    { id: 'c1' },
  ],
  [
    'setPeriodStatus',
    () => api.setPeriodStatus({ challengeId: 'c1', periodIndex: 3, status: 'done' }),
    'set_period_status',
    { input: { challengeId: 'c1', periodIndex: 3, status: 'done' } },
  ],
  [
    'clearPeriodStatus',
    () => api.clearPeriodStatus({ challengeId: 'c1', periodIndex: 3 }),
    'clear_period_status',
    { input: { challengeId: 'c1', periodIndex: 3 } },
  ],
  ['listTasks', () => api.listTasks('open'), 'list_tasks', { filter: 'open' }],
  ['getTask', () => api.getTask('t1'), 'get_task', { id: 't1' }],
  [
    'createTask',
    () => api.createTask({ id: 't1', title: 'x', notes: null, dueDate: null, priority: 'medium' }),
    'create_task',
    { input: { id: 't1', title: 'x', notes: null, dueDate: null, priority: 'medium' } },
  ],
  [
    'updateTask',
    () => api.updateTask('t1', { notes: null }),
    'update_task',
    { id: 't1', input: { notes: null } },
  ],
  [
    'setTaskCompleted',
    () => api.setTaskCompleted('t1', false),
    'set_task_completed',
    { id: 't1', completed: false },
  ],
  ['deleteTask', () => api.deleteTask('t1'), 'delete_task', { id: 't1' }],
  ['todaySnapshot', () => api.todaySnapshot(), 'today_snapshot', {}],
  ['statsOverview', () => api.statsOverview(range), 'stats_overview', { range }],
  [
    'statsChallenge',
    () => api.statsChallenge('c1', range),
    'stats_challenge',
    { challengeId: 'c1', range },
  ],
  [
    'statsSeries',
    () => api.statsSeries('weekly', 8),
    'stats_series',
    { granularity: 'weekly', buckets: 8 },
  ],
  [
    'statsHeatmap',
    () => api.statsHeatmap('2025-11-10', '2026-11-09'),
    'stats_heatmap',
    { from: '2025-11-10', to: '2026-11-09' },
  ],
  ['getSettings', () => api.getSettings(), 'get_settings', {}],
  [
    'updateSettings',
    () => api.updateSettings({ reminderTime: '09:30' }),
    'update_settings',
    { patch: { reminderTime: '09:30' } },
  ],
  ['setTheme', () => api.setTheme('dark'), 'set_theme', { theme: 'dark' }],
  [
    'ensureNotificationPermission',
    () => api.ensureNotificationPermission(),
    'ensure_notification_permission',
    {},
  ],
  ['exportBackup', () => api.exportBackup('/b.json'), 'export_backup', { path: '/b.json' }],
  ['importBackup', () => api.importBackup('/b.json'), 'import_backup', { path: '/b.json' }],
  ['inspectBackup', () => api.inspectBackup('/b.json'), 'inspect_backup', { path: '/b.json' }],
  ['checkUpdates', () => api.checkUpdates(), 'check_updates', {}],
  [
    'extendChallenge',
    () => api.extendChallenge('c1', { totalPeriods: 40 }),
    'extend_challenge',
    { id: 'c1', totalPeriods: 40 },
  ],
  [
    'setPeriodNote',
    () => api.setPeriodNote({ challengeId: 'c1', periodIndex: 2, note: null }),
    'set_period_note',
    { input: { challengeId: 'c1', periodIndex: 2, note: null } },
  ],
  ['listPauses', () => api.listPauses('c1'), 'list_pauses', { challengeId: 'c1' }],
  [
    'createPause',
    () => api.createPause({ id: 'p1', challengeId: null, startDate: '2026-11-09', endDate: null }),
    'create_pause',
    { input: { id: 'p1', challengeId: null, startDate: '2026-11-09', endDate: null } },
  ],
  [
    'updatePause',
    () => api.updatePause('p1', { endDate: '2026-11-08' }),
    'update_pause',
    { id: 'p1', input: { endDate: '2026-11-08' } },
  ],
  ['deletePause', () => api.deletePause('p1'), 'delete_pause', { id: 'p1' }],
];

describe('command client', () => {
  let fake: FakeBackend;

  beforeEach(() => {
    fake = new FakeBackend();
    setBackend(fake);
  });

  it('has one call for each of the 35 commands', () => {
    expect(Object.keys(api).sort()).toEqual(cases.map(([name]) => name).sort());
    expect(new Set(cases.map(([, , command]) => command)).size).toBe(35);
  });

  it.each(cases)('%s sends %s with its named arguments', async (_name, run, command, args) => {
    fake.respond(command, () => ({ answered: command }));
    await expect(run()).resolves.toEqual({ answered: command });
    expect(fake.calls).toEqual([{ command, args }]);
  });

  it('rejects with what the backend rejected with', async () => {
    const error = { code: 'not_found', message: 'record not found' };
    fake.respond('get_task', () => Promise.reject(error));
    await expect(api.getTask('t9')).rejects.toBe(error);
  });
});
