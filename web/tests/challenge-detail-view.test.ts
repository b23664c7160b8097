import { fireEvent, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { addDays, todayKey, weekdayIndex } from '../src/lib/dates';
import type { Challenge, PeriodRow, PeriodStatus } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { challengeRecord } from './support/records';

const today = todayKey();

/** Daily rows ending today, one per letter: d done, m missed, anything else pending. */
function rows(marks: string): PeriodRow[] {
  return Array.from(marks).map((mark, index) => {
    const day = addDays(today, index - marks.length + 1);
    const status: PeriodStatus = mark === 'd' ? 'done' : mark === 'm' ? 'missed' : 'pending';
    return { periodIndex: index, periodStart: day, periodEnd: day, status };
  });
}

const leer = challengeRecord({
  id: 'c1',
  name: 'Leer',
  description: 'Un capítulo',
  startDate: addDays(today, -2),
  endDate: addDays(today, 10),
  weeklyTarget: 4,
});

/** A backend that keeps the marks of one challenge and answers like the real one. */
function backendWith(challenge: Challenge | null = leer, marks = 'dm.') {
  const periods = rows(marks);
  const fake = new FakeBackend()
    .respond('get_challenge', () => challenge)
    .respond('list_challenge_periods', () => periods.map((row) => ({ ...row })))
    .respond('set_period_status', (args) => {
      const input = args.input as { periodIndex: number; status: PeriodStatus };
      const row = periods[input.periodIndex];
      if (row !== undefined) row.status = input.status;
      return { id: 1, challengeId: 'c1', ...row };
    })
    .respond('clear_period_status', (args) => {
      const input = args.input as { periodIndex: number };
      const row = periods[input.periodIndex];
      if (row !== undefined) row.status = 'pending';
      return null;
    });
  return { fake, periods };
}

let unmount: (() => void) | null = null;

afterEach(() => {
  unmount?.();
  unmount = null;
  document.body.innerHTML = '';
});

/** A fresh page with the detail screen alone; `listed` puts challenges in the store first. */
async function showDetail(fake: FakeBackend, listed: Challenge[] | null = null) {
  vi.resetModules();
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { challenges } = await import('../src/stores/challenges.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  const { default: ChallengeDetail } =
    await import('../src/views/challenges/ChallengeDetail.svelte');
  const { render } = await import('@testing-library/svelte');
  if (listed !== null) challenges.data = listed;
  const onback = vi.fn();
  const result = render(ChallengeDetail, { id: 'c1', onback });
  unmount = () => {
    result.unmount();
  };
  await settle();
  const shown = () => toasts.items.map((toast) => `${toast.severity}: ${toast.message}`);
  return {
    onback,
    shown,
    unmount: () => {
      result.unmount();
    },
  };
}

const cells = () => screen.getAllByRole('button', { name: /^Periodo / });
const pressed = () => cells().map((cell) => cell.getAttribute('aria-pressed'));

describe('challenge detail screen', () => {
  it('asks for the challenge and its periods at once', async () => {
    const { fake } = backendWith();
    const answer = deferred<Challenge>();
    fake.respond('get_challenge', () => answer.promise);
    await showDetail(fake);
    expect(fake.calls.map((call) => call.command)).toEqual([
      'get_challenge',
      'list_challenge_periods',
    ]);
    expect(screen.getByRole('status').textContent.trim()).toBe('Cargando detalle del reto…');
    answer.resolve(leer);
    await settle();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Leer');
    expect(screen.getByRole('grid', { name: 'Historial de periodos diarios' })).toBeTruthy();
  });

  it("takes the challenges store's record when it has one", async () => {
    const { fake } = backendWith();
    await showDetail(fake, [leer]);
    expect(fake.calls.map((call) => call.command)).toEqual(['list_challenge_periods']);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Leer');
  });

  it.each([
    {
      what: "the backend's refusal",
      change: (fake: FakeBackend) =>
        fake.respond('get_challenge', () => Promise.reject({ code: 'not_found', message: 'x' })),
      text: 'Error al cargar el reto.',
    },
    {
      what: 'a thrown error',
      change: (fake: FakeBackend) =>
        fake.respond('get_challenge', () => Promise.reject(new Error('Sin conexión'))),
      text: 'Sin conexión',
    },
    {
      what: 'no challenge',
      change: (fake: FakeBackend) => fake.respond('get_challenge', () => null),
      text: 'El reto no existe o ha sido eliminado.',
    },
    {
      what: 'a failed period list',
      change: (fake: FakeBackend) =>
        fake.respond('list_challenge_periods', () => Promise.reject('bridge gone')),
      text: 'Error al cargar el reto.',
    },
  ])('shows the failure on $what, with the way back', async ({ change, text }) => {
    const { fake } = backendWith();
    change(fake);
    const { onback } = await showDetail(fake);
    expect(screen.getByRole('heading', { name: 'No se pudo cargar el reto' })).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole('grid')).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: 'Volver a retos' }));
    expect(onback).toHaveBeenCalledTimes(1);
  });

  it('shows the figures, the badge and one tab stop on the latest period', async () => {
    const { fake } = backendWith(leer, 'ddd');
    await showDetail(fake, [leer]);
    const figures = [...document.querySelectorAll('.figure')].map((figure) => [
      figure.querySelector('dt')?.textContent,
      figure.querySelector('dd')?.textContent.trim(),
    ]);
    expect(figures).toEqual([
      ['Racha actual', '3 días'],
      ['Racha máxima', '3 días'],
      ['Cumplimiento', '100%'],
      // The three days done up to today, as far as they lie in this week.
      ['Esta semana', `${Math.min(3, weekdayIndex(today) + 1)}/4`],
    ]);
    expect(screen.getByText('🔥 Racha de 3 días')).toBeTruthy();
    expect(cells().map((cell) => cell.tabIndex)).toEqual([-1, -1, 0]);
  });

  it('cycles a mark: done → missed → unmarked → done, loading the list again after each', async () => {
    const { fake, periods } = backendWith(leer, 'd..');
    await showDetail(fake, [leer]);
    const sent: unknown[] = [];
    for (const expected of ['mixed', 'false', 'true']) {
      fake.calls.length = 0;
      await fireEvent.click(cells()[0] as HTMLElement);
      // At once, before the backend answers.
      expect(pressed()[0]).toBe(expected);
      await settle();
      sent.push(fake.calls[0]);
      expect(fake.calls.map((call) => call.command).slice(1)).toEqual(['list_challenge_periods']);
    }
    expect(sent).toEqual([
      {
        command: 'set_period_status',
        args: { input: { challengeId: 'c1', periodIndex: 0, status: 'missed' } },
      },
      { command: 'clear_period_status', args: { input: { challengeId: 'c1', periodIndex: 0 } } },
      {
        command: 'set_period_status',
        args: { input: { challengeId: 'c1', periodIndex: 0, status: 'done' } },
      },
    ]);
    expect(periods[0]?.status).toBe('done');
  });

  it('puts a refused mark back and shows the error', async () => {
    const { fake } = backendWith(leer, 'dm.');
    const { shown } = await showDetail(fake, [leer]);
    const before = pressed();
    fake.respond('set_period_status', () =>
      Promise.reject({ code: 'db', message: 'database is locked' }),
    );
    await fireEvent.click(cells()[2] as HTMLElement);
    expect(pressed()[2]).toBe('true');
    await settle();
    expect(pressed()).toEqual(before);
    expect(shown()).toEqual([
      'error: Error de base de datos. Inténtalo de nuevo. (database is locked)',
    ]);
  });

  it('a second click waits for the first answer of the same period', async () => {
    const { fake } = backendWith(leer, '..');
    await showDetail(fake, [leer]);
    const answer = deferred<unknown>();
    fake.respond('set_period_status', () => answer.promise);
    fake.calls.length = 0;
    await fireEvent.click(cells()[1] as HTMLElement);
    await fireEvent.click(cells()[1] as HTMLElement);
    await settle();
    expect(fake.callsOf('set_period_status')).toHaveLength(1);
    expect(pressed()[1]).toBe('true');
    answer.resolve({});
    await settle();
  });

  it('a list asked for before a later mark does not undo that mark on screen', async () => {
    const { fake } = backendWith(leer, '...');
    await showDetail(fake, [leer]);
    const firstList = deferred<PeriodRow[]>();
    fake.respond('list_challenge_periods', () => firstList.promise);
    await fireEvent.click(cells()[0] as HTMLElement);
    await settle();
    // The reload after the first mark is still on its way when the second mark is made.
    fake.respond('list_challenge_periods', () => rows('dd.'));
    await fireEvent.click(cells()[1] as HTMLElement);
    await settle();
    firstList.resolve(rows('d..'));
    await settle();
    expect(pressed()).toEqual(['true', 'true', 'false']);
  });

  it.each([
    { what: 'an archived challenge', challenge: { archivedAt: '2026-11-05T10:00:00Z' }, at: 0 },
    { what: 'a period after today', challenge: {}, at: 2, today: addDays(today, -1) },
  ])('refuses to change $what', async ({ challenge, at, today: day }) => {
    const record = { ...leer, ...challenge };
    const { fake } = backendWith(record, '...');
    await showDetail(fake, [record]);
    if (day !== undefined) fake.emit('day-changed', { date: day });
    await settle();
    const cell = cells()[at] as HTMLElement;
    expect(cell.getAttribute('aria-disabled')).toBe('true');
    fake.calls.length = 0;
    await fireEvent.click(cell);
    await settle();
    expect(fake.calls).toEqual([]);
    expect(pressed()[at]).toBe('false');
  });

  it('takes the date of each new day while shown, and stops listening when left', async () => {
    const { fake } = backendWith(leer, '...');
    const view = await showDetail(fake, [leer]);
    expect(fake.listenerCount('day-changed')).toBe(1);
    fake.emit('day-changed', { date: addDays(today, -1) });
    await settle();
    expect(cells()[2]?.getAttribute('title')).toBe('Periodo futuro no editable');
    expect(cells()[2]?.textContent).toContain('🔒');
    view.unmount();
    unmount = null;
    expect(fake.listenerCount('day-changed')).toBe(0);
  });

  it('edits: the saved record is shown, the dialog closes and the history is loaded again', async () => {
    const { fake } = backendWith(leer, '...');
    const saved = { ...leer, name: 'Leer más' };
    fake.respond('update_challenge', () => saved);
    await showDetail(fake, [leer]);
    await fireEvent.click(screen.getByRole('button', { name: 'Editar' }));
    const name = screen.getByLabelText('Nombre');
    await fireEvent.input(name, { target: { value: 'Leer más' } });
    fake.calls.length = 0;
    await fireEvent.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    await settle();
    expect(fake.calls.map((call) => call.command)).toEqual([
      'update_challenge',
      'list_challenge_periods',
    ]);
    expect(fake.calls[0]?.args).toEqual({ id: 'c1', input: { name: 'Leer más' } });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Leer más');
    expect(screen.queryByRole('button', { name: 'Guardar cambios' })).toBeNull();
  });

  it('archives and restores, the history following', async () => {
    const { fake } = backendWith(leer, '...');
    fake.respond('set_challenge_archived', (args) => ({
      ...leer,
      archivedAt: args.archived === true ? '2026-11-09T10:00:00Z' : null,
    }));
    await showDetail(fake, [leer]);
    await fireEvent.click(screen.getByRole('button', { name: 'Archivar' }));
    await settle();
    expect(screen.getByText('Archivado')).toBeTruthy();
    expect(cells().every((cell) => cell.getAttribute('aria-disabled') === 'true')).toBe(true);
    await fireEvent.click(screen.getByRole('button', { name: 'Restaurar' }));
    await settle();
    expect(cells().some((cell) => cell.getAttribute('aria-disabled') === 'true')).toBe(false);
  });

  it('deletes after the confirmation and goes back to the list; a refusal stays', async () => {
    const { fake } = backendWith(leer, '...');
    fake.respond('delete_challenge', () => Promise.reject({ code: 'db', message: 'locked' }));
    const { onback, shown } = await showDetail(fake, [leer]);
    await fireEvent.click(screen.getByRole('button', { name: 'Eliminar' }));
    const confirm = () => screen.getAllByRole('button', { name: 'Eliminar' }).at(-1) as HTMLElement;
    await fireEvent.click(confirm());
    await settle();
    expect(onback).not.toHaveBeenCalled();
    expect(shown()).toEqual(['error: Error de base de datos. Inténtalo de nuevo. (locked)']);
    fake.respond('delete_challenge', () => null);
    await fireEvent.click(confirm());
    await waitFor(() => {
      expect(onback).toHaveBeenCalledTimes(1);
    });
    expect(fake.callsOf('delete_challenge')).toHaveLength(2);
  });
});
