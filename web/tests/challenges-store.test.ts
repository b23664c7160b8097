import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { Challenge } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { challengeRecord } from './support/records';

const a = challengeRecord({ id: 'a', name: 'Leer' });
const b = challengeRecord({ id: 'b', name: 'Correr', archivedAt: '2026-11-05T10:00:00Z' });

async function page() {
  vi.resetModules();
  const fake = new FakeBackend().respond('list_challenges', () => [a, b]);
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { challenges } = await import('../src/stores/challenges.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  await challenges.load();
  fake.calls.length = 0;
  return { fake, challenges, toasts };
}

const copy = (value: unknown): unknown => JSON.parse(JSON.stringify(value));
const refusal = { code: 'conflict', message: 'unique constraint violation' };
const refusalText = 'Ya existe un elemento con esos datos. (unique constraint violation)';

describe('challenges store', () => {
  let p: Awaited<ReturnType<typeof page>>;
  const toastTexts = () => p.toasts.items.map((t) => `${t.severity}: ${t.message}`);

  beforeEach(async () => {
    p = await page();
  });

  it('loads every challenge, active and archived', () => {
    expect(p.challenges.data?.map((c) => c.id)).toEqual(['a', 'b']);
  });

  it('creates: appends the stored challenge unless a reload brought it already', async () => {
    const created = challengeRecord({ id: 'n', name: 'Nuevo' });
    p.fake.respond('create_challenge', () => created);
    const input = { ...created, description: null } as const;
    expect(await p.challenges.create(input)).toEqual(created);
    expect(p.fake.calls).toEqual([{ command: 'create_challenge', args: { input } }]);
    expect(p.challenges.data?.map((c) => c.id)).toEqual(['a', 'b', 'n']);
    expect(await p.challenges.create(input)).toEqual(created);
    expect(p.challenges.data?.map((c) => c.id)).toEqual(['a', 'b', 'n']);
    // The second, identical toast renews the first instead of stacking.
    expect(toastTexts()).toEqual(['success: Reto creado.']);
  });

  it('updates at once: every patch key, nulls included, and the time of the change', async () => {
    const answer = deferred<Challenge>();
    p.fake.respond('update_challenge', () => answer.promise);
    const pending = p.challenges.update('a', {
      name: 'Leer más',
      weeklyTarget: null,
      endDate: undefined,
    });
    const entry = p.challenges.data?.[0];
    expect(entry).toMatchObject({ name: 'Leer más', weeklyTarget: null, endDate: '2026-12-31' });
    expect(entry?.updatedAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
    expect(entry?.updatedAt).not.toBe(a.updatedAt);
    await settle();
    expect(p.fake.calls[0]?.args).toEqual({
      id: 'a',
      input: { name: 'Leer más', weeklyTarget: null, endDate: undefined },
    });
    answer.resolve({ ...a, name: 'Leer más' });
    expect(await pending).toMatchObject({ name: 'Leer más' });
    expect(toastTexts()).toEqual(['success: Reto actualizado.']);
  });

  it.each([
    { what: 'archives', id: 'a', archived: true, toast: 'Reto archivado.' },
    { what: 'restores', id: 'b', archived: false, toast: 'Reto restaurado.' },
  ])('$what at once', async ({ id, archived, toast }) => {
    const answer = deferred<Challenge>();
    p.fake.respond('set_challenge_archived', () => answer.promise);
    const pending = p.challenges.archive(id, archived);
    const entry = p.challenges.data?.find((c) => c.id === id);
    if (archived) expect(entry?.archivedAt).toMatch(/Z$/);
    else expect(entry?.archivedAt).toBeNull();
    await settle();
    expect(p.fake.calls).toEqual([{ command: 'set_challenge_archived', args: { id, archived } }]);
    answer.resolve({ ...a, id });
    await pending;
    expect(toastTexts()).toEqual([`success: ${toast}`]);
  });

  it('removes at once and says true once the backend deleted it', async () => {
    const answer = deferred<null>();
    p.fake.respond('delete_challenge', () => answer.promise);
    const pending = p.challenges.remove('a');
    expect(p.challenges.data?.map((c) => c.id)).toEqual(['b']);
    answer.resolve(null);
    expect(await pending).toBe(true);
    expect(toastTexts()).toEqual(['success: Reto eliminado.']);
  });

  it('marks and unmarks periods without touching the list', async () => {
    const checkin = { id: 1, challengeId: 'a', periodIndex: 3, status: 'done' };
    p.fake.respond('set_period_status', () => checkin).respond('clear_period_status', () => null);
    const before = copy(p.challenges.data);
    expect(await p.challenges.markPeriod('a', 3, 'done')).toEqual(checkin);
    expect(await p.challenges.unmarkPeriod('a', 3)).toBe(true);
    expect(p.fake.calls).toEqual([
      {
        command: 'set_period_status',
        args: { input: { challengeId: 'a', periodIndex: 3, status: 'done' } },
      },
      { command: 'clear_period_status', args: { input: { challengeId: 'a', periodIndex: 3 } } },
    ]);
    expect(p.challenges.data).toEqual(before);
    expect(toastTexts()).toEqual(['success: Periodo marcado.', 'success: Marca retirada.']);
  });

  it.each([
    [
      'create',
      (s: Page['challenges']) => s.create({ ...challengeRecord({ id: 'n' }) }),
      'create_challenge',
      null,
    ],
    [
      'update',
      (s: Page['challenges']) => s.update('a', { name: 'X', totalPeriods: 3 }),
      'update_challenge',
      null,
    ],
    ['archive', (s: Page['challenges']) => s.archive('a', true), 'set_challenge_archived', null],
    ['remove', (s: Page['challenges']) => s.remove('a'), 'delete_challenge', false],
    [
      'markPeriod',
      (s: Page['challenges']) => s.markPeriod('a', 1, 'missed'),
      'set_period_status',
      null,
    ],
    [
      'unmarkPeriod',
      (s: Page['challenges']) => s.unmarkPeriod('a', 1),
      'clear_period_status',
      false,
    ],
  ] as const)(
    '%s refused: the list as it was, the error set and shown',
    async (_name, run, command, failed) => {
      p.fake.respond(command, () => {
        throw refusal;
      });
      const before = copy(p.challenges.data);
      expect(await run(p.challenges)).toBe(failed);
      expect(p.challenges.data).toEqual(before);
      expect(p.challenges.error).toBe(refusalText);
      expect(toastTexts()).toEqual([`error: ${refusalText}`]);
    },
  );
});

type Page = Awaited<ReturnType<typeof page>>;
