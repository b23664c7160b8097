// Small task records for the tests of the tasks view, its helpers and its store.

import type { TaskView } from '../../src/lib/types';

let serial = 0;

/** An open task without due date unless `fields` says otherwise. */
export function taskView(fields: Partial<TaskView> = {}): TaskView {
  serial += 1;
  return {
    id: `task-${String(serial).padStart(3, '0')}`,
    title: `Tarea ${String(serial)}`,
    notes: null,
    dueDate: null,
    priority: 'medium',
    completedAt: null,
    createdAt: '2026-11-01T08:00:00Z',
    updatedAt: '2026-11-01T08:00:00Z',
    class: 'none',
    daysUntilDue: null,
    ...fields,
  };
}

export const completedAt = '2026-11-08T10:00:00Z';
