// The native file pickers of the window, answered with keys sent to the X server (xdotool), as a
// person at the keyboard would.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

export const saveDialogTitle = 'Guardar copia de Brivel';
export const openDialogTitle = 'Abrir copia de Brivel';

function xdotool(...args) {
  return execFileSync('xdotool', args, {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  });
}

// Waits for the dialog titled `title` and gives it the keyboard focus; returns its window id.
export async function focusDialog(title) {
  let window = '';
  // A deadlock guard, not a timing requirement.
  for (let i = 0; i < 100 && window === ''; i += 1) {
    try {
      window = xdotool('search', '--name', `^${title}$`).trim().split('\n')[0];
    } catch {
      await sleep(100);
    }
  }
  assert.notEqual(window, '', `no dialog titled ${title}`);
  xdotool('windowfocus', '--sync', window);
  // The chooser lays out its widgets after it is mapped; keys sent before that go nowhere.
  await sleep(300);
  return window;
}

// Sends xdotool key names, one after the other.
export function keys(...names) {
  xdotool('key', '--delay', '100', ...names);
}

// Types text into the widget with the focus.
export function type(text) {
  xdotool('type', '--delay', '30', text);
}

// Whether a window titled `title` is shown.
export function dialogShown(title) {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`).trim() !== '';
  } catch {
    return false;
  }
}

// The save dialog: replaces the proposed name with `path` (absolute) and accepts.
export async function saveAs(path) {
  await focusDialog(saveDialogTitle);
  keys('ctrl+a');
  type(path);
  await sleep(300);
  keys('Return');
}

// The open dialog: types `path` (absolute) into its location field and accepts.
export async function open(path) {
  await focusDialog(openDialogTitle);
  keys('ctrl+l');
  // The location field appears after the key; what is typed before that is lost.
  await sleep(500);
  type(path);
  await sleep(300);
  keys('Return');
}

// Cancels the dialog titled `title` with Escape.
export async function cancel(title) {
  await focusDialog(title);
  keys('Escape');
}
