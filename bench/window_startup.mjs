#!/usr/bin/env node
// The window as a person meets it, measured: wall-clock time with the CPU time the program and
// its WebKit processes used beside it (other load on the machine distorts CPU time much less).
// The program always renders in software (hardware acceleration off), so that is what is measured.
//
//   node bench/window_startup.mjs [runs] [empty|data]   (default 7 runs, both parts)
//
// Part "empty": a fresh data directory each run (the database is created as on a first start);
// the time to the page's first command (the log record "first command served") and the memory
// (PSS) of the program and every process below it, read 2 s later.
//
// Part "data": the benchmark data set of brivel_data_bench (50 active challenges with ten years
// of marks, 10000 open tasks), generated once (in BRIVEL_BENCH_DATA_DIR when set, so it is kept)
// and copied to a working directory. One start first rolls the data set over to today and warms
// the caches; it is not counted. Then:
//   - start to the today view painted with its data: the page logs "first data painted: today"
//     on the console (which the program writes to standard output) one frame after it drew the
//     snapshot;
//   - driven through WebKitWebDriver, in the page: the tick of a challenge on "Hoy" until the
//     frame that shows it (the optimistic change), and until the reloaded snapshot shows its new
//     streak; the untick likewise; and "Retos" from the click in the sidebar until the frame that
//     shows every card with its figures (first visit, then a visit with the list already loaded).
// brivel_data_bench is looked for next to the program (configure with -DBRIVEL_BUILD_BENCH=ON),
// or named by BRIVEL_DATA_BENCH.
//
// The first start pays for a cold file cache and is reported apart. Figures are reported, never
// asserted. The environment passes through (e.g. NO_AT_BRIDGE=1 to leave out the accessibility
// bus, which a fresh session bus has to start).

import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

import { cpuMs, median, processTree, treeCpuMs } from './support/processes.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = process.env.BUILD_DIR ?? 'build';
const binary =
  process.env.BRIVEL_BINARY ??
  join(isAbsolute(buildDir) ? buildDir : join(root, buildDir), 'brivel');
const runs = Number(process.argv[2] ?? 7);
const parts = process.argv[3] ? [process.argv[3]] : ['empty', 'data'];

function name(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

function memoryOf(pid) {
  return processTree(pid).map((p) => ({ pid: p, name: name(p), pssKiB: pssKiB(p) }));
}

function killTree(pid) {
  for (const p of processTree(pid)) {
    try {
      process.kill(p, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

const ms = (value) => `${value.toFixed(0)} ms`;
const spread = (values) =>
  `median ${ms(median(values))} (min ${values.length ? Math.min(...values).toFixed(0) : '-'}, ` +
  `max ${values.length ? Math.max(...values).toFixed(0) : '-'})`;

/**
 * Starts the program on `dataDir` and resolves once its output contains `marker`, with the
 * wall-clock time since the start, the CPU time of its processes until then, and the pid.
 */
async function startUntil(dataDir, marker) {
  const started = performance.now();
  // Through a terminal (script), so that standard output is line-buffered: the page's console
  // messages would otherwise wait in a pipe's buffer until the program's next log record.
  const app = spawn('script', ['-qfec', `'${binary}' --data-dir '${dataDir}'`, '/dev/null'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1', BRIVEL_LOG: 'info,brivel_lib=debug' },
  });
  let output = '';
  const marks = {};
  const reached = new Promise((resolveMark, rejectMark) => {
    app.stdout.on('data', (chunk) => {
      output += chunk;
      if (marks.firstCommand === undefined && output.includes('first command served')) {
        marks.firstCommand = performance.now() - started;
      }
      if (output.includes(marker)) resolveMark(performance.now());
    });
    app.stderr.on('data', (chunk) => (output += chunk));
    app.on('exit', (code) => rejectMark(new Error(`brivel ended (${code}):\n${output}`)));
  });
  let timer;
  const timeout = new Promise((_, rejectTimeout) => {
    timer = setTimeout(
      () => rejectTimeout(new Error(`no "${marker}" within 60 s:\n${output}`)),
      60000,
    );
  });
  try {
    const at = await Promise.race([reached, timeout]);
    const byProcess = {};
    for (const pid of processTree(app.pid)) {
      byProcess[name(pid)] = (byProcess[name(pid)] ?? 0) + cpuMs(pid);
    }
    const cpu = Object.values(byProcess).reduce((sum, value) => sum + value, 0);
    return { pid: app.pid, wallMs: at - started, cpuMs: cpu, byProcess, ...marks };
  } catch (error) {
    killTree(app.pid);
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

async function emptyPart() {
  console.log(`\n== empty data directory: start to the first command, ${runs} runs`);
  const results = [];
  for (let i = 0; i < runs; i += 1) {
    const dataDir = mkdtempSync(join(tmpdir(), 'brivel-bench-'));
    try {
      const run = await startUntil(dataDir, 'first command served');
      await sleep(2000);
      const memory = memoryOf(run.pid);
      killTree(run.pid);
      const totalMiB = memory.reduce((sum, p) => sum + p.pssKiB, 0) / 1024;
      const parts = memory.map((p) => `${p.name} ${(p.pssKiB / 1024).toFixed(1)}`).join(', ');
      console.log(
        `run ${i + 1}${i === 0 ? ' (cold)' : ''}: first command after ${ms(run.wallMs)} ` +
          `(CPU ${ms(run.cpuMs)}); PSS ${totalMiB.toFixed(1)} MiB (${parts})`,
      );
      results.push({ ...run, totalMiB });
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
    await sleep(500);
  }
  const warm = results.length > 1 ? results.slice(1) : results;
  console.log(
    `warm runs: first command ${spread(warm.map((r) => r.wallMs))}; ` +
      `CPU until then ${spread(warm.map((r) => r.cpuMs))}; ` +
      `PSS median ${median(warm.map((r) => r.totalMiB)).toFixed(1)} MiB`,
  );
}

/** The benchmark data set, generated when missing; returns the folder that holds it. */
function dataSet() {
  const kept = process.env.BRIVEL_BENCH_DATA_DIR;
  const folder = kept && kept !== '' ? kept : mkdtempSync(join(tmpdir(), 'brivel-bench-set-'));
  if (!existsSync(join(folder, 'brivel.sqlite3'))) {
    const generator = process.env.BRIVEL_DATA_BENCH ?? join(dirname(binary), 'brivel_data_bench');
    if (!existsSync(generator)) {
      throw new Error(
        `${generator} is missing: configure the build with -DBRIVEL_BUILD_BENCH=ON ` +
          '(or name the generator with BRIVEL_DATA_BENCH)',
      );
    }
    console.log('generating the data set…');
    // A scenario word that matches nothing: only the data set is made.
    execFileSync(generator, ['1', 'generate-only'], {
      env: { ...process.env, BRIVEL_BENCH_DATA_DIR: folder },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
  }
  return { folder, temporary: !(kept && kept !== '') };
}

function call(dataDir, command, args) {
  const text = execFileSync(
    binary,
    ['--data-dir', dataDir, 'call', command, JSON.stringify(args)],
    {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      maxBuffer: 1 << 30,
    },
  );
  return JSON.parse(text);
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// selenium-webdriver comes with the end-to-end tests' packages (tests/e2e/package.json).
const e2eRequire = createRequire(join(root, 'tests/e2e/package.json'));

/** A WebDriver session on the window, started on `dataDir`; resolves with { driver, pid, stop }. */
async function driveWindow(dataDir) {
  const { Builder } = e2eRequire('selenium-webdriver');
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1' },
  });
  let output = '';
  driverProcess.stdout.on('data', (chunk) => (output += chunk));
  driverProcess.stderr.on('data', (chunk) => (output += chunk));
  const url = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt += 1) {
    try {
      if ((await fetch(`${url}/status`)).ok) break;
    } catch {
      if (attempt > 100) throw new Error(`WebKitWebDriver did not start:\n${output}`);
      await sleep(100);
    }
  }
  const driver = await new Builder()
    .usingServer(url)
    .withCapabilities({
      browserName: 'brivel',
      'webkitgtk:browserOptions': { binary, args: ['--automation', '--data-dir', dataDir] },
    })
    .build();
  const pid = processTree(driverProcess.pid).find(
    (p) => p !== driverProcess.pid && name(p) === 'brivel',
  );
  return {
    driver,
    pid,
    async stop() {
      try {
        await driver.quit();
      } catch {
        // the window may be gone already
      }
      killTree(driverProcess.pid);
    },
  };
}

// In the page: runs `start`, then waits, one frame at a time, until `ready()` holds, and resolves
// with the time from the start to the start of the frame after the one that showed it (the page
// draws a frame only once the window took the one before). Taken there, not in a task after that
// frame: such a task waits behind whatever else the page has queued by then (the command's reply,
// the backend's event), which is not on the screen's way.
const measureInPage = `
  const untilPainted = (t0, ready, done) => {
    const check = () => {
      if (ready()) {
        requestAnimationFrame(() => done(performance.now() - t0));
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  };`;

/** Runs a step in the page and reads the CPU time the program's processes spent meanwhile. */
async function step(session, script, ...args) {
  const before = treeCpuMs(session.pid);
  const result = await session.driver.executeAsyncScript(`${measureInPage}\n${script}`, ...args);
  return { ...result, cpuMs: treeCpuMs(session.pid) - before };
}

const tickScript = `
  const [marking, id, done] = arguments;
  const rows = [...document.querySelectorAll('section[aria-label="Hoy"] [data-challenge-id]')];
  const row = id === null
    ? rows.find((r) => r.querySelector('.badge').textContent.trim() === 'Pendiente')
    : rows.find((r) => r.dataset.challengeId === id);
  const box = row.querySelector('input[type="checkbox"]');
  const streak = row.querySelector('.streak').textContent;
  const shown = marking ? 'Cumplido' : 'Pendiente';
  window.__benchTick = { t0: performance.now(), row, streak };
  box.click();
  untilPainted(window.__benchTick.t0,
    () => box.checked === marking && row.querySelector('.badge').textContent.trim() === shown,
    (ms) => done({ ms, id: row.dataset.challengeId }));`;

const reloadScript = `
  const [done] = arguments;
  const { t0, row, streak } = window.__benchTick;
  untilPainted(t0, () => row.isConnected && row.querySelector('.streak').textContent !== streak,
    (ms) => done({ ms }));`;

const retosScript = `
  const [expected, done] = arguments;
  const t0 = performance.now();
  [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Retos').click();
  untilPainted(t0, () => {
    const list = document.querySelector('ul[aria-label="Retos activos"]');
    return list !== null && list.querySelectorAll('article').length === expected &&
      list.querySelector('article [role="status"]') === null;
  }, (ms) => done({ ms }));`;

const hoyScript = `
  const [done] = arguments;
  const t0 = performance.now();
  [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Hoy').click();
  untilPainted(t0, () => document.querySelector('section[aria-label="Hoy"] [data-challenge-id]') !== null,
    (ms) => done({ ms }));`;

async function dataPart() {
  const set = dataSet();
  const work = mkdtempSync(join(tmpdir(), 'brivel-bench-work-'));
  try {
    copyFileSync(join(set.folder, 'brivel.sqlite3'), join(work, 'brivel.sqlite3'));
    const active = call(work, 'list_challenges', { filter: 'active' }).length;
    const open = call(work, 'list_tasks', { filter: 'open' }).length;
    console.log(
      `\n== benchmark data set: ${active} active challenges, ${open} open tasks; ${runs} runs`,
    );
    const painted = 'first data painted: today';
    const warmUp = await startUntil(work, painted);
    killTree(warmUp.pid);
    console.log(`warm-up start (rolls the data set over to today): ${ms(warmUp.wallMs)}`);

    const starts = [];
    for (let i = 0; i < runs; i += 1) {
      await sleep(500);
      const run = await startUntil(work, painted);
      await sleep(2000);
      const totalMiB = memoryOf(run.pid).reduce((sum, p) => sum + p.pssKiB, 0) / 1024;
      killTree(run.pid);
      const parts = Object.entries(run.byProcess)
        .filter(([, value]) => value > 0)
        .map(([process, value]) => `${process} ${value.toFixed(0)}`)
        .join(', ');
      console.log(
        `start ${i + 1}: today painted with data after ${ms(run.wallMs)} (CPU ${ms(run.cpuMs)}: ` +
          `${parts}); first command after ${ms(run.firstCommand ?? 0)}; PSS ${totalMiB.toFixed(1)} MiB`,
      );
      starts.push({ ...run, totalMiB });
    }
    console.log(
      `start to today painted with data: ${spread(starts.map((r) => r.wallMs))}; ` +
        `CPU ${spread(starts.map((r) => r.cpuMs))}; ` +
        `PSS median ${median(starts.map((r) => r.totalMiB)).toFixed(1)} MiB (target < 1000 ms)`,
    );

    const figures = {
      tick: [],
      tickReload: [],
      untick: [],
      untickReload: [],
      retos: [],
      retosAgain: [],
    };
    const sessions = Math.max(1, Math.min(runs, 5));
    for (let i = 0; i < sessions; i += 1) {
      const session = await driveWindow(work);
      try {
        await session.driver.wait(
          () =>
            session.driver.executeScript(
              "return performance.getEntriesByName('brivel:today').length > 0;",
            ),
          60000,
        );
        await sleep(1500); // the task list fills in behind the first frame
        const tick = await step(session, tickScript, true, null);
        const tickReload = await step(session, reloadScript);
        await sleep(500);
        const untick = await step(session, tickScript, false, tick.id);
        const untickReload = await step(session, reloadScript);
        await sleep(500);
        const retos = await step(session, retosScript, active);
        await step(session, hoyScript);
        await sleep(1000);
        const retosAgain = await step(session, retosScript, active);
        const entries = { tick, tickReload, untick, untickReload, retos, retosAgain };
        for (const [key, value] of Object.entries(entries)) figures[key].push(value);
        console.log(
          `session ${i + 1}: tick shown ${ms(tick.ms)} (CPU ${ms(tick.cpuMs)}), reloaded ` +
            `${ms(tickReload.ms)}; untick shown ${ms(untick.ms)} (CPU ${ms(untick.cpuMs)}), ` +
            `reloaded ${ms(untickReload.ms)}; Retos with every figure ${ms(retos.ms)} ` +
            `(CPU ${ms(retos.cpuMs)}), again ${ms(retosAgain.ms)} (CPU ${ms(retosAgain.cpuMs)})`,
        );
      } finally {
        await session.stop();
      }
    }
    const line = (label, key, target) =>
      console.log(
        `${label}: ${spread(figures[key].map((f) => f.ms))}; ` +
          `CPU ${spread(figures[key].map((f) => f.cpuMs))}${target ? ` (target < ${target})` : ''}`,
      );
    line('tick shown on Hoy (optimistic)', 'tick', '50 ms');
    line('tick confirmed and the snapshot reloaded', 'tickReload');
    line('untick shown on Hoy (optimistic)', 'untick', '50 ms');
    line('untick confirmed and the snapshot reloaded', 'untickReload');
    line('Retos shown with every card figure, first visit', 'retos', '1000 ms');
    line('Retos shown with every card figure, list already loaded', 'retosAgain', '1000 ms');
  } finally {
    rmSync(work, { recursive: true, force: true });
    if (set.temporary) rmSync(set.folder, { recursive: true, force: true });
  }
}

async function main() {
  console.log(`window benchmark of ${binary} (hardware acceleration off)`);
  if (parts.includes('empty')) await emptyPart();
  if (parts.includes('data')) await dataPart();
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
