// The task form's rules: the values a dialog starts from, the title check made on submit, and the
// input it sends: a whole new task, or for an edit only the fields that changed.

import { parseDateKey } from './dates';
import type { NewTaskDto, Priority, Task, UpdateTaskDto } from './types';

export const titleMaxLength = 200;

/** What the form's controls hold; the date input gives "" for no date. */
export interface TaskFormValues {
  title: string;
  notes: string;
  dueDate: string;
  priority: Priority;
}

/** The stored fields an edit starts from. */
export type StoredTaskFields = Pick<Task, 'title' | 'notes' | 'dueDate' | 'priority'>;

export function emptyTaskForm(): TaskFormValues {
  return { title: '', notes: '', dueDate: '', priority: 'medium' };
}

export function taskFormFrom(task: StoredTaskFields | null): TaskFormValues {
  if (task === null) return emptyTaskForm();
  return {
    title: task.title,
    notes: task.notes ?? '',
    dueDate: task.dueDate ?? '',
    priority: task.priority,
  };
}

/** Whether anything in the form differs from what it started with for `task`. */
export function taskFormChanged(values: TaskFormValues, task: StoredTaskFields | null): boolean {
  const start = taskFormFrom(task);
  return (Object.keys(start) as (keyof TaskFormValues)[]).some((key) => values[key] !== start[key]);
}

/** Characters as the backend counts them: code points, not UTF-16 units. */
function characterCount(text: string): number {
  return Array.from(text).length;
}

/** The message shown under the title, or null when the trimmed title may be sent. */
export function titleError(title: string): string | null {
  const trimmed = title.trim();
  if (trimmed === '') return 'El título es obligatorio.';
  if (characterCount(trimmed) > titleMaxLength) {
    return `El título no puede superar los ${String(titleMaxLength)} caracteres.`;
  }
  return null;
}

/** The message shown under the due date, or null when it is a date or none. */
export function dueDateError(dueDate: string): string | null {
  return dueDate === '' || parseDateKey(dueDate) !== null ? null : dueDateInvalid;
}

export const dueDateInvalid = 'La fecha límite no es válida.';

const orNull = (text: string): string | null => (text === '' ? null : text);

/** A new task from the form: trimmed texts, no notes and no date as null. */
export function newTaskInput(id: string, values: TaskFormValues): NewTaskDto {
  return {
    id,
    title: values.title.trim(),
    notes: orNull(values.notes.trim()),
    dueDate: orNull(values.dueDate),
    priority: values.priority,
  };
}

/**
 * The fields of an edit that differ from the stored task, and only those; null clears the notes
 * or the due date. No date on both sides, and empty notes against none, count as unchanged.
 */
export function taskPatch(values: TaskFormValues, stored: StoredTaskFields): UpdateTaskDto {
  const patch: UpdateTaskDto = {};
  const title = values.title.trim();
  if (title !== stored.title) patch.title = title;
  if (values.priority !== stored.priority) patch.priority = values.priority;
  const dueDate = orNull(values.dueDate);
  if (dueDate !== (stored.dueDate ?? null)) patch.dueDate = dueDate;
  const notes = values.notes.trim();
  if (notes !== (stored.notes ?? '')) patch.notes = orNull(notes);
  return patch;
}
