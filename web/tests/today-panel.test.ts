import { describe, expect, it } from 'vitest';

import {
  alertLines,
  closestTaskId,
  dayProgress,
  rowStatusBadge,
  streakCard,
  streakWords,
  taskClassBadge,
} from '../src/lib/today-panel';

describe('alert banner', () => {
  it.each([
    { alerts: null, lines: [] },
    { alerts: { overdueCount: 0, dueTodayCount: 0, pendingTodayCount: 0 }, lines: [] },
    {
      alerts: { overdueCount: 1, dueTodayCount: 1, pendingTodayCount: 1 },
      lines: [
        ['danger', 'Tienes 1 tarea vencida.'],
        ['warning', '1 tarea vence hoy.'],
        ['info', '1 reto pendiente de hoy sin marcar.'],
      ],
    },
    {
      alerts: { overdueCount: 3, dueTodayCount: 0, pendingTodayCount: 2 },
      lines: [
        ['danger', 'Tienes 3 tareas vencidas.'],
        ['info', '2 retos pendientes de hoy sin marcar.'],
      ],
    },
    {
      alerts: { overdueCount: 0, dueTodayCount: 12, pendingTodayCount: 0 },
      lines: [['warning', '12 tareas vencen hoy.']],
    },
  ])('shows one line per counter above zero: %o', ({ alerts, lines }) => {
    expect(alertLines(alerts).map((line) => [line.variant, line.text])).toEqual(lines);
  });
});

describe('card "Retos de hoy"', () => {
  it.each([
    {
      summary: null,
      want: ['0 / 0', 0, 'Sin retos', 'default', 'Sin retos que completar hoy.'],
    },
    {
      summary: { done: 0, total: 0 },
      want: ['0 / 0', 0, 'Sin retos', 'default', 'Sin retos que completar hoy.'],
    },
    {
      summary: { done: 2, total: 3 },
      want: ['2 / 3', 67, 'En curso', 'primary', '2 de 3 retos completados, 67 por ciento.'],
    },
    {
      summary: { done: 1, total: 8 },
      want: ['1 / 8', 13, 'En curso', 'primary', '1 de 8 retos completados, 13 por ciento.'],
    },
    {
      summary: { done: 1, total: 3 },
      want: ['1 / 3', 33, 'En curso', 'primary', '1 de 3 retos completados, 33 por ciento.'],
    },
    {
      summary: { done: 4, total: 4 },
      want: ['4 / 4', 100, 'Al día', 'success', '4 de 4 retos completados, 100 por ciento.'],
    },
  ])('$summary', ({ summary, want }) => {
    const full = summary && { ...summary, currentStreak: 0, globalStreak: 0 };
    const p = dayProgress(full);
    expect([p.value, p.percent, p.badge.label, p.badge.variant, p.label]).toEqual(want);
  });
});

describe('card "Racha actual"', () => {
  const note = 'Completa retos cada día para construir tu racha.';
  it.each([
    { summary: null, want: ['Sin datos', 'default', note] },
    { summary: { currentStreak: 0, globalStreak: 0 }, want: ['Sin racha', 'default', note] },
    {
      summary: { currentStreak: 1, globalStreak: 1 },
      want: ['1 día', 'primary', 'Racha máxima: 1 día'],
    },
    {
      summary: { currentStreak: 6, globalStreak: 9 },
      want: ['6 días', 'primary', 'Racha máxima: 9 días'],
    },
    {
      summary: { currentStreak: 7, globalStreak: 7 },
      want: ['7 días', 'success', 'Racha máxima: 7 días'],
    },
    {
      summary: { currentStreak: 0, globalStreak: 4 },
      want: ['Sin racha', 'default', 'Racha máxima: 4 días'],
    },
  ])('$summary', ({ summary, want }) => {
    const full = summary && { ...summary, done: 0, total: 0 };
    const card = streakCard(full);
    expect([card.text, card.variant, card.note]).toEqual(want);
  });

  it.each([
    [0, 'Sin racha'],
    [1, '1 día'],
    [2, '2 días'],
  ])('a row streak of %i reads "%s"', (count, text) => {
    expect(streakWords(count)).toBe(text);
  });
});

describe('badges', () => {
  it.each([
    ['done', 'Cumplido', 'success'],
    ['missed', 'No cumplido', 'warning'],
    ['pending', 'Pendiente', 'default'],
    ['whatever', 'Pendiente', 'default'],
  ])('a row with status %s reads %s', (status, label, variant) => {
    expect(rowStatusBadge(status)).toEqual({ label, variant });
  });

  it.each([
    ['overdue', { label: 'Vencida', variant: 'danger' }],
    ['today', { label: 'Hoy', variant: 'primary' }],
    ['soon', null],
    ['later', null],
    ['none', null],
    [null, null],
  ] as const)('a task of class %s gets %o', (urgency, badge) => {
    expect(taskClassBadge(urgency)).toEqual(badge);
  });
});

describe('the closest task', () => {
  const task = (id: string, daysUntilDue: number | null, completedAt: string | null = null) => ({
    id,
    daysUntilDue,
    completedAt,
  });

  it.each([
    { what: 'the first of two due in 2 days', tasks: [task('a', 2), task('b', 2)], id: 'a' },
    { what: 'the smallest distance', tasks: [task('a', 5), task('b', -3), task('c', 0)], id: 'b' },
    {
      what: 'the first open one without dates',
      tasks: [task('a', null), task('b', null)],
      id: 'a',
    },
    { what: 'a dated one after undated ones', tasks: [task('a', null), task('b', 9)], id: 'b' },
    {
      what: 'not a completed one',
      tasks: [task('a', -9, '2026-11-01T00:00:00Z'), task('b', 3)],
      id: 'b',
    },
    {
      what: 'none when all are completed',
      tasks: [task('a', 1, '2026-11-01T00:00:00Z')],
      id: null,
    },
    { what: 'none without tasks', tasks: [], id: null },
  ])('$what', ({ tasks, id }) => {
    expect(closestTaskId(tasks)).toBe(id);
  });
});
