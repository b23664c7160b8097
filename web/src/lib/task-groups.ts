// The tasks view's arrangement of the backend's task list: the filter, the counts of each filter
// and the five urgency groups. The backend decides each task's class and the order; this only
// sorts the tasks into groups, keeping that order inside each group.

import type { TaskFilter, TaskView, Timestamp, UrgencyClass } from './types';

export type TaskGroupId = 'overdue' | 'today' | 'upcoming' | 'unscheduled' | 'completed';

export interface TaskGroupLook {
  id: TaskGroupId;
  label: string;
  /** The variant of the group's count badge. */
  variant: 'danger' | 'primary' | 'info' | 'default' | 'success';
  collapsedAtFirst: boolean;
}

/** The groups in display order. */
export const taskGroups: readonly TaskGroupLook[] = [
  { id: 'overdue', label: 'Vencidas', variant: 'danger', collapsedAtFirst: false },
  { id: 'today', label: 'Hoy', variant: 'primary', collapsedAtFirst: false },
  { id: 'upcoming', label: 'Próximas', variant: 'info', collapsedAtFirst: false },
  { id: 'unscheduled', label: 'Sin fecha', variant: 'default', collapsedAtFirst: false },
  { id: 'completed', label: 'Completadas', variant: 'success', collapsedAtFirst: true },
];

export interface TaskGroup extends TaskGroupLook {
  tasks: TaskView[];
}

export interface TaskCounts {
  open: number;
  completed: number;
  all: number;
}

/** What grouping reads of a task; a completed task may come without a class. */
interface Listed {
  completedAt?: Timestamp | null;
  class?: UrgencyClass | null;
}

export function isCompleted(task: Pick<Listed, 'completedAt'>): boolean {
  return task.completedAt !== null && task.completedAt !== undefined;
}

const groupOfClass = new Map<string, TaskGroupId>([
  ['overdue', 'overdue'],
  ['today', 'today'],
  ['soon', 'upcoming'],
  ['later', 'upcoming'],
]);

/** Completed tasks go to "completed", open ones by class; any other class counts as no date. */
export function groupOf(task: Listed): TaskGroupId {
  if (isCompleted(task)) return 'completed';
  return groupOfClass.get(task.class ?? 'none') ?? 'unscheduled';
}

export function matchesFilter(task: Pick<Listed, 'completedAt'>, filter: TaskFilter): boolean {
  if (filter === 'all') return true;
  return isCompleted(task) === (filter === 'completed');
}

export function filterTasks<T extends Pick<Listed, 'completedAt'>>(
  list: readonly T[],
  filter: TaskFilter,
): T[] {
  return filter === 'all' ? [...list] : list.filter((task) => matchesFilter(task, filter));
}

export function countTasks(list: readonly Pick<Listed, 'completedAt'>[]): TaskCounts {
  let completed = 0;
  for (const task of list) if (isCompleted(task)) completed += 1;
  return { open: list.length - completed, completed, all: list.length };
}

/** The groups that hold at least one task, in display order, each in the list's order. */
export function groupTasks(list: readonly TaskView[]): TaskGroup[] {
  return arrangeTasks(list, 'all', '');
}

// Search keys, worked out once per task record (records are replaced, never changed, on a
// change or a reload).
const searchKeys = new WeakMap<TaskView, string>();

/** Lower case without accents, so that "cafe" finds "Café" and "LLAMAR" finds "llamar". */
export function searchKey(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/** Whether the task's title or notes hold `query` (as a `searchKey`); an empty query holds all. */
export function matchesSearch(task: TaskView, query: string): boolean {
  if (query === '') return true;
  let key = searchKeys.get(task);
  if (key === undefined) {
    key = searchKey(`${task.title}\n${task.notes ?? ''}`);
    searchKeys.set(task, key);
  }
  return key.includes(query);
}

/** Where a task's row stood: its group and its index in that group. */
export interface RowPlace {
  group: TaskGroupId;
  index: number;
}

/** The place of the row of task `id` in `groups`, or null when no group shows it. */
export function placeOf(groups: readonly TaskGroup[], id: string): RowPlace | null {
  for (const group of groups) {
    const index = group.tasks.findIndex((task) => task.id === id);
    if (index >= 0) return { group: group.id, index };
  }
  return null;
}

const noneHeld: ReadonlyMap<string, RowPlace> = new Map();

/**
 * The groups the view shows: the tasks of `filter` whose title or notes hold `query` (a
 * `searchKey`), grouped in display order, each in the list's order. A held task keeps the group
 * and the place it had, drawn as it is now, whatever its fields, the filter and the search say;
 * one no longer in `list` is gone. Only groups that hold a task are returned.
 */
export function arrangeTasks(
  list: readonly TaskView[],
  filter: TaskFilter,
  query: string,
  held: ReadonlyMap<string, RowPlace> = noneHeld,
): TaskGroup[] {
  const buckets = new Map<TaskGroupId, TaskView[]>(taskGroups.map((look) => [look.id, []]));
  const kept: [TaskView, RowPlace][] = [];
  for (const task of list) {
    const place = held.get(task.id);
    if (place !== undefined) kept.push([task, place]);
    else if (matchesFilter(task, filter) && matchesSearch(task, query)) {
      buckets.get(groupOf(task))?.push(task);
    }
  }
  kept.sort(([, a], [, b]) => a.index - b.index);
  for (const [task, place] of kept) {
    const bucket = buckets.get(place.group);
    bucket?.splice(Math.min(place.index, bucket.length), 0, task);
  }
  return taskGroups
    .map((look) => ({ ...look, tasks: buckets.get(look.id) ?? [] }))
    .filter((group) => group.tasks.length > 0);
}
