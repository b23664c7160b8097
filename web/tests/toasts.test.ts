import { beforeEach, describe, expect, it, vi } from 'vitest';

import { ToastQueue } from '../src/stores/toasts.svelte';

describe('toast queue', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('numbers toasts from 1 and keeps the newest last', () => {
    const queue = new ToastQueue();
    queue.success('a');
    queue.error('b');
    queue.info('c');
    expect(queue.items).toEqual([
      { id: 1, severity: 'success', message: 'a' },
      { id: 2, severity: 'error', message: 'b' },
      { id: 3, severity: 'info', message: 'c' },
    ]);
  });

  it('removes success and info toasts after 4000 ms and error toasts after 6000 ms', () => {
    const queue = new ToastQueue();
    queue.success('ok');
    queue.info('fyi');
    queue.error('bad');
    vi.advanceTimersByTime(3999);
    expect(queue.items.map((toast) => toast.message)).toEqual(['ok', 'fyi', 'bad']);
    vi.advanceTimersByTime(1);
    expect(queue.items.map((toast) => toast.message)).toEqual(['bad']);
    vi.advanceTimersByTime(1999);
    expect(queue.items).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(queue.items).toEqual([]);
  });

  it('dismisses one toast at once, by id, and its timer no longer fires', () => {
    const queue = new ToastQueue();
    const first = queue.error('first');
    queue.error('second');
    queue.dismiss(first);
    expect(queue.items.map((toast) => toast.id)).toEqual([2]);
    const third = queue.info('third');
    expect(third).toBe(3);
    vi.advanceTimersByTime(4000);
    expect(queue.items.map((toast) => toast.id)).toEqual([2]);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('shows three toasts at the most, the oldest making room for a new one', () => {
    const queue = new ToastQueue();
    for (const message of ['a', 'b', 'c', 'd', 'e']) queue.success(message);
    expect(queue.items.map((toast) => [toast.id, toast.message])).toEqual([
      [3, 'c'],
      [4, 'd'],
      [5, 'e'],
    ]);
    // The toasts pushed out left no timer behind.
    expect(vi.getTimerCount()).toBe(3);
  });

  it('renews a toast equal to one on screen instead of stacking a copy', () => {
    const queue = new ToastQueue();
    const first = queue.success('Ajustes guardados.');
    queue.error('Ajustes guardados.');
    vi.advanceTimersByTime(3000);
    expect(queue.success('Ajustes guardados.')).toBe(first);
    expect(queue.items.map((toast) => [toast.id, toast.severity])).toEqual([
      [1, 'success'],
      [2, 'error'],
    ]);
    // Its lifetime starts again from the renewal.
    vi.advanceTimersByTime(3999);
    expect(queue.items.map((toast) => toast.id)).toEqual([1]);
    vi.advanceTimersByTime(1);
    expect(queue.items).toEqual([]);
    // Once gone, the same text is a new toast.
    expect(queue.success('Ajustes guardados.')).toBe(3);
  });
});
