import { describe, expect, it } from 'vitest';

import {
  arrangeTasks,
  countTasks,
  filterTasks,
  groupOf,
  groupTasks,
  placeOf,
  searchKey,
  taskGroups,
  type RowPlace,
  type TaskGroupId,
} from '../src/lib/task-groups';
import type { TaskFilter, TaskView } from '../src/lib/types';

import { completedAt, taskView } from './support/task-fixtures';

// The backend's order: overdue, today, soon and later mixed, no date, then completed ones.
const list: TaskView[] = [
  taskView({ id: 'o1', class: 'overdue', daysUntilDue: -10 }),
  taskView({ id: 'o2', class: 'overdue', daysUntilDue: -1 }),
  taskView({ id: 't1', class: 'today', daysUntilDue: 0 }),
  taskView({ id: 's1', class: 'soon', daysUntilDue: 1 }),
  taskView({ id: 'l1', class: 'later', daysUntilDue: 3 }),
  taskView({ id: 's2', class: 'soon', daysUntilDue: 2 }),
  taskView({ id: 'n1', class: 'none' }),
  taskView({ id: 'c1', class: null, completedAt, daysUntilDue: -1 }),
  taskView({ id: 'c2', class: null, completedAt }),
];

const shape = (tasks: TaskView[]) =>
  groupTasks(tasks).map((group) => [group.id, group.tasks.map((task) => task.id)]);

describe('task grouping', () => {
  it.each<[TaskFilter, [TaskGroupId, string[]][]]>([
    [
      'open',
      [
        ['overdue', ['o1', 'o2']],
        ['today', ['t1']],
        ['upcoming', ['s1', 'l1', 's2']],
        ['unscheduled', ['n1']],
      ],
    ],
    ['completed', [['completed', ['c1', 'c2']]]],
    [
      'all',
      [
        ['overdue', ['o1', 'o2']],
        ['today', ['t1']],
        ['upcoming', ['s1', 'l1', 's2']],
        ['unscheduled', ['n1']],
        ['completed', ['c1', 'c2']],
      ],
    ],
  ])(
    'with the filter %s shows the non-empty groups in order, tasks as received',
    (filter, groups) => {
      expect(shape(filterTasks(list, filter))).toEqual(groups);
    },
  );

  it.each<[Partial<TaskView>, TaskGroupId]>([
    [{ class: 'overdue' }, 'overdue'],
    [{ class: 'today' }, 'today'],
    [{ class: 'soon' }, 'upcoming'],
    [{ class: 'later' }, 'upcoming'],
    [{ class: 'none' }, 'unscheduled'],
    [{ class: null }, 'unscheduled'],
    [{ class: 'someday' as TaskView['class'] }, 'unscheduled'],
    [{ class: 'toString' as TaskView['class'] }, 'unscheduled'],
    // Completion wins over any class the record still carries.
    [{ class: 'overdue', completedAt }, 'completed'],
    [{ class: null, completedAt }, 'completed'],
  ])('a task with %o goes to %s', (fields, group) => {
    expect(groupOf(taskView(fields))).toBe(group);
  });

  it('has the labels, badge variants and first folding of each group', () => {
    expect(taskGroups.map((g) => [g.id, g.label, g.variant, g.collapsedAtFirst])).toEqual([
      ['overdue', 'Vencidas', 'danger', false],
      ['today', 'Hoy', 'primary', false],
      ['upcoming', 'Próximas', 'info', false],
      ['unscheduled', 'Sin fecha', 'default', false],
      ['completed', 'Completadas', 'success', true],
    ]);
  });

  it('shows no group for an empty list', () => {
    expect(groupTasks([])).toEqual([]);
  });
});

describe('task counts', () => {
  const open = taskView();
  const done = taskView({ class: null, completedAt });
  it.each<[string, TaskView[], { open: number; completed: number; all: number }]>([
    ['no task', [], { open: 0, completed: 0, all: 0 }],
    ['the mixed list', list, { open: 7, completed: 2, all: 9 }],
    ['only completed tasks', [done, done, done], { open: 0, completed: 3, all: 3 }],
    ['only open tasks', [open, open], { open: 2, completed: 0, all: 2 }],
  ])('over %s', (_, tasks, counts) => {
    expect(countTasks(tasks)).toEqual(counts);
    // Each filter shows exactly as many tasks as its count says.
    for (const filter of ['open', 'completed', 'all'] as const) {
      expect(filterTasks(tasks, filter)).toHaveLength(counts[filter]);
    }
  });
});

describe('the arrangement the view shows', () => {
  const arranged = (...args: Parameters<typeof arrangeTasks>) =>
    arrangeTasks(...args).map((group) => [group.id, group.tasks.map((task) => task.id)]);

  it('keeps a held row in its group and place, drawn as it now is, until it is let go', () => {
    const before = arrangeTasks(list, 'open', '');
    const s1 = placeOf(before, 's1');
    expect(s1).toEqual({ group: 'upcoming', index: 0 });
    expect(placeOf(before, 'c1')).toBeNull();
    const ticked = list.map((task) =>
      task.id === 's1' ? { ...task, class: null, completedAt } : task,
    );
    // Completed meanwhile, and moved to the end of the backend's list by a reload.
    const reloaded = [...ticked.filter((task) => task.id !== 's1'), ticked[3] as TaskView];
    const held = new Map([['s1', s1 as RowPlace]]);
    expect(arranged(reloaded, 'open', '', held)).toEqual(arranged(list, 'open', ''));
    const shown = arrangeTasks(reloaded, 'open', '', held);
    expect(shown[2]?.tasks[0]?.completedAt).toBe(completedAt);
    // A search that no longer finds it leaves it in place too.
    expect(arranged(reloaded, 'open', 'no such words', held)).toEqual([['upcoming', ['s1']]]);
    // Let go: the row leaves, the next one takes its place.
    expect(arranged(reloaded, 'open', '')[2]).toEqual(['upcoming', ['l1', 's2']]);
    // A held task that went from the list is gone.
    expect(arranged(list.slice(0, 3), 'open', '', held)).toEqual([
      ['overdue', ['o1', 'o2']],
      ['today', ['t1']],
    ]);
  });

  it('narrows every group to the tasks whose title or notes hold the search', () => {
    const tasks = [
      taskView({ id: 'a', title: 'Llamar al dentista', class: 'overdue' }),
      taskView({ id: 'b', title: 'Comprar café', notes: 'En grano, del MERCADO', class: 'today' }),
      taskView({ id: 'c', title: 'Cita médica', class: 'none', completedAt }),
      taskView({ id: 'd', title: 'Revisar correo', notes: 'llamar después', class: 'none' }),
    ];
    const cases: [string, TaskFilter, [TaskGroupId, string[]][]][] = [
      [
        'llamar',
        'open',
        [
          ['overdue', ['a']],
          ['unscheduled', ['d']],
        ],
      ],
      ['CAFE', 'open', [['today', ['b']]]],
      ['mercado', 'all', [['today', ['b']]]],
      ['medica', 'open', []],
      ['medica', 'completed', [['completed', ['c']]]],
      [
        '',
        'open',
        [
          ['overdue', ['a']],
          ['today', ['b']],
          ['unscheduled', ['d']],
        ],
      ],
    ];
    for (const [typed, filter, want] of cases) {
      expect(arranged(tasks, filter, searchKey(typed)), typed).toEqual(want);
    }
  });
});
