import { beforeEach, describe, expect, it } from 'vitest';

import { setBackend } from '../src/lib/backend';
import { dateKey, lastDaysRange } from '../src/lib/dates';
import { StatisticsStore } from '../src/stores/statistics.svelte';

import { deferred, FakeBackend, settle } from './support/fake-backend';

describe('statistics store', () => {
  let fake: FakeBackend;

  beforeEach(() => {
    fake = new FakeBackend()
      .respond('stats_overview', () => ({ percentage: 50 }))
      .respond('stats_series', () => [{ label: '2026-W46' }])
      .respond('stats_heatmap', () => [{ date: '2026-11-09', count: 1, level: 1 }]);
    setBackend(fake);
  });

  it('loads the last 30 days when no range was asked for yet', async () => {
    const store = new StatisticsStore();
    await store.load();
    expect(fake.calls).toEqual([{ command: 'stats_overview', args: { range: lastDaysRange(30) } }]);
    expect(lastDaysRange(30).to).toBe(dateKey(new Date()));
    expect(store.overview).toEqual({ percentage: 50 });
  });

  it('does nothing on invalidate before any query', async () => {
    const store = new StatisticsStore();
    await store.invalidate();
    expect(fake.calls).toEqual([]);
  });

  it('keeps earlier results and sets the error when a query fails', async () => {
    const store = new StatisticsStore();
    await store.loadSeries('weekly', 8);
    fake.respond('stats_series', () => Promise.reject({ code: 'db', message: 'locked' }));
    await store.loadSeries('weekly', 8);
    expect(store.series).toEqual([{ label: '2026-W46' }]);
    expect(store.error).toBe('Error de base de datos. Inténtalo de nuevo. (locked)');
    expect(store.loading).toBe(false);
  });

  it('refreshes once more when invalidated during a refresh, however often', async () => {
    const store = new StatisticsStore();
    await store.loadHeatmap('2025-11-10', '2026-11-09');
    const gate = deferred<unknown>();
    fake.respond('stats_heatmap', () => gate.promise);
    fake.calls.length = 0;
    const running = store.invalidate();
    void store.invalidate();
    void store.invalidate();
    expect(fake.calls).toHaveLength(1);
    gate.resolve([]);
    await running;
    await settle();
    expect(fake.calls).toHaveLength(2);
  });

  // Each kind of query, asked twice with different arguments; the first reply comes back last.
  const staleCases = [
    {
      kind: 'overview',
      command: 'stats_overview',
      first: (store: StatisticsStore) =>
        store.loadOverview({ from: '2026-11-17', to: '2026-12-14' }),
      second: (store: StatisticsStore) =>
        store.loadOverview({ from: '2026-09-16', to: '2026-12-14' }),
      read: (store: StatisticsStore): unknown => store.overview,
    },
    {
      kind: 'series',
      command: 'stats_series',
      first: (store: StatisticsStore) => store.loadSeries('weekly', 8),
      second: (store: StatisticsStore) => store.loadSeries('monthly', 6),
      read: (store: StatisticsStore): unknown => store.series,
    },
    {
      kind: 'heatmap',
      command: 'stats_heatmap',
      first: (store: StatisticsStore) => store.loadHeatmap('2025-12-14', '2026-12-13'),
      second: (store: StatisticsStore) => store.loadHeatmap('2025-12-15', '2026-12-14'),
      read: (store: StatisticsStore): unknown => store.heatmap,
    },
  ];

  it.each(staleCases)(
    'keeps the latest $kind when the earlier reply comes back last',
    async ({ command, first, second, read }) => {
      const store = new StatisticsStore();
      const replies = [deferred<unknown>(), deferred<unknown>()];
      let call = 0;
      fake.respond(command, () => replies[call++]?.promise);
      const older = first(store);
      const newer = second(store);
      expect(store.loading).toBe(true);
      replies[1]?.resolve({ span: 'new' });
      await newer;
      expect(read(store)).toEqual({ span: 'new' });
      replies[0]?.resolve({ span: 'old' });
      await older;
      expect(read(store)).toEqual({ span: 'new' });
      expect(store.loading).toBe(false);
      expect(store.error).toBeNull();
    },
  );

  it.each(staleCases)(
    'ignores the late failure of an earlier $kind query',
    async ({ command, first, second, read }) => {
      const store = new StatisticsStore();
      const replies = [deferred<unknown>(), deferred<unknown>()];
      let call = 0;
      fake.respond(command, () => replies[call++]?.promise);
      const older = first(store);
      const newer = second(store);
      replies[1]?.resolve({ span: 'new' });
      replies[0]?.reject({ code: 'db', message: 'locked' });
      await Promise.all([older, newer]);
      expect(read(store)).toEqual({ span: 'new' });
      expect(store.error).toBeNull();
    },
  );

  it('lets one kind of query not silence another', async () => {
    const store = new StatisticsStore();
    const gate = deferred<unknown>();
    fake.respond('stats_series', () => gate.promise);
    const series = store.loadSeries('weekly', 8);
    await store.loadHeatmap('2025-12-15', '2026-12-14');
    await store.loadOverview({ from: '2026-11-17', to: '2026-12-14' });
    gate.resolve([{ label: '2026-W50' }]);
    await series;
    expect(store.series).toEqual([{ label: '2026-W50' }]);
    expect(store.heatmap).toEqual([{ date: '2026-11-09', count: 1, level: 1 }]);
    expect(store.overview).toEqual({ percentage: 50 });
  });

  it('leaves what it holds untouched when a reply brings the same figures', async () => {
    const store = new StatisticsStore();
    await store.loadHeatmap('2025-12-15', '2026-12-14');
    await store.loadSeries('weekly', 8);
    const [heatmap, series] = [store.heatmap, store.series];
    await store.invalidate();
    expect(fake.calls).toHaveLength(4);
    expect(store.heatmap).toBe(heatmap);
    expect(store.series).toBe(series);
    fake.respond('stats_heatmap', () => [{ date: '2026-11-09', count: 2, level: 2 }]);
    await store.invalidate();
    expect(store.heatmap).not.toBe(heatmap);
    expect(store.heatmap).toEqual([{ date: '2026-11-09', count: 2, level: 2 }]);
    // Something else replaced the value meanwhile: the next reply is written whatever it holds.
    store.series = [];
    await store.loadSeries('weekly', 8);
    expect(store.series).toEqual([{ label: '2026-W46' }]);
  });
});
