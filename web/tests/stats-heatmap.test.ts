import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';

import ActivityHeatmap from '../src/views/stats/ActivityHeatmap.svelte';

// Wednesday 17 December 2025 to Wednesday 16 December 2026.
const from = '2025-12-17';
const to = '2026-12-16';
const entries = [
  { date: '2026-12-16', count: 9, level: 7 },
  { date: '2026-12-09', count: 3, level: 2 },
  { date: '2026-06-01', count: 1, level: 0.5 },
  { date: '2025-12-16', count: 4, level: 3 },
];

function cell(date: string): HTMLElement {
  const found = document.querySelector<HTMLElement>(`[role="gridcell"][data-date="${date}"]`);
  if (found === null) throw new Error(`no cell for ${date}`);
  return found;
}

describe('ActivityHeatmap', () => {
  it('draws one focusable cell a day, graded, with its long date and count', () => {
    render(ActivityHeatmap, { entries, from, to, loading: false });
    const grid = screen.getByRole('grid');
    const cells = within(grid).getAllByRole('gridcell');
    expect(cells).toHaveLength(365);
    expect(within(grid).getAllByRole('row')).toHaveLength(7);
    expect(cell('2026-12-16').className).toContain('level-4');
    expect(cell('2026-06-01').className).toContain('level-0');
    expect(cell('2026-12-09').getAttribute('aria-label')).toBe(
      'miércoles, 9 de diciembre de 2026 — 3 acciones',
    );
    expect(cell('2026-06-01').getAttribute('aria-label')).toBe(
      'lunes, 1 de junio de 2026 — 1 acción',
    );
    // Monday 15 and Tuesday 16 December 2025 lie before the range: nothing drawn there.
    expect(document.querySelector('[data-date="2025-12-16"]')).toBeNull();
    expect(cell('2025-12-17').style.left).toBe('0px');
    expect(cell('2026-12-16').style.left).toBe(`${52 * 17}px`);
    expect(screen.getByRole('region', { name: 'Calendario de calor, desplazable' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Actividad del último año' })).toBeTruthy();
  });

  it('is one tab stop, today at first, and the arrow keys move the focus', async () => {
    render(ActivityHeatmap, { entries, from, to, loading: false });
    const stops = () =>
      screen.getAllByRole('gridcell').filter((c) => c.getAttribute('tabindex') === '0');
    expect(stops()).toEqual([cell('2026-12-16')]);
    const moves: [string, string][] = [
      ['ArrowLeft', '2026-12-09'],
      ['ArrowUp', '2026-12-08'],
      ['ArrowUp', '2026-12-07'],
      ['ArrowUp', '2026-12-07'],
      ['ArrowDown', '2026-12-08'],
      ['Enter', '2026-12-08'],
    ];
    cell('2026-12-16').focus();
    for (const [key, date] of moves) {
      await fireEvent.keyDown(document.activeElement ?? document.body, { key });
      expect(document.activeElement).toBe(cell(date));
      expect(stops()).toEqual([cell(date)]);
    }
  });

  it('keeps the focus on the last cell of the bottom row when going right', async () => {
    render(ActivityHeatmap, { entries, from, to, loading: false });
    cell('2026-12-13').focus();
    await fireEvent.keyDown(cell('2026-12-13'), { key: 'ArrowRight' });
    expect(document.activeElement).toBe(cell('2026-12-13'));
    await fireEvent.keyDown(cell('2026-12-13'), { key: 'ArrowDown' });
    expect(document.activeElement).toBe(cell('2026-12-13'));
  });

  it('shows the day, its count and its level above a focused cell', async () => {
    render(ActivityHeatmap, { entries, from, to, loading: false });
    await fireEvent.focusIn(cell('2026-12-09'));
    const tooltip = document.querySelector('.tooltip');
    expect(tooltip?.textContent.replace(/\s+/g, ' ').trim()).toBe('2026-12-09 3 acciones Media');
    await fireEvent.focusOut(cell('2026-12-09'));
    expect(document.querySelector('.tooltip')).toBeNull();
    await fireEvent.pointerOver(cell('2026-12-16'));
    expect(document.querySelector('.tooltip')?.textContent).toContain('Muy alta');
  });

  it('repeats the data in a table for assistive technology, once the view is painted', async () => {
    render(ActivityHeatmap, { entries, from, to, loading: false });
    expect(screen.queryByRole('table')).toBeNull();
    const table = await screen.findByRole('table', {
      name: 'Calendario de calor: actividad diaria',
    });
    const headers = within(table)
      .getAllByRole('columnheader')
      .map((h) => h.textContent);
    expect(headers).toEqual(['Fecha', 'Acciones', 'Nivel']);
    const rows = within(table).getAllByRole('row').slice(1);
    expect(rows).toHaveLength(365);
    const text = (row: HTMLElement | undefined) =>
      [...(row?.querySelectorAll('td') ?? [])].map((td) => td.textContent);
    expect(text(rows[0])).toEqual(['2025-12-17', '0', 'Sin actividad']);
    expect(text(rows.at(-1))).toEqual(['2026-12-16', '9', 'Muy alta']);
  });

  it('names the months above their first column', () => {
    render(ActivityHeatmap, { entries: [], from, to, loading: false });
    const months = [...document.querySelectorAll<HTMLElement>('.month')];
    expect(months.map((m) => m.textContent)).toEqual([
      'ene',
      'feb',
      'mar',
      'abr',
      'may',
      'jun',
      'jul',
      'ago',
      'sep',
      'oct',
      'nov',
      'dic',
    ]);
    expect(months[0]?.style.left).toBe(`${2 * 17}px`);
  });

  it.each([
    [true, [], true],
    [true, entries, false],
    [false, [], false],
  ])('loading %s with %o entries says it is loading: %s', (loading, shown, expected) => {
    render(ActivityHeatmap, { entries: shown, from, to, loading });
    expect(screen.queryByText('Cargando calendario…') !== null).toBe(expected);
  });
});
