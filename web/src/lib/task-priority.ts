// How a task's priority reads: its Spanish label and the badge variant it is drawn in.

import type { Priority } from './types';

interface PriorityLook {
  label: string;
  /** A badge variant: "danger", "default", "info", or an unknown value as it came. */
  variant: string;
}

const looks: Record<Priority, PriorityLook> = {
  high: { label: 'Alta', variant: 'danger' },
  medium: { label: 'Media', variant: 'default' },
  low: { label: 'Baja', variant: 'info' },
};

/** The choices of a priority drop-down, high first. */
export const priorityOptions: readonly { value: Priority; label: string }[] = [
  { value: 'high', label: looks.high.label },
  { value: 'medium', label: looks.medium.label },
  { value: 'low', label: looks.low.label },
];

export function isPriority(value: string): value is Priority {
  return Object.hasOwn(looks, value);
}

/** An unknown value is shown as it is, with itself as the variant name. */
export function priorityLook(priority: string): PriorityLook {
  return isPriority(priority) ? looks[priority] : { label: priority, variant: priority };
}
