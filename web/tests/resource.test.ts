import { beforeEach, describe, expect, it, vi } from 'vitest';

import { Resource } from '../src/stores/resource.svelte';
import { toasts } from '../src/stores/toasts.svelte';

import { deferred, settle, type Deferred } from './support/fake-backend';

interface Item {
  id: string;
  done: boolean;
  tags: string[];
}

/** A fetch whose every call the test answers by hand. */
function manualFetch<T>() {
  const pending: Deferred<T>[] = [];
  const fetch = vi.fn(() => {
    const next = deferred<T>();
    pending.push(next);
    return next.promise;
  });
  return { fetch, pending };
}

describe('resource store: load', () => {
  beforeEach(() => {
    toasts.reset();
  });

  it('keeps the result, and flags loading while the load runs', async () => {
    const { fetch, pending } = manualFetch<number[]>();
    const store = new Resource(fetch);
    expect(store.data).toBeNull();
    const done = store.load();
    expect(store.loading).toBe(true);
    pending[0]?.resolve([1, 2]);
    await done;
    expect(store.data).toEqual([1, 2]);
    expect(store.loading).toBe(false);
    expect(store.error).toBeNull();
  });

  it('keeps the previous data and sets the display text when a load fails', async () => {
    const { fetch, pending } = manualFetch<number[]>();
    const store = new Resource(fetch);
    const first = store.load();
    pending[0]?.resolve([1]);
    await first;
    const second = store.load();
    pending[1]?.reject({ code: 'db', message: 'disk I/O error' });
    await second;
    expect(store.data).toEqual([1]);
    expect(store.error).toBe('Error de base de datos. Inténtalo de nuevo. (disk I/O error)');
    expect(store.loading).toBe(false);

    const third = store.load();
    expect(store.error).toBeNull();
    pending[2]?.resolve([2]);
    await third;
    expect(store.data).toEqual([2]);
  });

  it('returns the load in flight to a second caller and loads once more after it', async () => {
    const { fetch, pending } = manualFetch<string>();
    const store = new Resource(fetch);
    const first = store.load();
    const second = store.load();
    expect(second).toBe(first);
    expect(fetch).toHaveBeenCalledTimes(1);
    pending[0]?.resolve('old');
    await settle();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(store.loading).toBe(true);
    pending[1]?.resolve('new');
    await first;
    expect(store.data).toBe('new');
    expect(store.loading).toBe(false);
  });

  it('tells listeners about every record it receives, until they unsubscribe', async () => {
    const { fetch, pending } = manualFetch<string>();
    const store = new Resource(fetch);
    const seen: string[] = [];
    const stop = store.onReceived((value) => seen.push(value));
    const first = store.load();
    pending[0]?.resolve('a');
    await first;
    stop();
    const second = store.load();
    pending[1]?.resolve('b');
    await second;
    expect(seen).toEqual(['a']);
  });
});

describe('resource store: invalidate', () => {
  it('two invalidations during a load cause exactly one more load', async () => {
    const { fetch, pending } = manualFetch<string>();
    const store = new Resource(fetch);
    const initial = store.load();
    pending[0]?.resolve('v1');
    await initial;

    const reload = store.load();
    void store.invalidate();
    void store.invalidate();
    expect(fetch).toHaveBeenCalledTimes(2);
    pending[1]?.resolve('v2');
    await settle();
    expect(fetch).toHaveBeenCalledTimes(3);
    pending[2]?.resolve('v3');
    await reload;
    await settle();
    expect(fetch).toHaveBeenCalledTimes(3);
    expect(store.data).toBe('v3');
  });

  it('loads nothing for a store that never loaded', async () => {
    const { fetch } = manualFetch<string>();
    const store = new Resource(fetch);
    await store.invalidate();
    await store.invalidate();
    expect(fetch).not.toHaveBeenCalled();
    expect(store.data).toBeNull();
  });

  it('loads again at once when there is data and no load runs', async () => {
    const { fetch, pending } = manualFetch<string>();
    const store = new Resource(fetch);
    const initial = store.load();
    pending[0]?.resolve('v1');
    await initial;
    const again = store.invalidate();
    expect(fetch).toHaveBeenCalledTimes(2);
    pending[1]?.resolve('v2');
    await again;
    expect(store.data).toBe('v2');
  });

  it('loads once more after a first load that a change overtook', async () => {
    // A view asked for the store; its first load may read what was there before the change.
    const { fetch, pending } = manualFetch<string>();
    const store = new Resource(fetch);
    const initial = store.load();
    void store.invalidate();
    void store.invalidate();
    pending[0]?.resolve('before the change');
    await settle();
    expect(fetch).toHaveBeenCalledTimes(2);
    pending[1]?.resolve('after the change');
    await initial;
    await settle();
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(store.data).toBe('after the change');
  });
});

describe('resource store: mutate', () => {
  beforeEach(() => {
    toasts.reset();
  });

  async function loaded(items: Item[]) {
    const store = new Resource(() => Promise.resolve(items));
    await store.load();
    return store;
  }

  it('applies the change at once and shows the success toast', async () => {
    const store = await loaded([{ id: 'a', done: false, tags: [] }]);
    const remote = deferred<string>();
    const result = store.mutate({
      optimistic: (items) => {
        const first = items[0];
        if (first) first.done = true;
      },
      remote: () => remote.promise,
      successMessage: 'Hecho.',
    });
    expect(store.data?.[0]?.done).toBe(true);
    remote.resolve('answer');
    expect(await result).toBe('answer');
    expect(store.data?.[0]?.done).toBe(true);
    expect(toasts.items.map((toast) => [toast.severity, toast.message])).toEqual([
      ['success', 'Hecho.'],
    ]);
  });

  it('does not reload on success: the data-changed event does that', async () => {
    const fetch = vi.fn(() => Promise.resolve([1]));
    const store = new Resource(fetch);
    await store.load();
    await store.mutate({ remote: () => Promise.resolve(null) });
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(toasts.items).toEqual([]);
  });

  it('puts back a deep copy of the data as it was, sets the error and shows it', async () => {
    const store = await loaded([{ id: 'a', done: false, tags: ['x'] }]);
    const result = await store.mutate({
      optimistic: (items) => {
        const first = items[0];
        if (first) {
          first.done = true;
          first.tags.push('y');
        }
        items.push({ id: 'b', done: true, tags: [] });
      },
      remote: () => Promise.reject({ code: 'conflict', message: 'unique constraint violation' }),
      successMessage: 'Hecho.',
    });
    expect(result).toBeNull();
    expect(store.data).toEqual([{ id: 'a', done: false, tags: ['x'] }]);
    const text = 'Ya existe un elemento con esos datos. (unique constraint violation)';
    expect(store.error).toBe(text);
    expect(toasts.items.map((toast) => [toast.severity, toast.message])).toEqual([['error', text]]);
  });

  it('rolls back at once, then shows what the backend holds after a reload in between', async () => {
    const { fetch, pending } = manualFetch<Item[]>();
    const store = new Resource(fetch);
    const a = { id: 'a', done: false, tags: [] };
    const b = { id: 'b', done: false, tags: [] };
    const initial = store.load();
    pending[0]?.resolve([a]);
    await initial;

    const failing = deferred<null>();
    const change = store.mutate({
      optimistic: (items) => {
        const item = items[0];
        if (item) item.done = true;
      },
      remote: () => failing.promise,
    });
    const reload = store.load();
    pending[1]?.resolve([a, b]);
    await reload;
    expect(store.data?.map((item) => item.id)).toEqual(['a', 'b']);

    failing.reject({ code: 'db', message: 'database is locked' });
    expect(await change).toBeNull();
    // At once: not the refused change any more, even if the copy is older than the last load.
    expect(store.data).toEqual([a]);
    expect(fetch).toHaveBeenCalledTimes(3);
    pending[2]?.resolve([a, b]);
    await settle();
    expect(store.data).toEqual([a, b]);
    expect(store.error).toBe('Error de base de datos. Inténtalo de nuevo. (database is locked)');
  });

  it('keeps a load that finished during a change begun without data', async () => {
    const { fetch, pending } = manualFetch<Item[]>();
    const store = new Resource(fetch);
    const failing = deferred<null>();
    const change = store.mutate({ remote: () => failing.promise });
    const initial = store.load();
    pending[0]?.resolve([{ id: 'a', done: false, tags: [] }]);
    await initial;
    failing.reject('refused');
    expect(await change).toBeNull();
    await settle();
    pending[1]?.resolve([{ id: 'a', done: true, tags: [] }]);
    await settle();
    expect(store.data).toEqual([{ id: 'a', done: true, tags: [] }]);
  });

  it('restores the copy taken when its own change began, even after later changes', async () => {
    const store = await loaded([{ id: 'a', done: false, tags: [] }]);
    const failing = deferred<null>();
    const first = store.mutate({
      optimistic: (items) => {
        const item = items[0];
        if (item) item.tags.push('first');
      },
      remote: () => failing.promise,
    });
    const second = store.mutate({
      optimistic: (items) => {
        const item = items[0];
        if (item) item.done = true;
      },
      remote: () => Promise.resolve('ok'),
    });
    expect(await second).toBe('ok');
    failing.reject('refused');
    expect(await first).toBeNull();
    expect(store.data).toEqual([{ id: 'a', done: false, tags: [] }]);
  });

  it('ignores a failing optimistic change and still sends the change', async () => {
    const store = await loaded([{ id: 'a', done: false, tags: [] }]);
    const remote = vi.fn(() => Promise.resolve('sent'));
    const result = await store.mutate({
      optimistic: () => {
        throw new Error('cannot apply');
      },
      remote,
    });
    expect(result).toBe('sent');
    expect(remote).toHaveBeenCalledTimes(1);
  });

  it('skips the optimistic change while there is no data', async () => {
    const store = new Resource<Item[]>(() => Promise.resolve([]));
    const optimistic = vi.fn();
    await store.mutate({ optimistic, remote: () => Promise.resolve(1) });
    expect(optimistic).not.toHaveBeenCalled();
    expect(store.data).toBeNull();
  });

  it('sets the error from an error value', () => {
    const store = new Resource(() => Promise.resolve(1));
    store.setErrorPayload({ code: 'io', message: 'permission denied', details: { field: 'path' } });
    expect(store.error).toBe(
      'path: Error de lectura o escritura. Inténtalo de nuevo. (permission denied)',
    );
  });
});
