// What a form field hands to its control (see FormField.svelte).

export interface FieldControl {
  /** The id the field's label points at. */
  id: string;
  /** The ids of the hint and the error shown under the control, if any. */
  describedBy: string | undefined;
  invalid: boolean;
}

/**
 * What the form rules read from a field that holds text but no valid value (a date or a number
 * the engine could not make sense of, whose value is then empty): no rule accepts it, so the
 * field's own message is shown instead of the field counting as left empty.
 */
export const unreadableValue = '\u{FFFD}';

/** The value of `input` as the form rules read it. */
export function fieldValue(input: HTMLInputElement): string {
  return input.validity.badInput ? unreadableValue : input.value;
}

/**
 * Keeps `input` showing `value` without writing over what the user is typing: nothing is
 * written while the field already reads as `value` (an unreadable text included).
 */
export function showValue(input: HTMLInputElement, value: string): void {
  if (fieldValue(input) !== value) input.value = value;
}
