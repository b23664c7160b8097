#!/usr/bin/env node
// The statistics view in the window, on the benchmark's data set (50 active challenges with ten
// years of marks, 20000 tasks): how long a user waits for the compliance chart and the heat map.
//
//   node bench/window_stats.mjs [runs]      (default 5; needs the built program, Xvfb and the
//                                            end-to-end packages of tests/e2e)
//
// Each run starts `brivel` under WebKitWebDriver on a fresh copy of the data set and, once the
// today view is up, measures inside the page, from the navigation (or the click) to the first
// frame painted after the view settled (its three queries answered, the chart drawn on the new
// data, the heat map's cells there):
//   - first visit: navigating to the statistics view for the first time, chart chunk included;
//   - revisit: back to today and to the statistics again (three times per run);
//   - span switch: "Mes", "Semana", "Mes".
// Beside each wall-clock time stands the CPU time the program and its WebKit processes used
// meanwhile, which other load on the machine distorts much less, and how it splits between the
// program (where the commands run) and the web process (where the page runs). The data set is generated once
// by `brivel_data_bench` into BRIVEL_BENCH_DATA_DIR (default BUILD_DIR/bench-data) and kept; the
// program then starts on a later day than the one the data set was made for, so each start rolls
// the missed days over first, before anything is measured. The sizes of the built scripts are
// reported too (gzip level 9). Figures are reported, never asserted.

import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { gzipSync } from 'node:zlib';

import { median, processTree, ticksPerSecond } from './support/processes.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = process.env.BUILD_DIR ?? 'build';
const build = isAbsolute(buildDir) ? buildDir : join(root, buildDir);
const binary = process.env.BRIVEL_BINARY ?? join(build, 'brivel');
const dataSet = process.env.BRIVEL_BENCH_DATA_DIR || join(build, 'bench-data');
const runs = Number(process.argv[2] ?? 5);

/** CPU milliseconds so far of each process, by pid, with its name. */
function cpuByProcess(pids) {
  const found = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      found.set(pid, { name, ms: ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond });
    } catch {
      // ended
    }
  }
  return found;
}

/** CPU used between two readings: in all, by the program itself, and by the web process. */
function cpuBetween(before, after) {
  const used = { all: 0, program: 0, web: 0 };
  for (const [pid, { name, ms }] of after) {
    const spent = ms - (before.get(pid)?.ms ?? 0);
    used.all += spent;
    if (name === 'brivel') used.program += spent;
    if (name.startsWith('WebKitWebProces')) used.web += spent;
  }
  return used;
}

function ensureDataSet() {
  if (existsSync(join(dataSet, 'brivel.sqlite3'))) return;
  const generator = join(dirname(binary), 'brivel_data_bench');
  if (!existsSync(generator)) {
    throw new Error(`no data set in ${dataSet} and no ${generator}: build with -DBRIVEL_BUILD_BENCH=ON`);
  }
  console.log(`generating the data set into ${dataSet}`);
  // A scenario word that names no scenario: only the data set is made.
  const made = spawnSync(generator, ['1', 'generate only'], {
    env: { ...process.env, BRIVEL_BENCH_DATA_DIR: dataSet },
    stdio: 'inherit',
  });
  if (made.status !== 0) throw new Error('the data set could not be generated');
}

// Runs in the page: does `action` ("stats", "today", "monthly", "weekly"), then resolves with the
// milliseconds until the first frame painted after the view settled.
const measureInPage = `
  const [action, done] = arguments;
  const start = performance.now();
  const query = (s) => document.querySelector(s);
  const toggle = (i) => query('[aria-label="Periodo de las estadísticas"]')?.querySelectorAll('button')[i];
  if (action === 'today') {
    location.hash = '#/today';
  } else if (action === 'stats') {
    location.hash = '#/stats';
  } else {
    toggle(action === 'monthly' ? 1 : 0).click();
  }
  const label = action === 'monthly' ? 'Últimos 3 meses' : 'Últimas 4 semanas';
  const settled = () => {
    if (action === 'today') return document.title === 'Hoy · Brivel';
    const plot = query('.plot[data-state="drawn"]');
    return document.title === 'Estadísticas · Brivel' &&
      toggle(0)?.getAttribute('aria-disabled') === 'false' &&
      plot !== null && plot.getAttribute('aria-label').includes(label) &&
      true;
  };
  const deadline = start + 20000;
  const frame = () => {
    if (settled()) {
      // This frame paints the settled view; the next one starts once it is on screen.
      requestAnimationFrame(() => done({ ms: performance.now() - start }));
    } else if (performance.now() > deadline) {
      done({ error: 'the view did not settle within 20 s' });
    } else {
      requestAnimationFrame(frame);
    }
  };
  // Let the navigation or the click take effect first.
  setTimeout(() => requestAnimationFrame(frame), 0);
`;

async function once(run, support) {
  const app = await support.startApp({
    prepare: (dataDir) => copyFileSync(join(dataSet, 'brivel.sqlite3'), join(dataDir, 'brivel.sqlite3')),
  });
  try {
    await support.waitForPage(app);
    const driver = app.driver;
    await driver.wait(async () => (await driver.getTitle()) === 'Hoy · Brivel', 20000);
    // The start-up worker's rollover and the first today snapshot finish meanwhile.
    await sleep(3000);
    const [program] = support.processesWith(app.dataDir).filter((pid) =>
      readFileSync(`/proc/${pid}/cmdline`, 'utf8').startsWith(binary),
    );
    if (program === undefined) throw new Error('the program was not found');
    await driver.manage().setTimeouts({ script: 30000 });
    const measure = async (action) => {
      const before = cpuByProcess(processTree(program));
      const result = await driver.executeAsyncScript(measureInPage, action);
      if (result.error) throw new Error(`${action}: ${result.error}`);
      const cpu = cpuBetween(before, cpuByProcess(processTree(program)));
      await sleep(300);
      return { ms: result.ms, cpu: cpu.all, program: cpu.program, web: cpu.web };
    };
    const first = await measure('stats');
    const chunk = await driver.executeScript(`
      const [requested] = performance.getEntriesByName('chart-library-requested', 'mark');
      const [ready] = performance.getEntriesByName('chart-library-ready', 'mark');
      return requested && ready ? ready.startTime - requested.startTime : null;`);
    const revisits = [];
    const leaving = [];
    for (let i = 0; i < 3; i += 1) {
      leaving.push(await measure('today'));
      revisits.push(await measure('stats'));
    }
    const switches = [];
    for (const span of ['monthly', 'weekly', 'monthly']) switches.push(await measure(span));
    const show = ({ ms, cpu }) => `${ms.toFixed(0)} ms (CPU ${cpu.toFixed(0)})`;
    console.log(
      `run ${run}: first ${show(first)}, chart library ${chunk?.toFixed(0) ?? '?'} ms of it; ` +
        `revisits ${revisits.map(show).join(', ')}; span switches ${switches.map(show).join(', ')}`,
    );
    return { first, chunk, revisits, switches, leaving };
  } finally {
    await app.stop();
  }
}

function bundleSizes() {
  const assets = join(root, 'web', 'dist', 'assets');
  if (!existsSync(assets)) return 'no web/dist';
  return readdirSync(assets)
    .sort()
    .map((file) => {
      const bytes = readFileSync(join(assets, file));
      const gzip = gzipSync(bytes, { level: 9 }).length;
      return `${file} ${(bytes.length / 1000).toFixed(1)} kB (gzip ${(gzip / 1000).toFixed(1)} kB)`;
    })
    .join(', ');
}

async function main() {
  ensureDataSet();
  process.env.BRIVEL_BINARY = binary;
  const support = await import('../tests/e2e/support/app.mjs');
  console.log(`statistics view in the window, ${runs} runs of ${binary} on ${dataSet}`);
  console.log(`bundle: ${bundleSizes()}`);
  const results = [];
  for (let i = 0; i < runs; i += 1) results.push(await once(i + 1, support));
  const summary = (name, samples, target) => {
    const wall = samples.map((s) => s.ms);
    const of = (key) => median(samples.map((s) => s[key])).toFixed(0);
    console.log(
      `${name}: median ${median(wall).toFixed(0)} ms (min ${Math.min(...wall).toFixed(0)}, ` +
        `max ${Math.max(...wall).toFixed(0)}; target ${target}); CPU median ${of('cpu')} ms ` +
        `(program ${of('program')}, web process ${of('web')}), ${samples.length} samples`,
    );
  };
  summary('first visit, chart chunk included', results.map((r) => r.first), '< 500 ms');
  summary('revisit', results.flatMap((r) => r.revisits), '< 250 ms');
  summary('span switch', results.flatMap((r) => r.switches), '< 250 ms');
  // For scale: leaving for the today view, which shows little.
  summary('to the today view', results.flatMap((r) => r.leaving), 'none');
  const chunks = results.map((r) => r.chunk).filter((c) => c !== null);
  if (chunks.length > 0) {
    console.log(`chart library, requested to ready: median ${median(chunks).toFixed(0)} ms`);
  }
}

// Run inside a private X server and session bus, like the end-to-end tests.
if (!process.env.BRIVEL_BENCH_INSIDE) {
  const child = spawn(
    'dbus-run-session',
    ['--', 'xvfb-run', '-a', '-s', '-screen 0 1280x1024x24', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, BRIVEL_BENCH_INSIDE: '1', BRIVEL_BINARY: binary } },
  );
  child.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
