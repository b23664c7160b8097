// The X server as a window manager would see it, for the tests of where the window stands:
// which top-level windows a process shows, which is on top, which has the keyboard focus.

import { execFileSync } from 'node:child_process';

const run = (program, args, options = {}) =>
  execFileSync(program, args, { encoding: 'utf8', ...options }).trim();

/** The visible top-level windows (ids as numbers) of the process `pid`. */
export function visibleWindowsOf(pid) {
  try {
    return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)])
      .split('\n')
      .filter(Boolean)
      .map(Number);
  } catch {
    return []; // xdotool ends with status 1 when it finds none
  }
}

/** The visible windows whose resource name (WM_CLASS) is `name`. */
export function visibleWindowsNamed(name) {
  try {
    return run('xdotool', ['search', '--onlyvisible', '--classname', `^${name}$`])
      .split('\n')
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}

/** The window that has the keyboard focus. */
export const focusedWindow = () => Number(run('xdotool', ['getwindowfocus']));

/** The ids of the root window's children, the top-most first (xwininfo's order). */
export function stackingOrder() {
  return [...run('xwininfo', ['-root', '-children']).matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) =>
    Number(m[1]),
  );
}

/** Of `windows`, the one highest in the stacking order. */
export function topmostOf(windows) {
  return stackingOrder().find((id) => windows.includes(id));
}

/** Raises `window` and gives it the keyboard focus, as a click on it would. */
export function activate(window) {
  run('xdotool', ['windowraise', String(window)]);
  run('xdotool', ['windowfocus', '--sync', String(window)]);
}

/** The atoms of the window's _NET_WM_STATE (what it asks the window manager for). */
export function netWmState(window) {
  const text = run('xprop', ['-id', String(window), '_NET_WM_STATE']);
  return text.includes('=')
    ? text
        .split('=')[1]
        .split(',')
        .map((atom) => atom.trim())
    : [];
}

/** The text xprop gives for the window's property `name` ("name:  not found." when unset). */
export const property = (window, name) =>
  run('xprop', ['-id', String(window), name], { maxBuffer: 64 * 1024 * 1024 });
