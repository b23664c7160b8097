// Seeding a data directory before the window starts: local calendar dates as "YYYY-MM-DD"
// counted on day numbers, and JSON command lines run through `brivel call --batch`, on a given
// day under faketime when the marks must carry that day.

import { spawnSync } from 'node:child_process';

const binary = process.env.BRIVEL_BINARY;

const pad = (n) => String(n).padStart(2, '0');
export const dayOf = (key) =>
  Date.UTC(+key.slice(0, 4), +key.slice(5, 7) - 1, +key.slice(8, 10)) / 864e5;
const keyOf = (day) => {
  const d = new Date(day * 864e5);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
};
const now = new Date();
/** Today's local date. */
export const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
export const addDays = (key, n) => keyOf(dayOf(key) + n);
/** The Monday of the week of `key`. */
export const mondayOf = (key) => addDays(key, -((dayOf(key) + 3) % 7));

/** One line of `call --batch`. */
export const line = (cmd, args) => JSON.stringify({ cmd, args });

/** Runs JSON lines through `brivel call --batch`, on the given day when `day` is set. */
export function batch(dataDir, lines, day) {
  const args = ['--data-dir', dataDir, 'call', '--batch'];
  const run = day
    ? spawnSync('faketime', [`${day} 12:00:00`, binary, ...args], { input: lines.join('\n') })
    : spawnSync(binary, args, { input: lines.join('\n') });
  const out = run.stdout.toString().trim().split('\n');
  const failed = out.filter((l) => !l.startsWith('{"ok"') && !l.startsWith('{"event"'));
  if (run.status !== 0 || failed.length > 0) {
    throw new Error(`seeding failed on ${day ?? 'today'}: ${failed.join('\n')}${run.stderr}`);
  }
}

/**
 * The arguments of create_challenge for a daily challenge `name` starting today, open-ended;
 * `extra` overrides any field of the input.
 */
export const challengeInput = (id, name, extra = {}) => ({
  input: {
    id,
    name,
    description: null,
    periodicity: 'daily',
    intervalDays: 1,
    startDate: today,
    endDate: null,
    totalPeriods: null,
    weeklyTarget: null,
    missedPolicy: 'keep_pending',
    ...extra,
  },
});
