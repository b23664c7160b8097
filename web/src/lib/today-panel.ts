// What the today view shows from a today snapshot: the alert lines, the two summary cards, the
// badges of the rows and the task to look at first.

import type { BadgeVariant } from '../components/variants';

import { streakText } from './calendar';
import type { Periodicity, TaskView, TodaySnapshot } from './types';

export type AlertVariant = 'danger' | 'warning' | 'info';

export interface AlertLine {
  variant: AlertVariant;
  text: string;
}

/** One line per counter above zero: overdue tasks, tasks due today, unmarked challenges. */
export function alertLines(alerts: TodaySnapshot['alerts'] | null): AlertLine[] {
  if (alerts === null) return [];
  const lines: AlertLine[] = [];
  const { overdueCount, dueTodayCount, pendingTodayCount } = alerts;
  if (overdueCount > 0) {
    lines.push({
      variant: 'danger',
      text:
        overdueCount === 1 ? 'Tienes 1 tarea vencida.' : `Tienes ${overdueCount} tareas vencidas.`,
    });
  }
  if (dueTodayCount > 0) {
    lines.push({
      variant: 'warning',
      text: dueTodayCount === 1 ? '1 tarea vence hoy.' : `${dueTodayCount} tareas vencen hoy.`,
    });
  }
  if (pendingTodayCount > 0) {
    lines.push({
      variant: 'info',
      text:
        pendingTodayCount === 1
          ? '1 reto pendiente de hoy sin marcar.'
          : `${pendingTodayCount} retos pendientes de hoy sin marcar.`,
    });
  }
  return lines;
}

export interface Labelled {
  label: string;
  variant: BadgeVariant;
}

export interface DayProgress {
  done: number;
  total: number;
  /** 0 to 100, to the nearest integer, halves upwards. */
  percent: number;
  /** "2 / 3". */
  value: string;
  badge: Labelled;
  /** The progress bar's accessible label. */
  label: string;
}

/** The card "Retos de hoy". */
export function dayProgress(summary: TodaySnapshot['summary'] | null): DayProgress {
  const done = summary?.done ?? 0;
  const total = summary?.total ?? 0;
  const percent = total === 0 ? 0 : Math.floor((done * 100) / total + 0.5);
  let badge: Labelled = { label: 'En curso', variant: 'primary' };
  if (total === 0) badge = { label: 'Sin retos', variant: 'default' };
  else if (done === total) badge = { label: 'Al día', variant: 'success' };
  const label =
    total === 0
      ? 'Sin retos que completar hoy.'
      : `${done} de ${total} retos completados, ${percent} por ciento.`;
  return { done, total, percent, value: `${done} / ${total}`, badge, label };
}

/** "Sin racha", "1 día", "12 días", "2 semanas": a streak in its unit, as the rows show it. */
export function streakWords(count: number, periodicity: Periodicity = 'daily'): string {
  if (count === 0) return 'Sin racha';
  return streakText(count, periodicity);
}

export interface StreakCard {
  text: string;
  variant: BadgeVariant;
  note: string;
}

/** The card "Racha actual": the global streak in days and the longest one under it. */
export function streakCard(summary: TodaySnapshot['summary'] | null): StreakCard {
  if (summary === null) {
    return {
      text: 'Sin datos',
      variant: 'default',
      note: 'Completa retos cada día para construir tu racha.',
    };
  }
  const current = summary.currentStreak;
  const best = summary.globalStreak;
  return {
    text: streakWords(current),
    variant: current >= 7 ? 'success' : current >= 1 ? 'primary' : 'default',
    note:
      best > 0
        ? `Racha máxima: ${streakText(best)}`
        : 'Completa retos cada día para construir tu racha.',
  };
}

/** The badge of a challenge row. */
export function rowStatusBadge(status: string): Labelled {
  if (status === 'done') return { label: 'Cumplido', variant: 'success' };
  if (status === 'missed') return { label: 'No cumplido', variant: 'warning' };
  if (status === 'skipped') return { label: 'Omitido', variant: 'default' };
  if (status === 'paused') return { label: 'En pausa', variant: 'info' };
  return { label: 'Pendiente', variant: 'default' };
}

/** The class badge of a task row: overdue and due today only. */
export function taskClassBadge(urgency: TaskView['class']): Labelled | null {
  if (urgency === 'overdue') return { label: 'Vencida', variant: 'danger' };
  if (urgency === 'today') return { label: 'Hoy', variant: 'primary' };
  return null;
}

type OpenTask = Pick<TaskView, 'id' | 'completedAt' | 'daysUntilDue'>;

/**
 * The task to look at first: among the open ones, the first with the smallest due distance; the
 * first open one when none has a due date; none when every task is completed.
 */
export function closestTaskId(tasks: readonly OpenTask[]): string | null {
  let closest: OpenTask | null = null;
  let firstOpen: OpenTask | null = null;
  for (const task of tasks) {
    if (task.completedAt !== null) continue;
    firstOpen ??= task;
    if (task.daysUntilDue === null) continue;
    if (closest === null || task.daysUntilDue < (closest.daysUntilDue ?? Infinity)) closest = task;
  }
  return (closest ?? firstOpen)?.id ?? null;
}

/**
 * The day's challenges apart from those a pause holds today: a paused day stays with the others
 * once it is marked done, since it then counts like any other.
 */
export function splitPaused<
  T extends Pick<TodaySnapshot['challenges'][number], 'pause' | 'isDone'>,
>(challenges: readonly T[]): { active: T[]; paused: T[] } {
  const active: T[] = [];
  const paused: T[] = [];
  for (const entry of challenges) {
    if (entry.pause !== undefined && !entry.isDone) paused.push(entry);
    else active.push(entry);
  }
  return { active, paused };
}
