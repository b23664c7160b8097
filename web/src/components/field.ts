// What a form field hands to its control (see FormField.svelte).

export interface FieldControl {
  /** The id the field's label points at. */
  id: string;
  /** The ids of the hint and the error shown under the control, if any. */
  describedBy: string | undefined;
  invalid: boolean;
}
