#!/usr/bin/env node
// Writes tests/fixtures/calendar-table.json: the backend's own answers for generated challenge
// calendars, which tests/calendar.test.ts holds the client-side calendar against.
//
//   node tests/support/calendar-table.js [path of the built brivel program]
//
// For each "today" (year ends, the daylight-saving changes of Europe/Madrid, leap days, every
// weekday) one `brivel call --batch` runs under faketime with that date and the zone
// Europe/Madrid, on a fresh data directory: it creates challenges of every periodicity (intervals
// 2 to 365, ended by a date or by a number of periods, starting on every weekday), lists their
// periods, marks some of them, lists them again and asks for their streaks. A last run on
// 2101-01-02, after every end date the backend accepts, lists each challenge's whole lifetime,
// which gives its period count and its last day.
//
// The definitions come from a seeded generator, so the table only changes when the backend's
// answers do. A period list is kept as its length, its first and last period and a digest of all
// bounds (see `periodsDigest`), one case a line (see `caseLine`); the marks and streaks are kept
// as they are.

import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

/**
 * @typedef {{ periodicity: string, intervalDays: number, startDate: string,
 *   endDate: string | null, totalPeriods: number | null }} Definition
 * @typedef {{ periodIndex: number, periodStart: string, periodEnd: string, status: string }} Row
 */

const here = dirname(fileURLToPath(import.meta.url));
const output = resolve(here, '../fixtures/calendar-table.json');
const binary = resolve(process.argv[2] ?? resolve(here, '../../../build/brivel'));

/** @type {[string, string][]} The days the runs take as today, with why each one is there. */
const todays = [
  ['2025-12-31', 'Wednesday, last day of a year'],
  ['2026-01-01', 'Thursday, first day of a year'],
  ['2026-01-04', 'Sunday, end of a week that spans two years'],
  ['2026-03-29', 'Sunday, Madrid moves to summer time'],
  ['2026-03-30', 'Monday after the change to summer time'],
  ['2026-10-25', 'Sunday, Madrid moves back to winter time'],
  ['2026-11-04', 'Wednesday'],
  ['2026-11-07', 'Saturday'],
  ['2028-02-29', 'Tuesday, a leap day'],
  ['2029-01-06', 'Saturday, a year after a leap year'],
];
const endOfEverything = '2101-01-02';
const casesPerDay = 16;

// Deterministic choices: mulberry32.
let seed = 20261109;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
/** @template T @param {readonly T[]} list @returns {T} */
const pick = (list) => /** @type {T} */ (list[Math.floor(random() * list.length)]);
/** @param {number} low @param {number} high */
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

// Date keys through UTC day numbers (no zone involved).
/** @param {string} key */
const dayOf = (key) => Date.UTC(+key.slice(0, 4), +key.slice(5, 7) - 1, +key.slice(8, 10)) / 864e5;
/** @param {number} day */
const keyOf = (day) => new Date(day * 864e5).toISOString().slice(0, 10);
/** @param {string} key @param {number} days */
const addDays = (key, days) => keyOf(dayOf(key) + days);
/** @param {string} key */
const clampKey = (key) =>
  key > '2100-12-31' ? '2100-12-31' : key < '1900-01-01' ? '1900-01-01' : key;

/**
 * FNV-1a over "start,end;" of every period, as 8 hex digits (the test computes the same).
 * @param {Row[]} rows
 */
function periodsDigest(rows) {
  let hash = 0x811c9dc5;
  for (const row of rows) {
    for (const char of `${row.periodStart},${row.periodEnd};`) {
      hash ^= char.charCodeAt(0);
      hash = Math.imul(hash, 0x01000193) >>> 0;
    }
  }
  return hash.toString(16).padStart(8, '0');
}

const intervals = [2, 3, 4, 5, 7, 10, 13, 14, 29, 30, 31, 90, 100, 180, 364, 365];

/**
 * A valid challenge definition around `today`; `n` spreads the periodicities and weekdays.
 * @param {string} today @param {number} n @returns {Definition}
 */
function definition(today, n) {
  const periodicity = /** @type {string} */ (['daily', 'weekly', 'custom'][n % 3]);
  const intervalDays =
    periodicity === 'custom' ? (random() < 0.6 ? pick(intervals) : between(2, 365)) : 1;
  // Starts from about two years before today to a few days after it, on every weekday.
  const startDate = clampKey(
    addDays(today, pick([-between(0, 10), -between(11, 120), -between(121, 800), between(1, 9)])),
  );
  const byDate = random() < 0.5;
  let endDate = null;
  let totalPeriods = null;
  if (byDate) {
    const reach = pick([
      0,
      between(1, 6),
      between(7, 60),
      between(61, 900),
      dayOf(today) - dayOf(startDate),
      dayOf(today) - dayOf(startDate) - 1,
    ]);
    endDate = clampKey(addDays(startDate, Math.max(0, reach)));
  } else {
    totalPeriods = pick([1, 2, between(3, 12), between(13, 60), between(61, 400)]);
  }
  return { periodicity, intervalDays, startDate, endDate, totalPeriods };
}

class Batch {
  /** @param {string} today @param {string} dataDir */
  constructor(today, dataDir) {
    this.child = spawn(
      'faketime',
      [`${today} 12:00:00`, binary, '--data-dir', dataDir, 'call', '--batch'],
      {
        stdio: ['pipe', 'pipe', 'inherit'],
        env: { ...process.env, TZ: 'Europe/Madrid', NO_COLOR: '1', BRIVEL_LOG: 'warn' },
      },
    );
    /** @type {((answer: { ok?: unknown, error?: unknown }) => void)[]} */
    this.waiting = [];
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      const answer = JSON.parse(line);
      if ('event' in answer) return;
      this.waiting.shift()?.(answer);
    });
  }

  /** @param {string} cmd @param {object} args @returns {Promise<any>} */
  call(cmd, args) {
    return new Promise((resolveAnswer, reject) => {
      this.waiting.push((answer) => {
        if ('ok' in answer) resolveAnswer(answer.ok);
        else reject(new Error(`${cmd} ${JSON.stringify(args)}: ${JSON.stringify(answer.error)}`));
      });
      this.child.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
    });
  }

  close() {
    this.child.stdin.end();
    return new Promise((done) => this.child.on('exit', done));
  }
}

/** @param {Row | undefined} row */
const bounds = (row) => (row === undefined ? '-' : `${row.periodStart}/${row.periodEnd}`);

/**
 * One case as one line of text:
 * "today periodicity interval start end total | count first last digest | marks | current best",
 * with "-" for none, periods as "start/end" and marks as "3d 4m" (index, done or missed).
 * @param {string} today @param {Definition} def @param {Row[]} rows
 * @param {number} current @param {number} best
 */
function caseLine(today, def, rows, current, best) {
  const marks = rows
    .filter((row) => row.status !== 'pending')
    .map((row) => `${row.periodIndex}${row.status === 'done' ? 'd' : 'm'}`);
  return [
    [
      today,
      def.periodicity,
      def.intervalDays,
      def.startDate,
      def.endDate ?? '-',
      def.totalPeriods ?? '-',
    ].join(' '),
    [rows.length, bounds(rows[0]), bounds(rows.at(-1)), periodsDigest(rows)].join(' '),
    marks.length === 0 ? '-' : marks.join(' '),
    `${current} ${best}`,
  ].join(' | ');
}

/** @param {Row[]} rows @returns {Map<number, string>} */
function chooseMarks(rows) {
  const marks = new Map();
  const count = rows.length;
  if (count === 0) return marks;
  const recent = Math.min(count, between(0, 6));
  for (let i = count - recent; i < count; i += 1)
    marks.set(/** @type {Row} */ (rows[i]).periodIndex, random() < 0.8 ? 'done' : 'missed');
  for (let i = between(0, 3); i > 0; i -= 1)
    marks.set(
      /** @type {Row} */ (rows[between(0, count - 1)]).periodIndex,
      random() < 0.7 ? 'done' : 'missed',
    );
  return marks;
}

async function main() {
  /** @type {string[]} */
  const cases = [];
  /** @type {Definition[]} */
  const defined = [];
  for (const [today] of todays) {
    const dataDir = mkdtempSync(join(tmpdir(), 'brivel-calendar-'));
    const batch = new Batch(today, dataDir);
    try {
      for (let n = 0; n < casesPerDay; n += 1) {
        const def = definition(today, n);
        const id = randomUUID();
        await batch.call('create_challenge', {
          input: {
            id,
            name: `Reto ${n}`,
            ...def,
            weeklyTarget: null,
            missedPolicy: 'keep_pending',
          },
        });
        const listed = await batch.call('list_challenge_periods', { id });
        for (const [periodIndex, status] of chooseMarks(listed)) {
          await batch.call('set_period_status', {
            input: { challengeId: id, periodIndex, status },
          });
        }
        /** @type {Row[]} */
        const marked = await batch.call('list_challenge_periods', { id });
        const from = def.startDate < today ? def.startDate : today;
        const stats = await batch.call('stats_challenge', {
          challengeId: id,
          range: { from, to: today },
        });
        cases.push(caseLine(today, def, marked, stats.currentStreak, stats.maxStreak));
        defined.push(def);
      }
    } finally {
      await batch.close();
      rmSync(dataDir, { recursive: true, force: true });
    }
  }

  // The whole lifetime of every challenge above.
  const dataDir = mkdtempSync(join(tmpdir(), 'brivel-calendar-'));
  const batch = new Batch(endOfEverything, dataDir);
  try {
    for (const def of defined) {
      const id = randomUUID();
      await batch.call('create_challenge', {
        input: { id, name: 'Reto', ...def, weeklyTarget: null, missedPolicy: 'keep_pending' },
      });
      /** @type {Row[]} */
      const rows = await batch.call('list_challenge_periods', { id });
      cases.push(caseLine(endOfEverything, def, rows, 0, 0));
    }
  } finally {
    await batch.close();
    rmSync(dataDir, { recursive: true, force: true });
  }

  const days = todays.map(([day, why]) => `${day} (${why})`).join(', ');
  const table = {
    about: `Answers of the built program (call --batch under faketime, TZ Europe/Madrid) on ${days}, then on ${endOfEverything} for whole lifetimes; regenerate with tests/support/calendar-table.js.`,
    columns:
      'today periodicity interval start end total | count first last digest | marks | currentStreak maxStreak',
    cases,
  };
  writeFileSync(output, `${JSON.stringify(table, null, 2)}\n`);
  console.log(`${cases.length} cases written to ${output}`);
}

await main();
