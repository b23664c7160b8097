import { describe, expect, it } from 'vitest';

import { isReminderTimeFormat, readReminderTime } from '../src/lib/reminder-time';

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

describe('readReminderTime', () => {
  it.each([
    ['07:45', '07:45'],
    ['0745', '07:45'],
    ['2130', '21:30'],
    ['7:45', '07:45'],
    ['745', '07:45'],
    [' 21:30 ', '21:30'],
    ['00:00', '00:00'],
    ['23:59', '23:59'],
    ['2400', null],
    ['07:60', null],
    ['7', null],
    ['07:4', null],
    ['074', null],
    ['12345', null],
    ['7h45', null],
    ['', null],
  ])('%j names %j', (typed, expected) => {
    expect(readReminderTime(typed)).toBe(expected);
  });
});
