import { beforeEach, describe, expect, it, vi } from 'vitest';

import { FakeUPlot } from './support/fake-uplot';

const imports = vi.hoisted(() => ({ count: 0, language: '' }));

vi.mock('uplot', () => {
  imports.count += 1;
  imports.language = navigator.language;
  return { default: FakeUPlot };
});

function stylesheets(): HTMLLinkElement[] {
  return [...document.head.querySelectorAll<HTMLLinkElement>('link[data-chart-library]')];
}

describe('chart library', () => {
  beforeEach(() => {
    vi.resetModules();
    performance.clearMarks();
    imports.count = 0;
    for (const link of stylesheets()) link.remove();
  });

  it('is fetched once, with its stylesheet added to the document once', async () => {
    const { loadChartLibrary } = await import('../src/views/stats/chart-library');
    const first = loadChartLibrary();
    const second = loadChartLibrary();
    expect(stylesheets()).toHaveLength(1);
    stylesheets()[0]?.dispatchEvent(new Event('load'));
    expect(await first).toBe(FakeUPlot);
    expect(await second).toBe(FakeUPlot);
    expect(await loadChartLibrary()).toBe(FakeUPlot);
    expect(stylesheets()).toHaveLength(1);
    expect(stylesheets()[0]?.rel).toBe('stylesheet');
    expect(imports.count).toBe(1);
    const marks = (name: string) => performance.getEntriesByName(name, 'mark').length;
    expect([marks('chart-library-requested'), marks('chart-library-ready')]).toEqual([1, 1]);
  });

  it('passes a failed stylesheet on, takes it out and tries again next time', async () => {
    const { loadChartLibrary } = await import('../src/views/stats/chart-library');
    const first = loadChartLibrary();
    stylesheets()[0]?.dispatchEvent(new Event('error'));
    await expect(first).rejects.toThrow(/stylesheet/);
    expect(stylesheets()).toHaveLength(0);
    const again = loadChartLibrary();
    expect(stylesheets()).toHaveLength(1);
    stylesheets()[0]?.dispatchEvent(new Event('load'));
    expect(await again).toBe(FakeUPlot);
  });

  it('passes a failed import on and asks again next time', async () => {
    vi.doMock('uplot', () => {
      throw new Error('offline');
    });
    const { loadChartLibrary } = await import('../src/views/stats/chart-library');
    const first = loadChartLibrary();
    stylesheets()[0]?.dispatchEvent(new Event('load'));
    await expect(first).rejects.toThrow();
    vi.doMock('uplot', () => ({ default: FakeUPlot }));
    expect(await loadChartLibrary()).toBe(FakeUPlot);
    // The stylesheet had arrived: it is not added a second time.
    expect(stylesheets()).toHaveLength(1);
  });

  it('loads under a valid language when the browser reports none ("C")', async () => {
    vi.doMock('uplot', () => {
      imports.language = navigator.language;
      return { default: FakeUPlot };
    });
    const { loadChartLibrary } = await import('../src/views/stats/chart-library');
    Object.defineProperty(navigator, 'language', { configurable: true, value: 'C' });
    try {
      const loaded = loadChartLibrary();
      stylesheets()[0]?.dispatchEvent(new Event('load'));
      expect(await loaded).toBe(FakeUPlot);
      expect(imports.language).toBe('es-ES');
    } finally {
      Reflect.deleteProperty(navigator, 'language');
    }
    expect(navigator.language).not.toBe('es-ES');
  });
});
