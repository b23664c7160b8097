import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { TaskView } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { completedAt, taskView } from './support/task-fixtures';

const now = new Date(Date.UTC(2026, 10, 9, 7, 30, 5));
const nowText = '2026-11-09T07:30:05Z';
const refused = { code: 'db', message: 'disk I/O error' };
const refusedText = 'Error de base de datos. Inténtalo de nuevo. (disk I/O error)';

function startingList(): TaskView[] {
  return [
    taskView({
      id: 'a',
      title: 'Pagar',
      class: 'overdue',
      dueDate: '2026-11-08',
      daysUntilDue: -1,
    }),
    taskView({ id: 'b', title: 'Leer', notes: 'Cap. 3', class: 'none' }),
    taskView({
      id: 'c',
      title: 'Correr',
      class: null,
      completedAt,
      dueDate: '2026-11-12',
      daysUntilDue: 3,
    }),
  ];
}

// A fresh page for every test: the store and the toast queue are module-wide singletons.
async function page(list: TaskView[] = startingList()) {
  vi.resetModules();
  const fake = new FakeBackend().respond('list_tasks', () => structuredClone(list));
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { tasks } = await import('../src/stores/tasks.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  return { fake, tasks, toasts };
}

/** A plain copy of reactive data. */
const plain = (value: unknown): unknown => JSON.parse(JSON.stringify(value));

const messages = (toasts: { items: { severity: string; message: string }[] }) =>
  toasts.items.map((toast) => [toast.severity, toast.message]);

describe('tasks store: loading, filter and counts', () => {
  it('loads every task and counts each filter over the whole list', async () => {
    const { fake, tasks } = await page();
    expect(tasks.filter).toBe('open');
    expect(tasks.counts).toEqual({ open: 0, completed: 0, all: 0 });
    await tasks.load();
    expect(fake.callsOf('list_tasks').map((call) => call.args)).toEqual([{ filter: 'all' }]);
    expect(tasks.data?.map((task) => task.id)).toEqual(['a', 'b', 'c']);
    expect(tasks.counts).toEqual({ open: 2, completed: 1, all: 3 });
  });

  it('loads on a change of filter only when it never loaded and no load runs', async () => {
    const { fake, tasks } = await page();
    tasks.setFilter('completed');
    expect(tasks.filter).toBe('completed');
    expect(fake.callsOf('list_tasks')).toHaveLength(1);
    tasks.setFilter('all'); // the first load still runs
    await settle();
    expect(fake.callsOf('list_tasks')).toHaveLength(1);
    tasks.setFilter('open'); // loaded: the client filters
    await settle();
    expect(fake.callsOf('list_tasks')).toHaveLength(1);
    expect(tasks.filter).toBe('open');
  });
});

describe('tasks store: changes', () => {
  let p: Awaited<ReturnType<typeof page>>;

  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    p = await page();
    await p.tasks.load();
  });

  it('creates without touching the list, then loads it again', async () => {
    const created = { ...taskView({ id: 'new' }), class: undefined, daysUntilDue: undefined };
    p.fake.respond('create_task', () => created);
    const input = {
      id: 'new',
      title: 'Nueva',
      notes: null,
      dueDate: null,
      priority: 'medium' as const,
    };
    const pending = p.tasks.create(input);
    expect(p.tasks.data?.map((task) => task.id)).toEqual(['a', 'b', 'c']);
    expect(await pending).toEqual(created);
    expect(p.fake.callsOf('create_task').map((call) => call.args)).toEqual([{ input }]);
    await settle();
    expect(p.fake.callsOf('list_tasks')).toHaveLength(2);
    expect(messages(p.toasts)).toEqual([['success', 'Tarea creada.']]);
  });

  it('updates the entry at once with every given field, nulls included', async () => {
    const answer = deferred<unknown>();
    p.fake.respond('update_task', () => answer.promise);
    const patch = { title: 'Pagar la luz', notes: null, dueDate: null };
    const pending = p.tasks.update('b', { ...patch, notes: null });
    const entry = p.tasks.data?.find((task) => task.id === 'b');
    expect(entry).toMatchObject({ ...patch, priority: 'medium', updatedAt: nowText });
    answer.resolve({ id: 'b' });
    await pending;
    expect(p.fake.callsOf('update_task').map((call) => call.args)).toEqual([
      { id: 'b', input: patch },
    ]);
    expect(messages(p.toasts)).toEqual([['success', 'Tarea actualizada.']]);
  });

  it.each([
    ['completes', 'a', true, { completedAt: nowText, class: null }, 'Tarea completada.'],
    // A reopened task goes back to the group of its days until the list reloads.
    ['reopens', 'c', false, { completedAt: null, class: 'later' }, 'Tarea reabierta.'],
  ] as const)('%s a task at once and says so', async (_, id, completed, fields, message) => {
    p.fake.respond('set_task_completed', () => ({ id }));
    const pending = p.tasks.toggleCompleted(id, completed);
    expect(p.tasks.data?.find((task) => task.id === id)).toMatchObject({
      ...fields,
      updatedAt: nowText,
    });
    await pending;
    expect(p.fake.callsOf('set_task_completed').map((call) => call.args)).toEqual([
      { id, completed },
    ]);
    expect(messages(p.toasts)).toEqual([['success', message]]);
  });

  it('removes the entry at once and reports true when the backend deleted it', async () => {
    p.fake.respond('delete_task', () => null);
    const pending = p.tasks.remove('b');
    expect(p.tasks.data?.map((task) => task.id)).toEqual(['a', 'c']);
    expect(await pending).toBe(true);
    expect(p.fake.callsOf('delete_task').map((call) => call.args)).toEqual([{ id: 'b' }]);
    expect(messages(p.toasts)).toEqual([['success', 'Tarea eliminada.']]);
  });

  it.each([
    ['create_task', (s: typeof p.tasks) => s.create({ id: 'n', title: 'x', priority: 'low' })],
    ['update_task', (s: typeof p.tasks) => s.update('a', { title: 'Otro', dueDate: null })],
    ['set_task_completed', (s: typeof p.tasks) => s.toggleCompleted('a', true)],
    ['set_task_completed', (s: typeof p.tasks) => s.toggleCompleted('c', false)],
    ['delete_task', (s: typeof p.tasks) => s.remove('a')],
  ])(
    'a refused %s puts the list back at once, shows why, then loads it',
    async (command, change) => {
      const before = plain(p.tasks.data);
      const reload = deferred<TaskView[]>();
      p.fake.respond('list_tasks', () => reload.promise);
      p.fake.respond(command, () => Promise.reject(refused));
      const result = await change(p.tasks);
      expect(result === null || result === false).toBe(true);
      // Back as it was before the reload answers.
      expect(plain(p.tasks.data)).toEqual(before);
      expect(p.tasks.error).toBe(refusedText);
      expect(messages(p.toasts)).toEqual([['error', refusedText]]);
      expect(p.fake.callsOf('list_tasks')).toHaveLength(2);
      reload.resolve(startingList().slice(1));
      await settle();
      expect(p.tasks.data?.map((task) => task.id)).toEqual(['b', 'c']);
    },
  );

  it('rolls a refused change back to its own start, keeping a change made meanwhile', async () => {
    const first = deferred<unknown>();
    p.fake.respond('set_task_completed', (args) =>
      args.id === 'a' ? first.promise : Promise.resolve({ id: args.id }),
    );
    const ticking = p.tasks.toggleCompleted('a', true);
    p.fake.respond('delete_task', () => null);
    await p.tasks.remove('b');
    const reload = deferred<TaskView[]>();
    p.fake.respond('list_tasks', () => reload.promise);
    first.reject(refused);
    expect(await ticking).toBeNull();
    // The copy taken when the tick began comes back: "a" open again, and "b" with it.
    expect(p.tasks.data?.map((task) => [task.id, task.completedAt])).toEqual([
      ['a', null],
      ['b', null],
      ['c', completedAt],
    ]);
  });
});
