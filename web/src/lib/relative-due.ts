// The short text of how far a task's due date is from today, from the whole days the backend
// reports ("daysUntilDue": negative when overdue, 0 on the due day).

/** "hace 3 días", "ayer", "vence hoy", "mañana", "en 7 días"; null without a due date. */
export function relativeDueText(daysUntilDue: number | null | undefined): string | null {
  if (daysUntilDue === null || daysUntilDue === undefined) return null;
  if (daysUntilDue < -1) return `hace ${String(-daysUntilDue)} días`;
  if (daysUntilDue === -1) return 'ayer';
  if (daysUntilDue === 0) return 'vence hoy';
  if (daysUntilDue === 1) return 'mañana';
  return `en ${String(daysUntilDue)} días`;
}
