// The tasks store: every task, open and completed (the view filters on the client).

import { api } from '../lib/api';
import type { TaskView } from '../lib/types';

import { Resource } from './resource.svelte';

export class TasksStore extends Resource<TaskView[]> {
  constructor() {
    super(() => api.listTasks('all'));
  }
}

export const tasks = new TasksStore();
