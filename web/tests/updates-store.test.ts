import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { setBackend, type Backend, type UpdaterEvent } from '../src/lib/backend';
import type { UpdateCheckResult } from '../src/lib/types';
import { toasts } from '../src/stores/toasts.svelte';
import { noUpdateReadyText, restartingText, UpdatesStore } from '../src/stores/updates.svelte';

import { deferred, FakeBackend, settle } from './support/fake-backend';

const result = (fields: Partial<UpdateCheckResult>): UpdateCheckResult => ({
  status: 'uptodate',
  currentVersion: '1.0.1',
  version: null,
  date: null,
  notes: null,
  rid: null,
  message: null,
  ...fields,
});

const available = (rid: number, version = '1.2.0') =>
  result({
    status: 'available',
    rid,
    version,
    date: '2026-11-20T10:00:00Z',
    notes: 'Mejoras',
  });

let fake: FakeBackend;
let previous: Backend;

beforeEach(() => {
  fake = new FakeBackend();
  previous = setBackend(fake);
  toasts.reset();
});

afterEach(() => {
  setBackend(previous);
  toasts.reset();
});

/** A store after a check answered with `answer` (or rejected with it). */
async function checked(answer: UpdateCheckResult | { reject: unknown }) {
  const store = new UpdatesStore();
  fake.respond('check_updates', () => {
    if ('reject' in answer) throw answer.reject;
    return answer;
  });
  await store.check();
  return store;
}

const view = (store: UpdatesStore) => ({
  state: store.state,
  version: store.version,
  date: store.date,
  notes: store.notes,
  message: store.message,
  rid: store.rid,
});

describe('updates store: check', () => {
  it('is checking, with the message cleared, until the answer comes', async () => {
    const store = await checked({ reject: { code: 'db', message: 'x' } });
    const answer = deferred<UpdateCheckResult>();
    fake.respond('check_updates', () => answer.promise);
    const running = store.check();
    expect(store.state).toBe('checking');
    expect(store.message).toBeNull();
    answer.resolve(result({}));
    await running;
    expect(store.state).toBe('upToDate');
  });

  it.each([
    [
      'an available release with its handle',
      available(7),
      {
        state: 'available',
        version: '1.2.0',
        date: '2026-11-20T10:00:00Z',
        notes: 'Mejoras',
        message: null,
        rid: 7,
      },
    ],
    [
      'an available release without a handle',
      result({ status: 'available', version: '1.2.0' }),
      { state: 'error', message: 'No se pudo comprobar', rid: null },
    ],
    [
      'an available release without a version, with a message',
      result({ status: 'available', rid: 3, message: 'Sin versión' }),
      { state: 'error', message: 'Sin versión', rid: null },
    ],
    [
      'an error with its message',
      result({ status: 'error', message: 'No se pudo comprobar' }),
      { state: 'error', message: 'No se pudo comprobar', rid: null },
    ],
    [
      'an error without a message',
      result({ status: 'error' }),
      { state: 'error', message: 'No se pudo comprobar', rid: null },
    ],
    ['up to date', result({}), { state: 'upToDate', version: null, message: null, rid: null }],
    [
      'a status nobody knows',
      result({ status: 'later' as 'uptodate' }),
      { state: 'upToDate', rid: null },
    ],
    [
      'a rejected call',
      { reject: { code: 'io', message: 'worker lost' } },
      {
        state: 'error',
        message: 'Error de lectura o escritura. Inténtalo de nuevo. (worker lost)',
        rid: null,
      },
    ],
  ])('takes %s', async (_name, answer, expected) => {
    const store = await checked(answer);
    expect(view(store)).toMatchObject(expected);
    expect(fake.released).toEqual([]);
  });

  it.each([
    // earlier answer, later answer, handles released, handle held after
    ['a different release', available(1), available(2), [1], 2],
    ['the same handle again', available(1), available(1), [], 1],
    ['an error (the handle stays)', available(1), result({ status: 'error' }), [], 1],
    ['up to date', available(1), result({}), [1], null],
  ])('after a found release, %s', async (_name, first, second, released, held) => {
    const store = await checked(first);
    fake.respond('check_updates', () => second);
    await store.check();
    await settle();
    expect(fake.released).toEqual(released);
    expect(store.rid).toBe(held);
  });
});

describe('updates store: the "update-check" event', () => {
  async function listening() {
    const store = new UpdatesStore();
    await store.init();
    return store;
  }

  it('subscribes once however often init is called', async () => {
    const store = await listening();
    await store.init();
    expect(fake.listenerCount('update-check')).toBe(1);
  });

  it('takes an available release and says so in an info toast', async () => {
    const store = await listening();
    fake.emit('update-check', available(4, '2.0.0'));
    expect(view(store)).toMatchObject({ state: 'available', version: '2.0.0', rid: 4 });
    expect(toasts.items.map((t) => [t.severity, t.message])).toEqual([
      ['info', 'Actualización disponible: v2.0.0'],
    ]);
  });

  it.each([
    ['without a handle', result({ status: 'available', version: '2.0.0' })],
    ['without a version', result({ status: 'available', rid: 4 })],
  ])('ignores an available release %s', async (_name, payload) => {
    const store = await listening();
    fake.emit('update-check', available(1));
    toasts.reset();
    fake.emit('update-check', payload);
    expect(view(store)).toMatchObject({ state: 'available', version: '1.2.0', rid: 1 });
    expect(toasts.items).toEqual([]);
  });

  it('shows an error and keeps the handle', async () => {
    const store = await listening();
    fake.emit('update-check', available(1));
    fake.emit('update-check', result({ status: 'error', message: null }));
    expect(view(store)).toMatchObject({ state: 'error', message: 'No se pudo comprobar', rid: 1 });
    await settle();
    expect(fake.released).toEqual([]);
  });

  it('takes any other status as up to date and releases the handle', async () => {
    const store = await listening();
    fake.emit('update-check', available(1));
    fake.emit('update-check', result({}));
    await settle();
    expect(view(store)).toMatchObject({ state: 'upToDate', version: null, rid: null });
    expect(fake.released).toEqual([1]);
  });

  it('leaves a running download alone and releases the handle it offers', async () => {
    const store = await listening();
    fake.emit('update-check', available(1));
    const download = deferred<undefined>();
    fake.downloadAndInstall = () => download.promise;
    const installing = store.install();
    fake.emit('update-check', available(2));
    fake.emit('update-check', result({}));
    expect(store.state).toBe('downloading');
    await settle();
    expect(fake.released).toEqual([2]);
    download.resolve(undefined);
    await installing;
    expect(store.state).toBe('upToDate');
  });
});

describe('updates store: install', () => {
  it('without a found release is an error', async () => {
    const store = new UpdatesStore();
    await store.install();
    expect(view(store)).toMatchObject({ state: 'error', message: noUpdateReadyText });
    expect(fake.restarts).toBe(0);
  });

  it('downloads with progress, restarts, and then drops the release', async () => {
    const store = await checked(available(9));
    const events: ((event: UpdaterEvent) => void)[] = [];
    const download = deferred<undefined>();
    let rid: number | null = null;
    fake.downloadAndInstall = (id, onEvent) => {
      rid = id;
      events.push(onEvent);
      return download.promise;
    };
    const installing = store.install();
    expect(rid).toBe(9);
    expect([store.state, store.downloaded, store.total, store.progressRatio]).toEqual([
      'downloading',
      0,
      null,
      null,
    ]);
    const send = (event: UpdaterEvent) => {
      events[0]?.(event);
    };
    send({ event: 'Started', data: { contentLength: 1000 } });
    send({ event: 'Progress', data: { chunkLength: 400 } });
    expect([store.downloaded, store.total, store.progressRatio]).toEqual([400, 1000, 0.4]);
    send({ event: 'Progress', data: { chunkLength: 600 } });
    send({ event: 'Finished' });
    expect(store.progressRatio).toBe(1);
    expect(fake.restarts).toBe(0);
    download.resolve(undefined);
    await installing;
    await settle();
    expect(fake.restarts).toBe(1);
    expect(view(store)).toMatchObject({ state: 'upToDate', version: null, notes: null, rid: null });
    expect(fake.released).toEqual([9]);
    expect(toasts.items.map((t) => [t.severity, t.message])).toEqual([['success', restartingText]]);
  });

  it('shows no percentage while the size is unknown', async () => {
    const store = await checked(available(9));
    const download = deferred<undefined>();
    fake.downloadAndInstall = (_id, onEvent) => {
      onEvent({ event: 'Started', data: {} });
      onEvent({ event: 'Progress', data: { chunkLength: 4096 } });
      return download.promise;
    };
    const installing = store.install();
    expect([store.downloaded, store.total, store.progressRatio]).toEqual([4096, null, null]);
    download.resolve(undefined);
    await installing;
  });

  it.each([
    [
      'a bad signature',
      { download: 'signature verification failed: the signature does not match the file' },
      'La actualización no es válida: no se pudo verificar su firma. No se instalará.',
    ],
    [
      'a release signed for another version',
      { download: 'the release is signed for version 1.1.0, not 1.2.0' },
      'La actualización no es válida: no se pudo verificar su firma. No se instalará.',
    ],
    [
      'a network failure',
      { download: 'error sending request to <url> (Connection refused)' },
      'No se pudo descargar la actualización. Comprueba tu conexión e inténtalo de nuevo.',
    ],
    [
      'a failed installation',
      { download: 'install failed: cannot replace /opt/brivel: Permission denied' },
      'No se pudo instalar la actualización. Inténtalo de nuevo.',
    ],
    [
      'an error value from the shell',
      { download: { code: 'unsupported', message: 'the updater is not available in this build' } },
      'Operación no compatible con esta versión. (the updater is not available in this build)',
    ],
    [
      'a failed restart',
      { restart: { code: 'io', message: 'Permission denied' } },
      'Error de lectura o escritura. Inténtalo de nuevo. (Permission denied)',
    ],
  ])('after %s is an error and releases the handle', async (_name, failure, message) => {
    const store = await checked(available(5));
    fake.downloadAndInstall = () =>
      'download' in failure ? Promise.reject(failure.download) : Promise.resolve();
    if ('restart' in failure) fake.restart = () => Promise.reject(failure.restart);
    await store.install();
    await settle();
    expect(view(store)).toMatchObject({ state: 'error', message, rid: null });
    expect(fake.released).toEqual([5]);
    expect(toasts.items).toEqual([]);
    // A new check starts clean: the same handle offered again is taken as new.
    fake.respond('check_updates', () => available(5));
    await store.check();
    expect(store.rid).toBe(5);
  });

  it('is an error on a shell without an updater', async () => {
    const store = await checked(available(5));
    Object.defineProperty(fake, 'downloadAndInstall', { value: undefined });
    await store.install();
    expect(view(store)).toMatchObject({
      state: 'error',
      message:
        'Operación no compatible con esta versión. (the updater is not available in this build)',
      rid: null,
    });
  });
});
