#!/usr/bin/env node
// The challenge detail screen on the benchmark's data set, in the real window: a daily
// challenge with ten years of periods (its whole history, some 3650 entries and more), opened
// from its card, and clicks on its periods. Reports the time from a click to the screen showing
// its answer, and the CPU time the program and its WebKit processes spent on it.
//
//   node bench/window_detail.mjs [runs]    (default 5; needs the built program, Xvfb and the data set)
//
// The data set is the one `brivel_data_bench` generates (build with -DBRIVEL_BUILD_BENCH=ON); it
// is taken from BRIVEL_BENCH_DATA_DIR (default $BUILD_DIR/bench-data, generated there when
// missing) and copied into a fresh data directory for each start of the program. BUILD_DIR
// (default build) names the build with the program; an optimised one is the fair choice
// (scripts/bench builds build-bench).
//
// Each click is a real click sent through WebDriver. The page notes the time of the click event
// and then checks on every animation frame whether the screen shows the answer; "shown" is that
// frame, painted (a timer set in it fires once it is drawn). Measured, in each window:
//   - "Ver detalle" on the card of the first daily challenge until its grid stands for the whole
//     history (every row counted, the rows in view drawn, the latest entry among them), three
//     times (the first visit runs colder code);
//   - a click on a past period, three times in a row (done → missed → unmarked, or on from
//     wherever it stood): until its cell shows the new mark, and until the backend's answer is
//     on screen (the toast).
// CPU time is that of the program and every process below it, from just before the click to the
// moment the page reported; the WebDriver round trips are in it, the page's own work dominates.
// Figures are reported, never asserted.

import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync } from 'node:fs';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { median, programPid, treeCpuMs } from './support/processes.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = process.env.BUILD_DIR ?? 'build';
const buildPath = isAbsolute(buildDir) ? buildDir : join(root, buildDir);
const binary = process.env.BRIVEL_BINARY ?? join(buildPath, 'brivel');
const dataSet = process.env.BRIVEL_BENCH_DATA_DIR ?? join(buildPath, 'bench-data');
const runs = Number(process.argv[2] ?? 5);
/** The first challenge of the data set: daily, started ten years before the data set's day. */
const challengeId = 'challenge-000000';
const visits = 3;
const clicks = 3;

function ensureDataSet() {
  if (existsSync(join(dataSet, 'brivel.sqlite3'))) return;
  console.log(`generating the data set in ${dataSet}`);
  const generator = join(buildPath, 'brivel_data_bench');
  // The scenario word picks one quick scenario; the data set is generated before any.
  const result = spawnSync(generator, ['1', 'list_tasks'], {
    stdio: 'inherit',
    env: { ...process.env, BRIVEL_BENCH_DATA_DIR: dataSet },
  });
  if (result.status !== 0)
    throw new Error(`${generator} failed; build with -DBRIVEL_BUILD_BENCH=ON`);
}

// The end-to-end tests' helper starts the window under WebKitWebDriver; it reads BRIVEL_BINARY
// when it is loaded.
process.env.BRIVEL_BINARY = binary;
const { startApp } = await import('../tests/e2e/support/app.mjs');

async function startWindow() {
  const app = await startApp({
    prepare: (dataDir) =>
      copyFileSync(join(dataSet, 'brivel.sqlite3'), join(dataDir, 'brivel.sqlite3')),
  });
  try {
    await app.driver.manage().setTimeouts({ script: 120000 });
    await waitFor(app.driver, `document.title === 'Hoy · Brivel'`, 30000);
    return { ...app, pid: programPid(app.dataDir) };
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// --- in the page ----------------------------------------------------------------------------

/** Waits until `condition` (page script) holds. */
async function waitFor(driver, condition, timeout = 60000) {
  const held = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const started = performance.now();
    const check = () => {
      if (${condition}) done(true);
      else if (performance.now() - started > ${timeout}) done(false);
      else setTimeout(check, 20);
    };
    check();`);
  if (!held) throw new Error(`the page never showed: ${condition}`);
}

/** Lets the page settle: the answers still on their way, garbage collection. */
async function quiet(driver) {
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    setTimeout(() => requestAnimationFrame(() => setTimeout(done)), 400);`);
}

/**
 * Arms the page: the next click on an element matching `selector` starts the clock, and each
 * named condition stops its own clock at the first painted frame in which it holds.
 */
async function arm(driver, selector, named) {
  const checks = Object.entries(named)
    .map(([name, source]) => `[${JSON.stringify(name)}, () => (${source})]`)
    .join(',');
  await driver.executeScript(`
    const checks = [${checks}];
    const bench = { start: null, marks: {}, pending: {}, done: false };
    window.__bench = bench;
    const listener = (event) => {
      if (!event.target.closest(${JSON.stringify(selector)})) return;
      document.removeEventListener('click', listener, true);
      bench.start = performance.now();
      // A message posted now is handled once the click's own work (and the updates it queued)
      // is done, before the frame is drawn: the script's part of the answer.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { bench.script = performance.now() - bench.start; };
      channel.port2.postMessage(null);
      const frame = () => {
        for (const [name, check] of checks) {
          if (bench.marks[name] === undefined && !bench.pending[name] && check()) {
            bench.pending[name] = true;
            // A timer set in this frame runs once the frame is painted.
            setTimeout(() => { bench.marks[name] = performance.now() - bench.start; });
          }
        }
        if (checks.every(([name]) => bench.marks[name] !== undefined)) bench.done = true;
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    };
    document.addEventListener('click', listener, true);`);
}

async function measure(app, selector, named, click) {
  await arm(app.driver, selector, named);
  const cpuBefore = treeCpuMs(app.pid);
  await click();
  const marks = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const started = performance.now();
    const wait = () => {
      if (window.__bench.done) done({ ...window.__bench.marks, script: window.__bench.script });
      else if (performance.now() - started > 60000) done(null);
      else setTimeout(wait, 5);
    };
    wait();`);
  const cpu = treeCpuMs(app.pid) - cpuBefore;
  if (marks === null) throw new Error(`no answer to the click on ${selector}`);
  return { ...marks, cpu };
}

/** Gives the element a mark the page's click listener can recognise; returns its selector. */
async function tag(driver, element, name) {
  await driver.executeScript(
    `arguments[0].setAttribute('data-bench', arguments[1]);`,
    element,
    name,
  );
  return `[data-bench="${name}"]`;
}

const listSettled = `document.title === 'Retos · Brivel' &&
  document.querySelector('main article[data-challenge-id="${challengeId}"]') !== null &&
  document.querySelector('main article [role="status"]') === null`;

// --- scenarios ------------------------------------------------------------------------------

/** How many periods the challenge listed, in each window. */
const entries = new Set();

async function session(results) {
  const app = await startWindow();
  const { driver } = app;
  const record = (name, value) => {
    if (process.env.BENCH_VERBOSE) console.log(`${name}: ${value?.toFixed?.(0)}`);
    if (!results.has(name)) results.set(name, []);
    results.get(name).push(value);
  };
  try {
    const listed = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__BRIVEL__.invoke('list_challenge_periods', { id: '${challengeId}' }).then(
        (rows) => done(rows.length), () => done(-1));`);
    if (listed < 3650) throw new Error(`the daily challenge lists ${listed} periods`);
    entries.add(listed);
    await driver.executeScript(`window.location.hash = '#/challenges';`);

    for (let visit = 0; visit < visits; visit += 1) {
      await waitFor(driver, listSettled);
      await quiet(driver);
      const open = await driver.executeScript(`
        const card = document.querySelector('main article[data-challenge-id="${challengeId}"]');
        return [...card.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Ver detalle');`);
      const selector = await tag(driver, open, 'open');
      const opened = await measure(
        app,
        selector,
        {
          heading: `document.querySelector('main section[aria-label="Detalle del reto"] h1')?.textContent !== 'Detalle del reto' &&
            document.querySelector('main section[aria-label="Detalle del reto"] h1') !== null`,
          // The grid draws the rows in view: shown once it counts every row of the history
          // and holds the latest entry, where it opens.
          history: `document.querySelector('main [role="grid"]')?.getAttribute('aria-rowcount') === '${Math.ceil(listed / 7)}' &&
            document.querySelector('main [role="grid"] [data-at="${listed - 1}"]') !== null`,
        },
        () => open.click(),
      );
      const which = visit === 0 ? 'first visit' : 'later visits';
      record(`open the detail (${which}): name shown`, opened.heading);
      record(`open the detail (${which}): whole history shown`, opened.history);
      record(`open the detail (${which}): script`, opened.script);
      record(`open the detail (${which}): CPU`, opened.cpu);
      await quiet(driver);

      // A past period in the last row on screen: yesterday's.
      for (let click = 0; click < clicks; click += 1) {
        const cell = await driver.executeScript(
          `const cells = document.querySelectorAll('main [role="grid"] button');
           return cells[cells.length - 2];`,
        );
        const before = await cell.getAttribute('aria-pressed');
        const cellSelector = await tag(driver, cell, 'cell');
        const toasts = await driver.executeScript(
          `return document.querySelectorAll('[data-toast-id]').length;`,
        );
        const cycled = await measure(
          app,
          cellSelector,
          {
            reflected: `document.querySelector('${cellSelector}').getAttribute('aria-pressed') !== '${before}'`,
            confirmed: `document.querySelectorAll('[data-toast-id]').length > ${toasts}`,
          },
          () => cell.click(),
        );
        record('click a period: cell shows the new mark', cycled.reflected);
        record("click a period: the backend's answer shown", cycled.confirmed);
        record('click a period: script', cycled.script);
        record('click a period: CPU', cycled.cpu);
        await quiet(driver);
        await driver.executeScript(
          `document.querySelectorAll('button[aria-label="Cerrar notificación"]').forEach((b) => b.click());`,
        );
      }

      const back = await driver.executeScript(
        `return [...document.querySelectorAll('main section[aria-label="Detalle del reto"] button')]
           .find((b) => b.textContent.trim() === 'Volver');`,
      );
      await back.click();
    }
  } finally {
    await app.stop();
  }
}

async function main() {
  ensureDataSet();
  console.log(`challenge detail on ${dataSet}, ${runs} window starts of ${binary}`);
  const results = new Map();
  for (let i = 0; i < runs; i += 1) {
    await session(results);
    process.stdout.write('.');
  }
  console.log('');
  console.log(`history entries: ${[...entries].join(', ')}`);
  const width = Math.max(...[...results.keys()].map((name) => name.length));
  console.log(`${'measurement'.padEnd(width)}  median ms    min ms    max ms`);
  for (const [name, values] of results) {
    const shown = values.filter((value) => typeof value === 'number');
    console.log(
      `${name.padEnd(width)}  ${median(shown).toFixed(0).padStart(9)} ` +
        `${Math.min(...shown)
          .toFixed(0)
          .padStart(9)} ${Math.max(...shown)
          .toFixed(0)
          .padStart(9)}` +
        `   (${shown.length})`,
    );
  }
}

// Run inside a private X server and session bus, like the end-to-end tests.
if (!process.env.BRIVEL_BENCH_INSIDE) {
  const child = spawn(
    'dbus-run-session',
    [
      '--',
      'xvfb-run',
      '-a',
      '-s',
      '-screen 0 1280x1024x24',
      process.execPath,
      ...process.argv.slice(1),
    ],
    { stdio: 'inherit', env: { ...process.env, BRIVEL_BENCH_INSIDE: '1', BRIVEL_BINARY: binary } },
  );
  child.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
