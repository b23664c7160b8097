// Small records as the backend sends them, for tests: each builder takes the fields that matter.

import type { Challenge, TaskView, TodayChallenge, TodaySnapshot } from '../../src/lib/types';

export function challengeRecord(change: Partial<Challenge> = {}): Challenge {
  return {
    id: 'c1',
    name: 'Leer',
    description: null,
    periodicity: 'daily',
    intervalDays: 1,
    startDate: '2026-11-01',
    endDate: '2026-12-31',
    totalPeriods: null,
    weeklyTarget: null,
    missedPolicy: 'keep_pending',
    archivedAt: null,
    createdAt: '2026-11-01T08:00:00Z',
    updatedAt: '2026-11-01T08:00:00Z',
    ...change,
  };
}

export function todayRow(change: Partial<TodayChallenge> = {}): TodayChallenge {
  const status = change.status ?? 'pending';
  return {
    id: 'c1',
    name: 'Leer',
    description: null,
    periodicity: 'daily',
    intervalDays: 1,
    periodIndex: 8,
    periodStart: '2026-11-09',
    periodEnd: '2026-11-09',
    status,
    isDone: status === 'done',
    currentStreak: 0,
    canMark: status !== 'done',
    ...change,
  };
}

export function taskRecord(change: Partial<TaskView> = {}): TaskView {
  return {
    id: 't1',
    title: 'Llamar',
    notes: null,
    dueDate: null,
    priority: 'medium',
    completedAt: null,
    createdAt: '2026-11-01T08:00:00Z',
    updatedAt: '2026-11-01T08:00:00Z',
    class: 'none',
    daysUntilDue: null,
    ...change,
  };
}

/** A snapshot whose summary and alerts agree with its rows. */
export function snapshot(rows: TodayChallenge[], tasks: TaskView[] = []): TodaySnapshot {
  const done = rows.filter((row) => row.isDone).length;
  return {
    date: '2026-11-09',
    challenges: rows,
    summary: { done, total: rows.length, currentStreak: 0, globalStreak: 0 },
    tasks,
    alerts: {
      overdueCount: tasks.filter((task) => task.class === 'overdue').length,
      dueTodayCount: tasks.filter((task) => task.class === 'today').length,
      pendingTodayCount: rows.length - done,
    },
  };
}
