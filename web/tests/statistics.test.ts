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
});
