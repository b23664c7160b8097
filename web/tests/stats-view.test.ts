import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setBackend } from '../src/lib/backend';
import { addDays, lastDaysRange } from '../src/lib/dates';
import type { SeriesBucket, StatsOverview } from '../src/lib/types';
import { statistics } from '../src/stores/statistics.svelte';
import StatsView from '../src/views/stats/StatsView.svelte';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { FakeUPlot } from './support/fake-uplot';

vi.mock('../src/views/stats/chart-library', () => ({
  loadChartLibrary: () => Promise.resolve(FakeUPlot),
}));

const overview: StatsOverview = {
  currentStreak: 4,
  maxStreak: 12,
  activeChallenges: 3,
  percentage: 44.444443,
  challenges: [
    {
      challengeId: 'a',
      name: 'Leer',
      done: 3,
      total: 5,
      percentage: 60.000004,
      currentStreak: 8,
      maxStreak: 10,
    },
    {
      challengeId: 'b',
      name: 'Correr',
      done: 0,
      total: 0,
      percentage: null,
      currentStreak: 3,
      maxStreak: 0,
    },
    {
      challengeId: 'c',
      name: 'Meditar',
      done: 1,
      total: 4,
      percentage: 25,
      currentStreak: 1,
      maxStreak: 2,
    },
  ],
};

/** Weekly buckets from Monday `first`, with their done and total. */
function weeks(first: string, counts: [number, number][]): SeriesBucket[] {
  return counts.map(([done, total], i) => {
    const start = addDays(first, 7 * i);
    return {
      label: `W${i}`.replace(/^W/, '2026-W'),
      start,
      end: addDays(start, 6),
      done,
      total,
      percentage: total > 0 ? (done * 100) / total : null,
      deltaPoints: null,
    };
  });
}

// Previous span 6 of 10 (60 %), current span 5 of 10 (50 %).
const weekly = weeks('2026-10-26', [
  [1, 2],
  [2, 3],
  [1, 2],
  [2, 3],
  [1, 3],
  [1, 2],
  [2, 3],
  [1, 2],
]);

const monthly: SeriesBucket[] = ['07', '08', '09', '10', '11', '12'].map((month, i) => ({
  label: `2026-${month}`,
  start: `2026-${month}-01`,
  end: `2026-${month}-28`,
  done: i,
  total: 10,
  percentage: i * 10,
  deltaPoints: null,
}));

const heatmap = [{ date: lastDaysRange(1).to, count: 2, level: 2 }];

function backend(): FakeBackend {
  return new FakeBackend()
    .respond('stats_overview', () => overview)
    .respond('stats_series', (args) => (args['granularity'] === 'weekly' ? weekly : monthly))
    .respond('stats_heatmap', () => heatmap);
}

const figure = (title: string) =>
  screen.getByRole('heading', { name: title }).closest('li') as HTMLElement;

describe('StatsView', () => {
  let fake: FakeBackend;

  beforeEach(() => {
    fake = backend();
    setBackend(fake);
    statistics.overview = null;
    statistics.series = [];
    statistics.heatmap = [];
    statistics.error = null;
    statistics.loading = false;
    FakeUPlot.instances = [];
  });

  it('asks for the weekly span, its series and the year of activity, all at once', async () => {
    render(StatsView);
    expect(fake.calls).toEqual([
      { command: 'stats_overview', args: { range: lastDaysRange(28) } },
      { command: 'stats_series', args: { granularity: 'weekly', buckets: 8 } },
      { command: 'stats_heatmap', args: lastDaysRange(365) },
    ]);
    await settle();
    expect(screen.getByRole('button', { name: 'Semana' }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    expect(screen.getByRole('group', { name: 'Periodo de las estadísticas' })).toBeTruthy();
  });

  it('shows the streaks and the span compliance with its change', async () => {
    render(StatsView);
    await settle();
    const figures = screen.getByRole('list', { name: 'Resumen de rachas y cumplimiento' });
    expect(within(figures).getAllByRole('listitem')).toHaveLength(3);
    expect(figure('Racha actual').textContent).toContain('4días');
    expect(figure('Racha máxima').textContent).toContain('12días');
    const compliance = figure('Cumplimiento global');
    expect(compliance.querySelector('.value')?.textContent.trim()).toBe('50%');
    const change = compliance.querySelector<HTMLElement>('.change');
    expect(change?.title).toBe('Cumplimiento global bajó 10 % frente a 4 semanas anteriores.');
    expect(change?.textContent.replace(/\s+/g, ' ').trim()).toBe(
      '▼ −10% frente a 4 semanas anteriores Cumplimiento global bajó 10 % frente a 4 semanas anteriores.',
    );
    expect(FakeUPlot.live.at(-1)?.data[1]).toEqual([100 / 3, 50, 200 / 3, 50]);
  });

  it('lists each challenge with its count, streaks and progress', async () => {
    render(StatsView);
    await settle();
    const section = screen.getByRole('heading', { name: 'Cumplimiento por reto' }).parentElement
      ?.parentElement as HTMLElement;
    expect(section.textContent).toContain('Últimas 4 semanas');
    const items = within(section).getAllByRole('listitem');
    const line = (item: HTMLElement | undefined) => item?.textContent.replace(/\s+/g, ' ').trim();
    expect(items.map(line)).toEqual([
      'Leer 3/5 (60 %) Racha 8 Máx. 10',
      'Correr 0/0 Racha 3',
      'Meditar 1/4 (25 %) Racha 1 Máx. 2',
    ]);
    const badge = (text: string) => within(section).getByText(text).className;
    expect(badge('Racha 8')).toContain('success');
    expect(badge('Racha 3')).toContain('primary');
    expect(badge('Racha 1')).toContain('default');
    expect(within(section).getByText('Máx. 10').getAttribute('title')).toBe(
      'Racha máxima histórica',
    );
    const bars = within(section).getAllByRole('progressbar');
    expect(
      bars.map((bar) => [
        bar.getAttribute('aria-label'),
        bar.getAttribute('aria-valuemax'),
        bar.getAttribute('aria-valuenow'),
        bar.querySelector<HTMLElement>('.fill')?.style.width,
      ]),
    ).toEqual([
      ['Progreso de Leer', '5', '3', '60%'],
      ['Progreso de Correr', '1', '0', '0%'],
      ['Progreso de Meditar', '4', '1', '25%'],
    ]);
  });

  it('switches to months: the ranges, the series, the labels', async () => {
    render(StatsView);
    await settle();
    fake.calls.length = 0;
    await fireEvent.click(screen.getByRole('button', { name: 'Mes' }));
    expect(fake.calls.slice(0, 2)).toEqual([
      { command: 'stats_overview', args: { range: lastDaysRange(90) } },
      { command: 'stats_series', args: { granularity: 'monthly', buckets: 6 } },
    ]);
    await settle();
    expect(screen.getByRole('button', { name: 'Mes' }).getAttribute('aria-pressed')).toBe('true');
    // Months 10 to 12 against 7 to 9: (3 + 4 + 5) of 30 against (0 + 1 + 2) of 30.
    expect(figure('Cumplimiento global').querySelector('.value')?.textContent.trim()).toBe('40%');
    expect(figure('Cumplimiento global').querySelector('.change')?.getAttribute('title')).toBe(
      'Cumplimiento global subió 30 % frente a 3 meses anteriores.',
    );
    expect(screen.getByText('Últimos 3 meses', { selector: '.span' })).toBeTruthy();
    const chart = FakeUPlot.live.at(-1);
    expect(chart?.options.series[1]?.label).toBe('Últimos 3 meses');
  });

  it('keeps the toggle disabled, and its focus, while the statistics load', async () => {
    const gate = deferred<unknown>();
    render(StatsView);
    await settle();
    fake.respond('stats_series', () => gate.promise);
    const month = screen.getByRole('button', { name: 'Mes' });
    month.focus();
    await fireEvent.click(month);
    await settle();
    expect(month.getAttribute('aria-disabled')).toBe('true');
    expect(document.activeElement).toBe(month);
    fake.calls.length = 0;
    await fireEvent.click(screen.getByRole('button', { name: 'Semana' }));
    expect(fake.calls).toEqual([]);
    gate.resolve(monthly);
    await settle();
    expect(month.getAttribute('aria-disabled')).toBe('false');
  });

  it('never shows a late series of the span left behind', async () => {
    render(StatsView);
    await settle();
    const late = deferred<unknown>();
    fake.respond('stats_series', (args) =>
      args['granularity'] === 'weekly' ? late.promise : monthly,
    );
    // A refresh asks everything again; the weekly series is slow, and the store's flag reads
    // false as soon as the overview and the heat map are back: the user switches to months.
    void statistics.invalidate();
    await settle();
    expect(statistics.loading).toBe(false);
    await fireEvent.click(screen.getByRole('button', { name: 'Mes' }));
    await settle();
    late.resolve(weekly);
    await settle();
    expect(statistics.series).toEqual(monthly);
    expect(FakeUPlot.live.at(-1)?.options.series[1]?.label).toBe('Últimos 3 meses');
  });

  it('shows a spinner during the first load, then the figures', async () => {
    const gate = deferred<unknown>();
    fake.respond('stats_overview', () => gate.promise);
    render(StatsView);
    await settle();
    expect(screen.getByRole('status').textContent).toContain('Cargando estadísticas…');
    gate.resolve(overview);
    await settle();
    expect(screen.queryByText('Cargando estadísticas…')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Racha actual' })).toBeTruthy();
  });

  it('shows the error with a retry while there is no overview', async () => {
    fake.respond('stats_overview', () => Promise.reject({ code: 'db', message: 'locked' }));
    render(StatsView);
    await settle();
    expect(screen.getByRole('alert').textContent).toContain(
      'Error de base de datos. Inténtalo de nuevo. (locked)',
    );
    fake.respond('stats_overview', () => overview);
    fake.calls.length = 0;
    await fireEvent.click(screen.getByRole('button', { name: 'Reintentar' }));
    await settle();
    expect(fake.calls.map((call) => call.command)).toEqual([
      'stats_overview',
      'stats_series',
      'stats_heatmap',
    ]);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Racha actual' })).toBeTruthy();
  });

  it.each([
    [
      'no challenge, no percentage, no streak',
      { challenges: [], percentage: null, currentStreak: 0 },
      true,
    ],
    ['only a streak', { challenges: [], percentage: null, currentStreak: 2 }, false],
    ['only a percentage', { challenges: [], percentage: 0, currentStreak: 0 }, false],
  ])('with %s shows the empty state: %s', async (_, fields, empty) => {
    fake.respond('stats_overview', () => ({ ...overview, ...fields }));
    render(StatsView);
    await settle();
    expect(screen.queryByRole('heading', { name: 'Aún no hay estadísticas' }) !== null).toBe(empty);
    if (!empty) expect(screen.getByText('Aún no hay retos activos para mostrar.')).toBeTruthy();
  });

  it('does not start a second load while the first one runs', async () => {
    const gate = deferred<unknown>();
    fake.respond('stats_overview', () => gate.promise);
    void statistics.loadOverview(lastDaysRange(28));
    fake.calls.length = 0;
    render(StatsView);
    await settle();
    expect(fake.calls).toEqual([]);
    gate.resolve(overview);
    await settle();
  });
});
