import { fireEvent, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { addDays, todayKey } from '../src/lib/dates';
import type { PeriodRow } from '../src/lib/types';
import PeriodGrid from '../src/views/challenges/PeriodGrid.svelte';

import { settle } from './support/fake-backend';

// Ten years of a daily challenge, up to today.
function history(count: number): PeriodRow[] {
  const first = addDays(todayKey(), -(count - 1));
  return Array.from({ length: count }, (_, index) => {
    const day = addDays(first, index);
    return { periodIndex: index, periodStart: day, periodEnd: day, status: 'pending' };
  });
}

// The scrolling box shows 320 px of the grid, at its top (the page has no layout of its own).
function layOut() {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
    this: HTMLElement,
  ) {
    return this.classList.contains('scroller') ? 320 : 0;
  });
}

const drawn = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>('[data-at]')].map((entry) =>
    Number(entry.dataset.at),
  );

afterEach(() => {
  vi.restoreAllMocks();
});

describe('PeriodGrid', () => {
  it('draws every row of a grid that is not laid out', async () => {
    const { container } = render(PeriodGrid, {
      periods: history(60),
      today: todayKey(),
      readOnly: false,
      oncycle: vi.fn(),
    });
    await settle();
    expect(drawn(container)).toHaveLength(60);
  });

  it('draws the rows in view and the tab stop, and counts every row', async () => {
    layOut();
    const { container } = render(PeriodGrid, {
      periods: history(3650),
      today: todayKey(),
      readOnly: false,
      oncycle: vi.fn(),
    });
    await settle();
    const grid = container.querySelector('[role="grid"]');
    expect(grid?.getAttribute('aria-rowcount')).toBe('522');
    const shown = drawn(container);
    expect(shown.length).toBeLessThan(200);
    expect(shown).toContain(0);
    // The latest period holds the one tab stop, though far from the rows in view.
    expect(shown).toContain(3649);
    const stop = container.querySelector('[tabindex="0"]');
    expect(stop?.getAttribute('data-at')).toBe('3649');
    expect(container.querySelector('[role="row"]:last-child')?.getAttribute('aria-rowindex')).toBe(
      '522',
    );
  });

  it('draws and focuses an entry the arrow keys reach outside the rows drawn', async () => {
    layOut();
    const { container } = render(PeriodGrid, {
      periods: history(3650),
      today: todayKey(),
      readOnly: false,
      oncycle: vi.fn(),
    });
    await settle();
    const latest = container.querySelector<HTMLElement>('[data-at="3649"]');
    latest?.focus();
    expect(drawn(container)).not.toContain(3642);
    await fireEvent.keyDown(latest as HTMLElement, { key: 'ArrowUp' });
    await settle();
    expect(document.activeElement?.getAttribute('data-at')).toBe('3642');
    expect(document.activeElement?.getAttribute('tabindex')).toBe('0');
  });
});
