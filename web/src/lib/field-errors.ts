// A refusal that names one field of a form: its message is shown under that field.

import { errorText, normaliseError } from './errors';

export interface FieldRefusal {
  field: string;
  message: string;
}

/** The field and the backend's own message of a validation error that names a field. */
export function fieldRefusal(error: unknown): FieldRefusal | null {
  const value = normaliseError(error);
  if (value.code !== 'validation') return null;
  const details = value.details;
  if (typeof details !== 'object' || details === null) return null;
  const field = (details as Record<string, unknown>).field;
  if (typeof field !== 'string' || field === '') return null;
  return { field, message: value.message !== '' ? value.message : errorText(error) };
}
