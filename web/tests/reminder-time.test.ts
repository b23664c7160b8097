import { describe, expect, it } from 'vitest';

import { isReminderTimeFormat } from '../src/lib/reminder-time';

describe('isReminderTimeFormat', () => {
  it.each([
    ['08:00', true],
    ['00:00', true],
    ['23:59', true],
    // The range is the backend's to refuse: the format alone is checked here.
    ['24:00', true],
    ['99:99', true],
    ['7:30', false],
    ['07:3', false],
    ['07:30:00', false],
    ['07.30', false],
    ['0730', false],
    ['', false],
    [' 07:30', false],
    ['07:30 ', false],
    ['٠٧:٣٠', false],
    ['ab:cd', false],
  ])('%j is two digits, a colon and two digits: %s', (value, expected) => {
    expect(isReminderTimeFormat(value)).toBe(expected);
  });
});
