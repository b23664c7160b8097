import { render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';

import ProgressiveHarness from './support/ProgressiveHarness.svelte';

/** Lets animation frames and the tasks they schedule run until the list settles or gives up. */
async function frames(count: number): Promise<void> {
  for (let i = 0; i < count; i += 1) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

const items = (n: number) => Array.from({ length: n }, (_, i) => `tarea ${i + 1}`);
const rows = () => screen.getByRole('list', { name: 'Tareas' }).querySelectorAll('li');

describe('progressive list', () => {
  it('draws the first rows at once and every other row a batch per frame', async () => {
    render(ProgressiveHarness, { items: items(23), initial: 5, batch: 4 });
    const list = screen.getByRole('list', { name: 'Tareas' });
    expect(rows()).toHaveLength(5);
    expect(list.getAttribute('aria-busy')).toBe('true');
    await frames(1);
    expect(rows()).toHaveLength(9);
    await frames(10);
    expect(rows()).toHaveLength(23);
    expect([...rows()].map((li) => li.textContent)).toEqual(items(23));
    expect(list.hasAttribute('aria-busy')).toBe(false);
  });

  it('keeps what it drew when the items change, and draws new ones', async () => {
    const view = render(ProgressiveHarness, { items: items(6), initial: 2, batch: 2 });
    await frames(5);
    expect(rows()).toHaveLength(6);
    await view.rerender({ items: ['nueva', ...items(8)] });
    expect(rows()).toHaveLength(6);
    await frames(5);
    expect([...rows()].map((li) => li.textContent)).toEqual(['nueva', ...items(8)]);
  });

  it('draws a short list whole', () => {
    render(ProgressiveHarness, { items: items(3), initial: 40 });
    expect(rows()).toHaveLength(3);
  });
});
