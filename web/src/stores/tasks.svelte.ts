// The tasks store: every task, open and completed. The view filters on the client, so a change
// of filter never waits for the backend. Changes show at once and roll back when the backend
// refuses them; the backend's "data-changed" event reloads the list afterwards.

import { api } from '../lib/api';
import { errorText } from '../lib/errors';
import { countTasks, type TaskCounts } from '../lib/task-groups';
import { timestampNow } from '../lib/timestamp';
import type { NewTaskDto, Task, TaskFilter, TaskView, UpdateTaskDto } from '../lib/types';
import { urgencyOfDays } from '../lib/urgency';

import { Resource, type Mutation } from './resource.svelte';
import { toasts } from './toasts.svelte';

export class TasksStore extends Resource<TaskView[]> {
  // Thousands of tasks: the list is held as it came, not made deeply reactive (that costs more
  // than drawing the view), and every change replaces the list and the tasks it touches, never
  // changing them in place.
  override data = $state.raw<TaskView[] | null>(null);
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

  /**
   * As `Resource.mutate` (a refusal puts the list back at once, then loads it again), but
   * without its deep copy: the list is never changed in place, so the list as it was is itself
   * what a refusal puts back (a deep copy of 20000 tasks took about a second on each tick).
   * `optimistic` must replace `data`, not change it.
   */
  override async mutate<R>({
    optimistic,
    remote,
    successMessage,
  }: Mutation<TaskView[], R>): Promise<R | null> {
    const before = this.data;
    if (before !== null && optimistic !== undefined) {
      try {
        optimistic(before);
      } catch {
        // The backend stays the authority: a local change that cannot be applied is skipped.
      }
    }
    try {
      const result = await remote();
      if (successMessage !== undefined) toasts.success(successMessage);
      return result;
    } catch (error: unknown) {
      // Nothing was changed locally while there was no data, so nothing is put back then.
      if (before !== null) this.data = before;
      void this.invalidate();
      // After the reload has started, which clears the error of the previous load.
      this.setErrorPayload(error);
      toasts.error(errorText(error));
      return null;
    }
  }

  /** Replaces the task `id` with `change` applied to a copy of it. */
  #replace(list: TaskView[], id: string, change: (task: TaskView) => void): void {
    this.data = list.map((task) => {
      if (task.id !== id) return task;
      const copy = { ...task };
      change(copy);
      return copy;
    });
  }

  /** Sends the changed fields; the entry shows them at once, null clearing a field. */
  update(id: string, patch: UpdateTaskDto): Promise<Task | null> {
    return this.mutate({
      optimistic: (list) => {
        this.#replace(list, id, (entry) => {
          entry.updatedAt = timestampNow();
          if (patch.title !== undefined) entry.title = patch.title;
          if (patch.notes !== undefined) entry.notes = patch.notes;
          if (patch.dueDate !== undefined) entry.dueDate = patch.dueDate;
          if (patch.priority !== undefined) entry.priority = patch.priority;
        });
      },
      remote: () => api.updateTask(id, patch),
      successMessage: 'Tarea actualizada.',
    });
  }

  toggleCompleted(id: string, completed: boolean): Promise<Task | null> {
    return this.mutate({
      optimistic: (list) => {
        this.#replace(list, id, (entry) => {
          const now = timestampNow();
          entry.completedAt = completed ? now : null;
          entry.updatedAt = now;
          // A completed task has no class; a reopened one goes back to the group its days give
          // until the list comes back from the backend.
          entry.class = completed ? null : urgencyOfDays(entry.daysUntilDue);
        });
      },
      remote: () => api.setTaskCompleted(id, completed),
      successMessage: completed ? 'Tarea completada.' : 'Tarea reabierta.',
    });
  }

  /** Removes the task at once; it comes back when the backend refuses. True when deleted. */
  async remove(id: string): Promise<boolean> {
    const deleted = await this.mutate({
      optimistic: (list) => {
        this.data = list.filter((task) => task.id !== id);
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
