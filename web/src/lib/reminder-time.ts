// The reminder time as the settings view accepts it before sending: "HH:MM", two digits, a colon
// and two digits. The range (00:00 to 23:59) is the backend's to check. What the user types is
// read into that form first, exactly or not at all (never into another time).

export const reminderTimeFormatError = 'Formato de hora no válido. Usa HH:MM.';

/** The reminder time shown before the settings record is loaded. */
export const defaultReminderTime = '08:00';

export function isReminderTimeFormat(value: string): boolean {
  return /^[0-9]{2}:[0-9]{2}$/.test(value);
}

/**
 * The time the typed `text` names, as "HH:MM", or null when it names none: hours and minutes
 * with or without the colon, the hour with one digit or two ("7:45", "0745" and "07:45" are all
 * 07:45). Hours above 23 and minutes above 59 name no time.
 */
export function readReminderTime(text: string): string | null {
  const match = /^([0-9]{1,2}):?([0-9]{2})$/.exec(text.trim());
  if (match === null) return null;
  const [, hours = '', minutes = ''] = match;
  if (Number(hours) > 23 || Number(minutes) > 59) return null;
  return `${hours.padStart(2, '0')}:${minutes}`;
}
