import { describe, expect, it, vi } from 'vitest';

import { desktopBackend, type DesktopBridge, type UpdaterEvent } from '../src/lib/backend';

function bridge(overrides: Partial<DesktopBridge> = {}): DesktopBridge {
  return {
    invoke: vi.fn(() => Promise.resolve('result')),
    listen: vi.fn(() => () => undefined),
    dialog: {
      save: vi.fn(() => Promise.resolve('/tmp/x.json')),
      open: vi.fn(() => Promise.resolve(null)),
    },
    process: { restart: vi.fn(() => Promise.resolve(undefined)) },
    resources: { close: vi.fn(() => Promise.resolve(true)) },
    ...overrides,
  };
}

describe('desktop backend', () => {
  it('passes commands, dialogs and resources through to the bridge', async () => {
    const b = bridge();
    const backend = desktopBackend(() => b);
    await expect(backend.invoke('list_tasks', { filter: 'all' })).resolves.toBe('result');
    expect(b.invoke).toHaveBeenCalledWith('list_tasks', { filter: 'all' });
    await expect(backend.saveDialog('brivel-backup-2026-12-13.json')).resolves.toBe('/tmp/x.json');
    expect(b.dialog.save).toHaveBeenCalledWith({ defaultName: 'brivel-backup-2026-12-13.json' });
    await expect(backend.openDialog()).resolves.toBeNull();
    await expect(backend.releaseResource(7)).resolves.toBe(true);
    expect(b.resources.close).toHaveBeenCalledWith(7);
    await backend.restart();
    expect(b.process.restart).toHaveBeenCalledTimes(1);
  });

  it('takes only a single path from a dialog as its answer', async () => {
    const answers: unknown[] = [['/a.json', '/b.json'], '', 7, '/c.json'];
    const open = vi.fn(() => Promise.resolve(answers.shift()));
    const backend = desktopBackend(() =>
      bridge({ dialog: { save: vi.fn(() => Promise.resolve(null)), open } }),
    );
    const results = [];
    for (let i = 0; i < 4; i += 1) results.push(await backend.openDialog());
    expect(results).toEqual([null, null, null, '/c.json']);
  });

  it('rejects with the error value the bridge rejects with', async () => {
    const error = { code: 'validation', message: 'x', details: { field: 'title' } };
    const backend = desktopBackend(() => bridge({ invoke: () => Promise.reject(error) }));
    await expect(backend.invoke('create_task', {})).rejects.toBe(error);
  });

  it('delivers events to the handler and gives back the unlisten', async () => {
    let deliver: ((payload: unknown) => void) | undefined;
    const unlisten = vi.fn();
    const b = bridge({
      listen: vi.fn((_name: string, handler: (payload: unknown) => void) => {
        deliver = handler;
        return unlisten;
      }),
    });
    const seen: unknown[] = [];
    const stop = await desktopBackend(() => b).listen('data-changed', (payload) =>
      seen.push(payload),
    );
    deliver?.({ scope: 'tasks' });
    expect(seen).toEqual([{ scope: 'tasks' }]);
    stop();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });

  it('turns a listen that throws into a rejection', async () => {
    const b = bridge({
      listen: () => {
        throw new TypeError('listen needs a function');
      },
    });
    await expect(desktopBackend(() => b).listen('day-changed', () => undefined)).rejects.toThrow(
      'listen needs a function',
    );
  });

  it('downloads and installs through the bridge updater when there is one', async () => {
    const downloadAndInstall = vi.fn(
      (_rid: number, onEvent: (event: UpdaterEvent) => void): Promise<unknown> => {
        onEvent({ event: 'Started', data: { contentLength: 10 } });
        onEvent({ event: 'Progress', data: { chunkLength: 10 } });
        onEvent({ event: 'Finished' });
        return Promise.resolve(undefined);
      },
    );
    const events: string[] = [];
    const backend = desktopBackend(() => bridge({ updater: { downloadAndInstall } }));
    await backend.downloadAndInstall?.(3, (event) => events.push(event.event));
    expect(downloadAndInstall).toHaveBeenCalledWith(3, expect.any(Function));
    expect(events).toEqual(['Started', 'Progress', 'Finished']);
  });

  it('rejects with a clear error when the bridge has no updater', async () => {
    const backend = desktopBackend(() => bridge());
    await expect(backend.downloadAndInstall?.(3, () => undefined)).rejects.toEqual({
      code: 'unsupported',
      message: 'the updater is not available in this build',
    });
  });

  it('rejects every call when the page runs outside the desktop window', async () => {
    const backend = desktopBackend(() => undefined);
    await expect(backend.invoke('app_info', {})).rejects.toMatchObject({ code: 'unsupported' });
    await expect(backend.listen('data-changed', () => undefined)).rejects.toMatchObject({
      code: 'unsupported',
    });
  });
});
