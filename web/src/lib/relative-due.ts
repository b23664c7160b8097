// How far away a due date is, in the words the task lists use.

/** "hace 5 días", "ayer", "vence hoy", "mañana", "en 3 días"; null without a due date. */
export function relativeDueText(daysUntilDue: number | null): string | null {
  if (daysUntilDue === null) return null;
  if (daysUntilDue < -1) return `hace ${-daysUntilDue} días`;
  if (daysUntilDue === -1) return 'ayer';
  if (daysUntilDue === 0) return 'vence hoy';
  if (daysUntilDue === 1) return 'mañana';
  return `en ${daysUntilDue} días`;
}
