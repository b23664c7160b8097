import { render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import type uPlot from 'uplot';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import ComplianceChart from '../src/views/stats/ComplianceChart.svelte';

import { settle } from './support/fake-backend';
import { FakeUPlot } from './support/fake-uplot';

const library = vi.hoisted(() => ({ load: vi.fn() }));

vi.mock('../src/views/stats/chart-library', () => ({ loadChartLibrary: library.load }));

const bucket = (start: string, percentage: number | null) => ({
  label: 'W',
  start,
  percentage,
});

const props = {
  current: [
    bucket('2026-11-23', 50),
    bucket('2026-11-30', 75),
    bucket('2026-12-07', null),
    bucket('2026-12-14', 100),
  ],
  previous: [
    bucket('2026-10-26', 20),
    bucket('2026-11-02', 40),
    bucket('2026-11-09', 60),
    bucket('2026-11-16', 80),
  ],
  currentLabel: 'Últimas 4 semanas',
  previousLabel: '4 semanas anteriores',
  granularity: 'weekly' as const,
  loading: false,
  theme: 'light',
};

function only(): FakeUPlot {
  const live = FakeUPlot.live;
  expect(live).toHaveLength(1);
  return live[0] as FakeUPlot;
}

describe('ComplianceChart', () => {
  beforeEach(() => {
    FakeUPlot.instances = [];
    library.load.mockReset();
    library.load.mockResolvedValue(FakeUPlot);
  });

  afterEach(() => {
    document.documentElement.removeAttribute('style');
  });

  it('draws both spans side by side, one slot per period, with its description', async () => {
    render(ComplianceChart, props);
    await settle();
    const chart = only();
    expect(chart.data).toEqual([
      [0, 1, 2, 3],
      [50, 75, null, 100],
      [20, 40, 60, 80],
    ]);
    const { options } = chart;
    expect(options).toMatchObject({
      width: 600,
      height: 280,
      padding: [8, 0, 0, 0],
      legend: { show: false },
      cursor: { drag: { x: false, y: false } },
    });
    const [xAxis, yAxis] = options.axes ?? [];
    const u = chart as unknown as uPlot;
    expect(xAxis).toMatchObject({ size: 40, rotate: 0, grid: { show: false } });
    expect(typeof xAxis?.splits === 'function' && xAxis.splits(u, 0, -0.5, 3.5, 1, 1)).toEqual([
      0, 1, 2, 3,
    ]);
    expect(typeof xAxis?.values === 'function' && xAxis.values(u, [0, 1, 2, 3], 0, 1, 1)).toEqual([
      'S48',
      'S49',
      'S50',
      'S51',
    ]);
    expect(yAxis).toMatchObject({ side: 1, size: 46 });
    expect(yAxis?.font).toMatch(/^12px /);
    expect(typeof yAxis?.values === 'function' && yAxis.values(u, [0, 50, 100], 1, 1, 1)).toEqual([
      '0 %',
      '50 %',
      '100 %',
    ]);
    const yRange = options.scales?.['y']?.range;
    expect(typeof yRange === 'function' && yRange(u, 0, 100, 'y')).toEqual([0, 100]);
    expect(options.series.map((s) => [s.label, s.stroke, s.fill])).toEqual([
      [undefined, undefined, undefined],
      ['Últimas 4 semanas', '#4f46e5', '#4f46e522'],
      ['4 semanas anteriores', '#b5bdcf', '#b5bdcf22'],
    ]);
    const plot = screen.getByRole('img', {
      name:
        'Gráfico de barras de cumplimiento: Últimas 4 semanas (75 % de media en 3 periodos), ' +
        '4 semanas anteriores (50 % de media en 4 periodos).',
    });
    expect(plot.dataset['state']).toBe('drawn');
    expect(screen.getByRole('heading', { name: 'Cumplimiento por periodo' })).toBeTruthy();
    expect(screen.getByText('4 semanas anteriores')).toBeTruthy();
  });

  it('slants month labels that do not fit', async () => {
    render(ComplianceChart, {
      ...props,
      granularity: 'monthly',
      current: [bucket('2026-11-01', 10), bucket('2026-12-15', 20)],
      previous: [],
    });
    await settle();
    const [xAxis] = only().options.axes ?? [];
    expect(xAxis?.rotate).toBe(-40);
    const u = only() as unknown as uPlot;
    expect(typeof xAxis?.values === 'function' && xAxis.values(u, [0, 1], 0, 1, 1)).toEqual([
      'nov',
      'dic 15',
    ]);
  });

  it('builds the chart again with the new colours when the theme changes', async () => {
    const { rerender } = render(ComplianceChart, props);
    await settle();
    const first = only();
    document.documentElement.style.setProperty('--color-primary', '#818cf8');
    document.documentElement.style.setProperty('--color-border-strong', '#3b4358');
    await rerender({ ...props, theme: 'dark' });
    await settle();
    expect(first.destroyed).toBe(true);
    expect(
      only()
        .options.series.slice(1)
        .map((s) => [s.stroke, s.fill]),
    ).toEqual([
      ['#818cf8', '#818cf822'],
      ['#3b4358', '#3b435822'],
    ]);
  });

  it('is not drawn again when its resize observer reports the width it was built with', async () => {
    const observers: (() => void)[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    let width = 812;
    const clientWidth = vi
      .spyOn(HTMLElement.prototype, 'clientWidth', 'get')
      .mockImplementation(() => width);
    try {
      render(ComplianceChart, props);
      await settle();
      expect(only().options.width).toBe(812);
      const report = () => {
        for (const observer of observers) observer();
      };
      // The report when observing starts, at the width the chart was built with.
      report();
      expect(only().sizes).toEqual([]);
      width = 640;
      report();
      width = 200; // narrower than the chart gets
      report();
      report();
      expect(FakeUPlot.instances).toHaveLength(1);
      expect(only().sizes).toEqual([
        { width: 640, height: 280 },
        { width: 280, height: 280 },
      ]);
    } finally {
      clientWidth.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it('builds the chart again when the spans or the loading state change', async () => {
    const { rerender } = render(ComplianceChart, props);
    await settle();
    await rerender({ ...props, loading: true });
    await settle();
    await rerender({ ...props, loading: true, previous: [] });
    await settle();
    expect(FakeUPlot.instances).toHaveLength(3);
    expect(only().data).toEqual([
      [0, 1, 2, 3],
      [50, 75, null, 100],
      [null, null, null, null],
    ]);
  });

  it('shows the period under the pointer, and nothing off the plot', async () => {
    render(ComplianceChart, props);
    await settle();
    const chart = only();
    chart.point(100, 50, 2);
    await tick();
    const tooltip = document.querySelector<HTMLElement>('.tooltip');
    expect(tooltip?.textContent.replace(/\s+/g, ' ').trim()).toBe(
      'S50 Últimas 4 semanas — 4 semanas anteriores 60 %',
    );
    expect([tooltip?.style.left, tooltip?.style.top]).toEqual(['112px', '62px']);
    chart.point(-10, -10, 2);
    await tick();
    expect(document.querySelector('.tooltip')).toBeNull();
    chart.point(100, 50, 9);
    await tick();
    expect(document.querySelector('.tooltip')).toBeNull();
  });

  it('draws a bar for each value, in its half of the slot, from 0 up', async () => {
    const rects: number[][] = [];
    vi.stubGlobal(
      'Path2D',
      class {
        rect(...box: number[]) {
          rects.push(box);
        }
      },
    );
    render(ComplianceChart, props);
    await settle();
    const chart = only();
    // A plot 400 pixels wide from x = 10 and 200 high from y = 8: 100 pixels a slot.
    const u = {
      bbox: { left: 10, top: 8, width: 400, height: 200 },
      data: chart.data,
      valToPos: (value: number, scale: string, canvas?: boolean) =>
        scale === 'x' ? 100 * value + 50 + (canvas ? 10 : 0) : 208 - 2 * value,
    } as unknown as uPlot;
    const [, current, previous] = chart.options.series;
    current?.paths?.(u, 1, 0, 3);
    expect(rects).toEqual([
      [26, 108, 33, 100],
      [126, 58, 33, 150],
      [326, 8, 33, 200],
    ]);
    rects.length = 0;
    previous?.paths?.(u, 2, 0, 0);
    expect(rects).toEqual([[61, 168, 33, 40]]);
    vi.unstubAllGlobals();
  });

  it.each([
    [
      'a placeholder while the statistics load without a series',
      { loading: true, current: [], previous: [] },
      'Cargando gráfico de cumplimiento…',
    ],
    [
      'a notice without data',
      { loading: false, current: [], previous: [] },
      'Aún no hay datos suficientes para mostrar el gráfico.',
    ],
  ])('shows %s', async (_, state, text) => {
    render(ComplianceChart, { ...props, ...state });
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole('img')).toBeNull();
    expect(library.load).not.toHaveBeenCalled();
  });

  it('says so when the library cannot be loaded, and tells the console why', async () => {
    const problem = new Error('chunk missing');
    library.load.mockRejectedValue(problem);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(ComplianceChart, props);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('No se pudo cargar el gráfico.');
    expect(logged).toHaveBeenCalledWith('[ComplianceChart]', problem);
    expect(screen.getByText('Últimas 4 semanas')).toBeTruthy();
  });
});
