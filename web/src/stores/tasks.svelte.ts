// The tasks store: every task, open and completed. The view filters on the client, so a change
// of filter never waits for the backend. Changes show at once and roll back when the backend
// refuses them; the backend's "data-changed" event reloads the list afterwards.

import { api } from '../lib/api';
import { countTasks, type TaskCounts } from '../lib/task-groups';
import { utcTimestamp } from '../lib/timestamp';
import type { NewTaskDto, Task, TaskFilter, TaskView, UpdateTaskDto } from '../lib/types';
import { urgencyOfDays } from '../lib/urgency';

import { Resource } from './resource.svelte';

function entryOf(list: TaskView[], id: string): TaskView | undefined {
  return list.find((task) => task.id === id);
}

export class TasksStore extends Resource<TaskView[]> {
  /** Which tasks the view shows; it lives as long as the page. */
  filter = $state<TaskFilter>('open');
  readonly counts: TaskCounts = $derived(countTasks(this.data ?? []));

  constructor() {
    super(() => api.listTasks('all'));
  }

  /** Changes the filter, and loads the list when it never loaded and no load runs. */
  setFilter(filter: TaskFilter): void {
    this.filter = filter;
    if (this.data === null && !this.loading) void this.load();
  }

  /** Creates a task; on success the list is loaded again at once. */
  async create(input: NewTaskDto): Promise<Task | null> {
    const created = await this.mutate({
      remote: () => api.createTask(input),
      successMessage: 'Tarea creada.',
    });
    if (created !== null) void this.load();
    return created;
  }

  /** Sends the changed fields; the entry shows them at once, null clearing a field. */
  update(id: string, patch: UpdateTaskDto): Promise<Task | null> {
    return this.mutate({
      optimistic: (list) => {
        const entry = entryOf(list, id);
        if (entry === undefined) return;
        entry.updatedAt = utcTimestamp();
        if (patch.title !== undefined) entry.title = patch.title;
        if (patch.notes !== undefined) entry.notes = patch.notes;
        if (patch.dueDate !== undefined) entry.dueDate = patch.dueDate;
        if (patch.priority !== undefined) entry.priority = patch.priority;
      },
      remote: () => api.updateTask(id, patch),
      successMessage: 'Tarea actualizada.',
    });
  }

  toggleCompleted(id: string, completed: boolean): Promise<Task | null> {
    return this.mutate({
      optimistic: (list) => {
        const entry = entryOf(list, id);
        if (entry === undefined) return;
        const now = utcTimestamp();
        entry.completedAt = completed ? now : null;
        entry.updatedAt = now;
        // A completed task has no class; a reopened one goes back to the group its days give
        // until the list comes back from the backend.
        entry.class = completed ? null : urgencyOfDays(entry.daysUntilDue);
      },
      remote: () => api.setTaskCompleted(id, completed),
      successMessage: completed ? 'Tarea completada.' : 'Tarea reabierta.',
    });
  }

  /** Removes the task at once; it comes back when the backend refuses. True when deleted. */
  async remove(id: string): Promise<boolean> {
    const deleted = await this.mutate({
      optimistic: (list) => {
        const index = list.findIndex((task) => task.id === id);
        if (index >= 0) list.splice(index, 1);
      },
      remote: async () => {
        await api.deleteTask(id);
        return true;
      },
      successMessage: 'Tarea eliminada.',
    });
    return deleted === true;
  }
}

export const tasks = new TasksStore();
