import { fireEvent, render, screen } from '@testing-library/svelte';
import type { Component } from 'svelte';
import { describe, expect, it, vi } from 'vitest';

import LazyViewHost from '../src/components/LazyViewHost.svelte';
import Spinner from '../src/components/Spinner.svelte';
import { LazyView } from '../src/views/lazy-view.svelte';

import { deferred, settle } from './support/fake-backend';

// A small real component stands in for a view.
const shown = Spinner as unknown as Component;

describe('LazyView', () => {
  it('fetches its view once, however often it is asked for', async () => {
    const fetch = vi.fn(() => Promise.resolve({ default: shown }));
    const view = new LazyView(fetch);
    expect(view.component).toBeNull();
    await Promise.all([view.load(), view.load()]);
    await view.load();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(view.component).toBe(shown);
  });

  it('forgets a failed fetch, so that the next load asks again', async () => {
    const fetch = vi
      .fn<() => Promise<{ default: Component }>>()
      .mockRejectedValueOnce(new Error('chunk missing'))
      .mockResolvedValueOnce({ default: shown });
    const view = new LazyView(fetch);
    await view.load();
    expect(view.failed).toBe(true);
    expect(view.component).toBeNull();
    await view.load();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(view.failed).toBe(false);
    expect(view.component).toBe(shown);
  });
});

describe('LazyViewHost', () => {
  it('shows nothing while the view is fetched, then the view', async () => {
    const answer = deferred<{ default: Component }>();
    const view = new LazyView(() => answer.promise);
    const { container } = render(LazyViewHost, { view });
    await settle();
    expect(container.textContent.trim()).toBe('');
    answer.resolve({ default: shown });
    await settle();
    expect(container.querySelector('.spinner')).not.toBeNull();
  });

  it('offers to try again after a failed fetch', async () => {
    const fetch = vi
      .fn<() => Promise<{ default: Component }>>()
      .mockRejectedValueOnce(new Error('chunk missing'))
      .mockResolvedValueOnce({ default: shown });
    const { container } = render(LazyViewHost, { view: new LazyView(fetch) });
    await settle();
    expect(screen.getByRole('heading', { name: 'No se pudo cargar esta vista.' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Reintentar' }));
    await settle();
    expect(screen.queryByText('No se pudo cargar esta vista.')).toBeNull();
    expect(container.querySelector('.spinner')).not.toBeNull();
  });
});
