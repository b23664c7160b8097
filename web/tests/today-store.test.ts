import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { TodayChallenge, TodaySnapshot } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { snapshot, todayRow } from './support/records';

async function page(first: TodaySnapshot) {
  vi.resetModules();
  const fake = new FakeBackend().respond('today_snapshot', () => first);
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { today } = await import('../src/stores/today.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  await today.load();
  fake.calls.length = 0;
  return { fake, today, toasts };
}

const toastTexts = (toasts: { items: { severity: string; message: string }[] }) =>
  toasts.items.map((toast) => `${toast.severity}: ${toast.message}`);

describe('today store: ticking a challenge', () => {
  const rows = [
    todayRow({ id: 'a', name: 'Leer', periodIndex: 3 }),
    todayRow({ id: 'b', name: 'Correr', periodIndex: 7, status: 'done', currentStreak: 2 }),
    todayRow({ id: 'c', name: 'Meditar', periodIndex: 1, status: 'missed' }),
  ];
  let p: Awaited<ReturnType<typeof page>>;

  beforeEach(async () => {
    p = await page(snapshot(rows));
  });

  it('exposes the parts of the snapshot', () => {
    expect(p.today.date).toBe('2026-11-09');
    expect(p.today.challenges.map((row) => row.id)).toEqual(['a', 'b', 'c']);
    expect(p.today.summary).toEqual({ done: 1, total: 3, currentStreak: 0, globalStreak: 0 });
    expect(p.today.alerts?.pendingTodayCount).toBe(2);
    expect(p.today.tasks).toEqual([]);
  });

  it.each<{
    what: string;
    id: string;
    command: [string, Record<string, unknown>];
    row: Partial<TodayChallenge>;
    done: number;
    toast: string;
  }>([
    {
      what: 'marks a pending period done',
      id: 'a',
      command: [
        'set_period_status',
        { input: { challengeId: 'a', periodIndex: 3, status: 'done' } },
      ],
      row: { isDone: true, status: 'done' },
      done: 2,
      toast: 'success: Reto completado.',
    },
    {
      what: 'marks a missed period done',
      id: 'c',
      command: [
        'set_period_status',
        { input: { challengeId: 'c', periodIndex: 1, status: 'done' } },
      ],
      row: { isDone: true, status: 'done' },
      done: 2,
      toast: 'success: Reto completado.',
    },
    {
      what: 'unmarks a done period',
      id: 'b',
      command: ['clear_period_status', { input: { challengeId: 'b', periodIndex: 7 } }],
      row: { isDone: false, status: 'pending' },
      done: 0,
      toast: 'success: Reto desmarcado.',
    },
  ])('$what at once, then reloads the snapshot', async ({ id, command, row, done, toast }) => {
    const answer = deferred<unknown>();
    const [name, args] = command;
    p.fake.respond(name, () => answer.promise);
    const reloaded = snapshot(
      rows.map((r) => (r.id === id ? { ...r, ...row, currentStreak: 9 } : r)),
    );
    p.fake.respond('today_snapshot', () => reloaded);

    const result = p.today.toggleChallenge(id);
    // The change is on screen before the backend answers.
    expect(p.today.challenges.find((r) => r.id === id)).toMatchObject(row);
    expect(p.today.summary?.done).toBe(done);
    expect(p.today.alerts?.pendingTodayCount).toBe(3 - done);
    await settle();
    expect(p.fake.calls).toEqual([{ command: name, args }]);

    answer.resolve(null);
    expect(await result).toBe(true);
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(1);
    expect(p.today.challenges.find((r) => r.id === id)?.currentStreak).toBe(9);
    expect(toastTexts(p.toasts)).toEqual([toast]);
  });

  it('puts everything back at once and shows the error when the backend refuses', async () => {
    const before: unknown = JSON.parse(JSON.stringify(p.today.data));
    p.fake.respond('set_period_status', () => {
      throw {
        code: 'validation',
        message: 'El periodo indicado todavía no ha comenzado.',
        details: { field: 'periodIndex' },
      };
    });
    expect(await p.today.toggleChallenge('a')).toBe(false);
    expect(p.today.data).toEqual(before);
    const text = 'El periodo indicado todavía no ha comenzado.';
    expect(p.today.error).toBe(text);
    expect(toastTexts(p.toasts)).toEqual([`error: ${text}`]);
    // Put back at once, then loaded again in case newer data arrived meanwhile.
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(1);
    await settle();
    expect(p.today.data).toEqual(before);
  });

  it('does nothing for a challenge that is not in the snapshot, or without a snapshot', async () => {
    expect(await p.today.toggleChallenge('zzz')).toBe(false);
    vi.resetModules();
    const { today } = await import('../src/stores/today.svelte');
    expect(await today.toggleChallenge('a')).toBe(false);
    expect(p.fake.calls).toEqual([]);
  });

  it('rolls a failed tick back to the copy taken when it began; a later success reloads', async () => {
    const original: unknown = JSON.parse(JSON.stringify(p.today.data));
    const marking = deferred<unknown>();
    const clearing = deferred<unknown>();
    p.fake.respond('set_period_status', () => marking.promise);
    p.fake.respond('clear_period_status', () => clearing.promise);
    const failing = p.today.toggleChallenge('a');
    const succeeding = p.today.toggleChallenge('b');
    expect(p.today.summary?.done).toBe(1); // a ticked, b unticked
    await settle();

    marking.reject({ code: 'db', message: 'disk I/O error' });
    expect(await failing).toBe(false);
    expect(p.today.data).toEqual(original);

    const afterwards = snapshot(
      rows.map((r) =>
        r.id === 'b' ? { ...r, status: 'pending', isDone: false, canMark: true } : r,
      ),
    );
    p.fake.respond('today_snapshot', () => afterwards);
    clearing.resolve(null);
    expect(await succeeding).toBe(true);
    expect(p.today.data).toEqual(afterwards);
  });
});

describe('today store: one reload per tick', () => {
  const rows = [
    todayRow({ id: 'a', name: 'Leer', periodIndex: 3 }),
    todayRow({ id: 'b', name: 'Correr', periodIndex: 7, status: 'done', currentStreak: 2 }),
  ];
  const ticked = snapshot(
    rows.map((r) =>
      r.id === 'a' ? { ...r, isDone: true, status: 'done' as const, currentStreak: 5 } : r,
    ),
  );

  async function ticking() {
    const p = await page(snapshot(rows));
    const { subscribeRefresh } = await import('../src/stores/refresh');
    await subscribeRefresh();
    const marked = deferred<unknown>();
    p.fake.respond('set_period_status', () => marked.promise);
    return { ...p, marked };
  }

  it.each<{ what: string; eventFirst: boolean; loads: number }>([
    // The backend sends its "data-changed" before the command's reply: the reload that event
    // starts was asked for after the tick went out, so the tick waits for it.
    { what: 'the event before the reply', eventFirst: true, loads: 1 },
    // The tick's own reload was asked for after the tick went out: the event adds nothing.
    { what: 'the event after the reply', eventFirst: false, loads: 1 },
  ])('with $what: $loads snapshot load(s)', async ({ eventFirst, loads }) => {
    const p = await ticking();
    const reload = deferred<TodaySnapshot>();
    p.fake.respond('today_snapshot', () => reload.promise);
    const result = p.today.toggleChallenge('a');
    await settle();
    if (eventFirst) p.fake.emit('data-changed', { scope: 'challenges' });
    p.marked.resolve(null);
    await settle();
    if (!eventFirst) p.fake.emit('data-changed', { scope: 'challenges' });
    reload.resolve(ticked);
    expect(await result).toBe(true);
    await settle();
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(loads);
    expect(p.today.challenges.find((r) => r.id === 'a')?.currentStreak).toBe(5);
    expect(p.today.loading).toBe(false);
  });

  it('asks for the reload only once the frame that shows the tick had time to be shown', async () => {
    const p = await ticking();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) =>
      frames.push(callback),
    );
    const runFrame = () => {
      for (const callback of frames.splice(0)) callback(performance.now());
    };
    try {
      p.fake.respond('today_snapshot', () => ticked);
      const result = p.today.toggleChallenge('a');
      expect(p.today.challenges.find((r) => r.id === 'a')?.isDone).toBe(true);
      await settle();
      p.fake.emit('data-changed', { scope: 'challenges' });
      p.marked.resolve(null);
      await settle();
      expect(p.fake.callsOf('today_snapshot')).toHaveLength(0);
      for (let frame = 1; frame < 3; frame += 1) {
        runFrame();
        await settle();
        expect(p.fake.callsOf('today_snapshot')).toHaveLength(0);
      }
      runFrame();
      expect(await result).toBe(true);
      expect(p.fake.callsOf('today_snapshot')).toHaveLength(1);
      expect(p.today.challenges.find((r) => r.id === 'a')?.currentStreak).toBe(5);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('does not take a snapshot asked for before the tick went out for its reload', async () => {
    const p = await ticking();
    const stale = deferred<TodaySnapshot>();
    p.fake.respond('today_snapshot', () => stale.promise);
    const before = p.today.load(); // in flight before the tick: it cannot show the tick
    const result = p.today.toggleChallenge('a');
    p.marked.resolve(null);
    await settle();
    p.fake.respond('today_snapshot', () => ticked);
    stale.resolve(snapshot(rows));
    await before;
    expect(await result).toBe(true);
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(2);
    expect(p.today.challenges.find((r) => r.id === 'a')?.currentStreak).toBe(5);
  });

  it('joins a follow-up load that was already asked for after the tick went out', async () => {
    const p = await ticking();
    const first = deferred<TodaySnapshot>();
    p.fake.respond('today_snapshot', () => first.promise);
    void p.today.load(); // in flight before the tick
    const result = p.today.toggleChallenge('a');
    await settle();
    // The event of the tick: one more load follows the one in flight.
    p.fake.emit('data-changed', { scope: 'challenges' });
    p.marked.resolve(null);
    await settle();
    p.fake.respond('today_snapshot', () => ticked);
    first.resolve(snapshot(rows));
    expect(await result).toBe(true);
    await settle();
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(2);
    expect(p.today.challenges.find((r) => r.id === 'a')?.currentStreak).toBe(5);
  });

  it('takes one event per tick: the reply first, the event after the reload, then any change', async () => {
    const p = await ticking();
    p.fake.respond('today_snapshot', () => ticked);
    const result = p.today.toggleChallenge('a');
    p.marked.resolve(null);
    expect(await result).toBe(true);
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(1);
    // The tick's own event, after its reload ended: nothing more to load.
    p.fake.emit('data-changed', { scope: 'challenges' });
    await settle();
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(1);
    // Any later change loads as before.
    p.fake.emit('data-changed', { scope: 'tasks' });
    await settle();
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(2);
  });

  it('waits for no event after a refused tick', async () => {
    const p = await ticking();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    p.fake.respond('today_snapshot', () => snapshot(rows));
    const result = p.today.toggleChallenge('a');
    p.marked.reject({ code: 'db', message: 'locked' });
    expect(await result).toBe(false);
    await settle();
    const loads = p.fake.callsOf('today_snapshot').length;
    p.fake.emit('data-changed', { scope: 'all' });
    await settle();
    expect(p.fake.callsOf('today_snapshot')).toHaveLength(loads + 1);
    error.mockRestore();
  });
});
