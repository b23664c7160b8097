import { beforeEach, describe, expect, it, vi } from 'vitest';

import { deferred, FakeBackend, settle } from './support/fake-backend';

// Fresh singletons for every test: the stores live as long as the page.
async function page() {
  vi.resetModules();
  const fake = new FakeBackend()
    .respond('today_snapshot', () => ({ date: '2026-11-09' }))
    .respond('list_challenges', () => [])
    .respond('list_tasks', () => [])
    .respond('get_settings', () => ({ theme: 'system' }))
    .respond('stats_overview', () => ({ currentStreak: 0 }))
    .respond('stats_series', () => [])
    .respond('stats_heatmap', () => []);
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const refresh = await import('../src/stores/refresh');
  const { today } = await import('../src/stores/today.svelte');
  const { challenges } = await import('../src/stores/challenges.svelte');
  const { tasks } = await import('../src/stores/tasks.svelte');
  const { settings } = await import('../src/stores/settings.svelte');
  const { statistics } = await import('../src/stores/statistics.svelte');
  const { dayNotice } = await import('../src/stores/day-notice.svelte');
  return { fake, refresh, today, challenges, tasks, settings, statistics, dayNotice };
}

const commands = (fake: FakeBackend) => fake.calls.map((call) => call.command);

describe('data-changed', () => {
  let p: Awaited<ReturnType<typeof page>>;

  beforeEach(async () => {
    p = await page();
  });

  it('with scope "tasks" before the tasks view was ever opened loads nothing', async () => {
    await p.refresh.subscribeRefresh();
    p.fake.emit('data-changed', { scope: 'tasks' });
    await settle();
    expect(p.fake.callsOf('list_tasks')).toEqual([]);
    expect(commands(p.fake)).toEqual([]);
  });

  it('invalidates the loaded stores of each scope, in the order of the scope table', async () => {
    await Promise.all([
      p.today.load(),
      p.challenges.load(),
      p.tasks.load(),
      p.settings.load(),
      p.statistics.loadOverview({ from: '2026-11-01', to: '2026-11-09' }),
    ]);
    await p.refresh.subscribeRefresh();
    const cases: [string | undefined, string[]][] = [
      ['challenges', ['list_challenges', 'today_snapshot', 'stats_overview']],
      ['tasks', ['list_tasks', 'today_snapshot', 'stats_overview']],
      ['settings', ['get_settings']],
      [
        'all',
        ['today_snapshot', 'list_challenges', 'list_tasks', 'stats_overview', 'get_settings'],
      ],
      [
        undefined,
        ['today_snapshot', 'list_challenges', 'list_tasks', 'stats_overview', 'get_settings'],
      ],
      ['reminders', []],
    ];
    for (const [scope, expected] of cases) {
      p.fake.calls.length = 0;
      p.fake.emit('data-changed', scope === undefined ? {} : { scope });
      await settle();
      expect(commands(p.fake), `scope ${String(scope)}`).toEqual(expected);
    }
    p.fake.calls.length = 0;
    p.fake.emit('data-changed', null);
    await settle();
    expect(commands(p.fake)).toHaveLength(5);
  });

  it('repeats the statistics queries with their remembered arguments', async () => {
    await p.statistics.loadSeries('monthly', 6);
    await p.statistics.loadHeatmap('2025-11-10', '2026-11-09');
    await p.refresh.subscribeRefresh();
    p.fake.calls.length = 0;
    p.fake.emit('data-changed', { scope: 'challenges' });
    await settle();
    expect(p.fake.calls).toEqual([
      { command: 'stats_series', args: { granularity: 'monthly', buckets: 6 } },
      { command: 'stats_heatmap', args: { from: '2025-11-10', to: '2026-11-09' } },
    ]);
  });
});

describe('day-changed', () => {
  it('shows the day notice and reloads today and the statistics, both at once', async () => {
    const p = await page();
    const snapshot = deferred<unknown>();
    p.fake.respond('today_snapshot', () => snapshot.promise);
    p.fake.respond('stats_overview', () => Promise.reject({ code: 'db', message: 'busy' }));
    await p.refresh.subscribeRefresh();
    p.fake.emit('day-changed', { date: '2026-11-10' });
    expect(p.dayNotice.notice).toBe('Nuevo día: se actualizaron tus retos');
    await settle();
    // The statistics reload does not wait for the snapshot.
    expect(commands(p.fake)).toEqual(['today_snapshot', 'stats_overview']);
    expect(p.fake.callsOf('stats_overview')[0]?.args.range).toEqual(
      expect.objectContaining({ to: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) as unknown }),
    );
    snapshot.resolve({ date: '2026-11-10' });
    await settle();
    expect(p.today.data).toEqual({ date: '2026-11-10' });
  });

  it('reloads the loaded tasks and challenges too, and moves the current day on', async () => {
    const p = await page();
    await Promise.all([p.tasks.load(), p.challenges.load()]);
    await p.refresh.subscribeRefresh();
    const { currentDay } = await import('../src/stores/current-day.svelte');
    p.fake.calls.length = 0;
    p.fake.emit('day-changed', { date: '2026-11-10' });
    await settle();
    expect(commands(p.fake).sort()).toEqual([
      'list_challenges',
      'list_tasks',
      'stats_overview',
      'today_snapshot',
    ]);
    expect(currentDay.key).toBe('2026-11-10');
  });

  it('reloads the overview over the range last asked for', async () => {
    const p = await page();
    await p.statistics.loadOverview({ from: '2026-08-12', to: '2026-11-09' });
    await p.refresh.subscribeRefresh();
    p.fake.calls.length = 0;
    p.fake.emit('day-changed', { date: '2026-11-10' });
    await settle();
    expect(p.fake.callsOf('stats_overview')).toEqual([
      { command: 'stats_overview', args: { range: { from: '2026-08-12', to: '2026-11-09' } } },
    ]);
  });
});

describe('subscriptions', () => {
  it('are made once: a second request returns the same subscription', async () => {
    const p = await page();
    const first = p.refresh.subscribeRefresh();
    const second = p.refresh.subscribeRefresh();
    expect(second).toBe(first);
    await first;
    expect(p.fake.listenerCount('data-changed')).toBe(1);
    expect(p.fake.listenerCount('day-changed')).toBe(1);
  });

  it('are undone when the frame goes, and can be made again afterwards', async () => {
    const p = await page();
    await p.refresh.subscribeRefresh();
    p.refresh.unsubscribeRefresh();
    expect(p.fake.listenerCount('data-changed')).toBe(0);
    expect(p.fake.listenerCount('day-changed')).toBe(0);
    await p.refresh.subscribeRefresh();
    expect(p.fake.listenerCount('data-changed')).toBe(1);
  });

  it('are undone also when the frame goes before they were complete', async () => {
    const p = await page();
    const gate = deferred<undefined>();
    p.fake.listenGate = gate.promise;
    const made = p.refresh.subscribeRefresh();
    p.refresh.unsubscribeRefresh();
    gate.resolve(undefined);
    await made;
    await settle();
    expect(p.fake.listenerCount('data-changed')).toBe(0);
    expect(p.fake.listenerCount('day-changed')).toBe(0);
  });

  it('when one fails, those already made are undone and the failure is ignored', async () => {
    const p = await page();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    p.fake.failingListens.add('day-changed');
    await expect(p.refresh.subscribeRefresh()).resolves.toBeUndefined();
    expect(p.fake.listenerCount('data-changed')).toBe(0);
    expect(error).toHaveBeenCalled();
    // A later request tries again.
    p.fake.failingListens.clear();
    await p.refresh.subscribeRefresh();
    expect(p.fake.listenerCount('day-changed')).toBe(1);
  });
});
