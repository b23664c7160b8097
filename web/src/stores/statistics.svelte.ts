// The statistics store: three queries of its own (overview, series, heat map), each remembering
// its last arguments so that a refresh repeats exactly what the view last asked for.
//
// Replies may come back in any order. Only the latest query of each kind writes its result (or
// its error): a late reply to an earlier one, say for the span the user just left, is dropped.
// The one `loading` flag stays shared, so it may read false while another query still runs.
// A reply equal to what the store already holds is not written again: a refresh that brings the
// same figures leaves the view as it is instead of drawing it anew.

import { api } from '../lib/api';
import { lastDaysRange } from '../lib/dates';
import { errorText } from '../lib/errors';
import type {
  Granularity,
  HeatmapDay,
  SeriesBucket,
  StatsOverview,
  StatsRange,
} from '../lib/types';

/** The overview range `load` uses before any view chose one. */
export const defaultOverviewDays = 30;

type QueryKind = 'overview' | 'series' | 'heatmap';

export class StatisticsStore {
  overview = $state<StatsOverview | null>(null);
  series = $state<SeriesBucket[]>([]);
  heatmap = $state<HeatmapDay[]>([]);
  /** Shared by the three queries: each sets it when it starts and clears it when it ends. */
  loading = $state(false);
  error = $state<string | null>(null);

  #overviewRange: StatsRange | null = null;
  #seriesArgs: { granularity: Granularity; buckets: number } | null = null;
  #heatmapRange: StatsRange | null = null;
  #refreshing: Promise<void> | null = null;
  #refreshAgain = false;
  /** The number of the latest query of each kind. */
  #latest: Record<QueryKind, number> = { overview: 0, series: 0, heatmap: 0 };
  /** The JSON text of the result each kind last wrote, and the value it became in the store. */
  #held: Record<QueryKind, { text: string; value: unknown } | null> = {
    overview: null,
    series: null,
    heatmap: null,
  };

  loadOverview(range: StatsRange): Promise<void> {
    this.#overviewRange = { ...range };
    return this.#query(
      'overview',
      () => api.statsOverview(range),
      (result) => (this.overview = result),
    );
  }

  loadSeries(granularity: Granularity, buckets: number): Promise<void> {
    this.#seriesArgs = { granularity, buckets };
    return this.#query(
      'series',
      () => api.statsSeries(granularity, buckets),
      (result) => (this.series = result),
    );
  }

  loadHeatmap(from: string, to: string): Promise<void> {
    this.#heatmapRange = { from, to };
    return this.#query(
      'heatmap',
      () => api.statsHeatmap(from, to),
      (result) => (this.heatmap = result),
    );
  }

  /** The overview again, over the range last asked for (it does not move to a new day). */
  load(): Promise<void> {
    return this.loadOverview(this.#overviewRange ?? lastDaysRange(defaultOverviewDays));
  }

  /** Repeats every query made so far; nothing when none was made. */
  invalidate(): Promise<void> {
    if (this.#overviewRange === null && this.#seriesArgs === null && this.#heatmapRange === null) {
      return Promise.resolve();
    }
    if (this.#refreshing !== null) {
      this.#refreshAgain = true;
      return this.#refreshing;
    }
    this.#refreshing = this.#refresh();
    return this.#refreshing;
  }

  #takeRefreshAgain(): boolean {
    const again = this.#refreshAgain;
    this.#refreshAgain = false;
    return again;
  }

  async #refresh(): Promise<void> {
    try {
      do {
        const queries: Promise<void>[] = [];
        const overview = this.#overviewRange;
        const series = this.#seriesArgs;
        const heatmap = this.#heatmapRange;
        if (overview !== null) queries.push(this.loadOverview(overview));
        if (series !== null) queries.push(this.loadSeries(series.granularity, series.buckets));
        if (heatmap !== null) queries.push(this.loadHeatmap(heatmap.from, heatmap.to));
        await Promise.all(queries);
      } while (this.#takeRefreshAgain());
    } finally {
      this.#refreshing = null;
    }
  }

  #current(kind: QueryKind): unknown {
    return kind === 'overview' ? this.overview : kind === 'series' ? this.series : this.heatmap;
  }

  #write<R>(kind: QueryKind, result: R, apply: (result: R) => void): void {
    const text = JSON.stringify(result);
    const held = this.#held[kind];
    if (held !== null && held.text === text && held.value === this.#current(kind)) return;
    apply(result);
    this.#held[kind] = { text, value: this.#current(kind) };
  }

  async #query<R>(
    kind: QueryKind,
    fetch: () => Promise<R>,
    apply: (result: R) => void,
  ): Promise<void> {
    const ticket = (this.#latest[kind] += 1);
    this.loading = true;
    this.error = null;
    try {
      const result = await fetch();
      if (ticket === this.#latest[kind]) this.#write(kind, result, apply);
    } catch (error: unknown) {
      if (ticket === this.#latest[kind]) this.error = errorText(error);
    } finally {
      this.loading = false;
    }
  }
}

export const statistics = new StatisticsStore();
