// The reminder time as the settings view accepts it before sending: "HH:MM", two digits, a colon
// and two digits. The range (00:00 to 23:59) is the backend's to check.

export const reminderTimeFormatError = 'Formato de hora no válido. Usa HH:MM.';

/** The reminder time shown before the settings record is loaded. */
export const defaultReminderTime = '08:00';

export function isReminderTimeFormat(value: string): boolean {
  return /^[0-9]{2}:[0-9]{2}$/.test(value);
}
