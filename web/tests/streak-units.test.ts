// A challenge's streak counts its own periods: days, weeks or periods of N days, each read in
// its unit wherever it is shown; the global streak is in days.

import { render, screen, within } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';

import { setBackend } from '../src/lib/backend';
import { streakText, streakUnit } from '../src/lib/calendar';
import { detailBadge } from '../src/lib/challenge-detail';
import { streakWords } from '../src/lib/today-panel';
import type { Periodicity, StatsOverview } from '../src/lib/types';
import { challenges } from '../src/stores/challenges.svelte';
import { statistics } from '../src/stores/statistics.svelte';
import { today } from '../src/stores/today.svelte';
import StatsView from '../src/views/stats/StatsView.svelte';

import { FakeBackend, settle } from './support/fake-backend';
import { FakeUPlot } from './support/fake-uplot';
import { challengeRecord, snapshot, todayRow } from './support/records';

vi.mock('../src/views/stats/chart-library', () => ({
  loadChartLibrary: () => Promise.resolve(FakeUPlot),
}));

describe('a streak in its unit', () => {
  it.each<[number, Periodicity | undefined, string, string]>([
    [0, 'daily', '0 días', 'Sin racha'],
    [1, 'daily', '1 día', '1 día'],
    [12, 'daily', '12 días', '12 días'],
    [1, 'weekly', '1 semana', '1 semana'],
    [2, 'weekly', '2 semanas', '2 semanas'],
    [0, 'weekly', '0 semanas', 'Sin racha'],
    [1, 'custom', '1 periodo', '1 periodo'],
    [7, 'custom', '7 periodos', '7 periodos'],
    // The global streak names no periodicity: days.
    [1, undefined, '1 día', '1 día'],
    [3, undefined, '3 días', '3 días'],
  ])('%i of %s reads "%s", on a row "%s"', (count, periodicity, text, words) => {
    expect(streakText(count, periodicity)).toBe(text);
    expect(`${count} ${streakUnit(count, periodicity)}`).toBe(text);
    expect(streakWords(count, periodicity)).toBe(words);
  });

  it('names the unit in the badge of the detail', () => {
    expect(detailBadge(false, 2, 'weekly')?.label).toBe('🔥 Racha de 2 semanas');
    expect(detailBadge(false, 1, 'custom')?.label).toBe('🔥 Racha de 1 periodo');
    expect(detailBadge(false, 1, 'daily')?.label).toBe('🔥 Racha de 1 día');
  });
});

describe('the statistics view', () => {
  const overview: StatsOverview = {
    currentStreak: 1,
    maxStreak: 1,
    activeChallenges: 3,
    percentage: 50,
    challenges: [
      ['w', 'Correr', 2, 1],
      ['n', 'Regar', 7, 9],
      ['d', 'Leer', 1, 1],
      ['x', 'Nadar', 3, 4],
    ].map(([challengeId, name, currentStreak, maxStreak]) => ({
      challengeId: challengeId as string,
      name: name as string,
      done: 1,
      total: 2,
      percentage: 50,
      currentStreak: currentStreak as number,
      maxStreak: maxStreak as number,
    })),
  };

  it('reads the global streak of 1 as "1 día" and each challenge in its own unit', async () => {
    setBackend(
      new FakeBackend()
        .respond('stats_overview', () => overview)
        .respond('stats_series', () => [])
        .respond('stats_heatmap', () => []),
    );
    // Today's rows know the challenges with a period today; the list knows the others.
    today.data = snapshot([
      todayRow({ id: 'w', periodicity: 'weekly' }),
      todayRow({ id: 'd', periodicity: 'daily' }),
    ]);
    challenges.data = [challengeRecord({ id: 'n', periodicity: 'custom', intervalDays: 4 })];
    render(StatsView);
    await settle();
    const figure = (title: string) =>
      screen.getByRole('heading', { name: title }).closest('li')?.querySelector('.value');
    expect(figure('Racha actual')?.textContent).toBe('1día');
    expect(figure('Racha máxima')?.textContent).toBe('1día');

    const section = screen.getByRole('heading', { name: 'Cumplimiento por reto' }).parentElement
      ?.parentElement as HTMLElement;
    const line = (item: HTMLElement) => item.textContent.replace(/\s+/g, ' ').trim();
    expect(within(section).getAllByRole('listitem').map(line)).toEqual([
      'Correr 1/2 (50 %) Racha 2 semanas Máx. 1 semana',
      'Regar 1/2 (50 %) Racha 7 periodos Máx. 9 periodos',
      'Leer 1/2 (50 %) Racha 1 día Máx. 1 día',
      // Known to neither: the count alone, never a wrong unit.
      'Nadar 1/2 (50 %) Racha 3 Máx. 4',
    ]);
    statistics.overview = null;
  });
});
