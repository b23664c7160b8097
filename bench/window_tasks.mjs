#!/usr/bin/env node
// The tasks view on the benchmark's data set (20000 tasks, half of them completed), in the real
// window: the time from a click to the screen showing its answer, and the CPU time the program
// and its WebKit processes spent on it.
//
//   node bench/window_tasks.mjs [runs]     (default 5; needs the built program, Xvfb and the data set)
//
// The data set is the one `brivel_data_bench` generates (build with -DBRIVEL_BUILD_BENCH=ON); it
// is taken from BRIVEL_BENCH_DATA_DIR (default $BUILD_DIR/bench-data, generated there when
// missing) and copied into a fresh data directory for each start of the program.
//
// Each click is a real click sent through WebDriver. The page notes the time of the click event
// and then, on every animation frame, whether the screen is done; "shown" is the first frame
// after that (a timer set in that frame fires once it is painted). Measured:
//   - navigation from the today view to the tasks view, the first time (the list is loaded from
//     the backend) and the later times (the list is in memory), until its rows are shown;
//   - each change of filter (all, completed, open);
//   - unfolding the completed group (10000 rows) under "all", and ticking a task.
// CPU time is that of the program and every process below it, from just before the click to the
// moment the page reported; the WebDriver round trips are in it, the page's own work dominates.
// Figures are reported, never asserted.

import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

import { median, programPid, treeCpuMs } from './support/processes.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = process.env.BUILD_DIR ?? 'build';
const buildPath = isAbsolute(buildDir) ? buildDir : join(root, buildDir);
const binary = process.env.BRIVEL_BINARY ?? join(buildPath, 'brivel');
const dataSet = process.env.BRIVEL_BENCH_DATA_DIR ?? join(buildPath, 'bench-data');
const runs = Number(process.argv[2] ?? 5);

// selenium-webdriver comes with the end-to-end tests' packages (tests/e2e/package.json).
const e2eRequire = createRequire(join(root, 'tests/e2e/'));
const { Builder, By, until } = e2eRequire('selenium-webdriver');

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

function ensureDataSet() {
  if (existsSync(join(dataSet, 'brivel.sqlite3'))) return;
  console.log(`generating the data set in ${dataSet}`);
  const generator = join(buildPath, 'brivel_data_bench');
  const result = spawnSync(generator, ['1', 'list_tasks'], {
    stdio: 'inherit',
    env: { ...process.env, BRIVEL_BENCH_DATA_DIR: dataSet },
  });
  if (result.status !== 0)
    throw new Error(`${generator} failed; build with -DBRIVEL_BUILD_BENCH=ON`);
}

async function startWindow() {
  const dataDir = mkdtempSync(join(tmpdir(), 'brivel-bench-tasks-'));
  copyFileSync(join(dataSet, 'brivel.sqlite3'), join(dataDir, 'brivel.sqlite3'));
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  let output = '';
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1' },
  });
  driverProcess.stdout.on('data', (chunk) => (output += chunk));
  driverProcess.stderr.on('data', (chunk) => (output += chunk));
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
  const stop = async () => {
    try {
      await driver.quit();
    } catch {
      // already gone
    }
    driverProcess.kill();
    rmSync(dataDir, { recursive: true, force: true });
  };
  try {
    await driver.manage().setTimeouts({ script: 120000 });
    await driver.wait(until.titleIs('Hoy · Brivel'), 30000);
    return { driver, pid: programPid(dataDir), stop, output: () => output };
  } catch (error) {
    await stop();
    throw error;
  }
}

// --- in the page ----------------------------------------------------------------------------

// Conditions the page checks on every frame after the click, by name.
const conditions = {
  // The tasks view with its first rows.
  tasksShown: `document.title === 'Tareas · Brivel' && document.querySelector('main li[data-key]') !== null`,
  todayShown: `document.title === 'Hoy · Brivel' && document.querySelector('main li[data-key]') === null`,
  filterIs: (label) => `(() => {
    const pressed = document.querySelector('main [role="group"] button[aria-pressed="true"]');
    if (pressed === null || !pressed.textContent.includes(${JSON.stringify(label)})) return false;
    const shown = Number(document.querySelector('main .count')?.textContent.replace(/\\D+/g, '') ?? -1);
    const count = Number(pressed.textContent.replace(/\\D+/g, ''));
    return shown === count && (count === 0 || document.querySelector('main section[data-group]') !== null);
  })()`,
  rowGone: (id) => `document.querySelector('main li[data-key=${JSON.stringify(id)}]') === null`,
};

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
    const bench = { start: null, marks: {}, done: false };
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
          if (bench.marks[name] === undefined && bench.marks['pending:' + name] === undefined && check()) {
            bench.marks['pending:' + name] = true;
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
  const result = { cpu, script: marks.script };
  for (const name of Object.keys(named)) result[name] = marks[name];
  return result;
}

const sidebar = (label) => `nav[aria-label="Navegación principal"] button[data-bench="${label}"]`;

async function clickSidebar(driver, label) {
  const button = await driver.findElement(
    By.xpath(`//nav[@aria-label='Navegación principal']//button[normalize-space(.)='${label}']`),
  );
  await driver.executeScript(
    `arguments[0].setAttribute('data-bench', arguments[1]);`,
    button,
    label,
  );
  return { selector: sidebar(label), click: () => button.click() };
}

async function clickFilter(driver, label) {
  const button = await driver.findElement(
    By.xpath(`//main//*[@role='group']//button[starts-with(normalize-space(.), '${label}')]`),
  );
  await driver.executeScript(
    `arguments[0].setAttribute('data-bench', arguments[1]);`,
    button,
    label,
  );
  return { selector: `main button[data-bench="${label}"]`, click: () => button.click() };
}

async function quiet(driver) {
  // Let the page settle: reloads after events, garbage collection.
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    setTimeout(() => requestAnimationFrame(() => setTimeout(done)), 300);`);
}

// --- scenarios ------------------------------------------------------------------------------

async function session(results) {
  const app = await startWindow();
  try {
    await quiet(app.driver);
    const record = (name, value) => {
      if (process.env.BENCH_VERBOSE) console.log(`${name}: ${value?.toFixed?.(0)}`);
      if (!results.has(name)) results.set(name, []);
      results.get(name).push(value);
    };

    // Navigation: the first visit loads the list, the later ones find it in memory.
    for (let visit = 0; visit < 3; visit += 1) {
      const { selector, click } = await clickSidebar(app.driver, 'Tareas');
      const r = await measure(app, selector, { tasksShown: conditions.tasksShown }, click);
      const name =
        visit === 0 ? 'navigate to tasks, first visit' : 'navigate to tasks, list in memory';
      record(`${name}: shown`, r.tasksShown);
      record(`${name}: CPU`, r.cpu);
      record(`${name}: script`, r.script);
      await quiet(app.driver);
      const back = await clickSidebar(app.driver, 'Hoy');
      await measure(app, back.selector, { today: conditions.todayShown }, back.click);
      await quiet(app.driver);
    }
    const { selector, click } = await clickSidebar(app.driver, 'Tareas');
    await measure(app, selector, { shown: conditions.tasksShown }, click);
    await quiet(app.driver);

    for (const label of ['Todas', 'Completadas', 'Pendientes']) {
      const filter = await clickFilter(app.driver, label);
      const r = await measure(
        app,
        filter.selector,
        { shown: conditions.filterIs(label) },
        filter.click,
      );
      record(`filter "${label}": shown`, r.shown);
      record(`filter "${label}": CPU`, r.cpu);
      record(`filter "${label}": script`, r.script);
      await quiet(app.driver);
    }

    // Unfold the completed group under "Todas": 10000 more rows.
    const all = await clickFilter(app.driver, 'Todas');
    await measure(app, all.selector, { shown: conditions.filterIs('Todas') }, all.click);
    await quiet(app.driver);
    const toggle = await app.driver.findElement(
      By.css('main section[data-group="completed"] button[aria-expanded]'),
    );
    await app.driver.executeScript(`arguments[0].setAttribute('data-bench', 'completed');`, toggle);
    const unfold = await measure(
      app,
      'main button[data-bench="completed"]',
      {
        shown: `document.querySelector('main section[data-group="completed"] li[data-key]') !== null`,
      },
      () => toggle.click(),
    );
    record('unfold the completed group: shown', unfold.shown);
    record('unfold the completed group: CPU', unfold.cpu);
    await toggle.click();
    await quiet(app.driver);

    // Tick the first open task: it leaves its group at once.
    const box = await app.driver.findElement(
      By.css('main section[data-group] li[data-key] input[type="checkbox"]'),
    );
    const id = await app.driver.executeScript(
      `const box = arguments[0]; box.setAttribute('data-bench', 'tick'); return box.closest('li').dataset.taskId;`,
      box,
    );
    const tick = await measure(
      app,
      'main input[data-bench="tick"]',
      { gone: conditions.rowGone(id) },
      () => box.click(),
    );
    record('tick a task: its row leaves the group', tick.gone);
    record('tick a task: CPU', tick.cpu);
    record('tick a task: script', tick.script);
  } finally {
    await app.stop();
  }
}

async function main() {
  ensureDataSet();
  console.log(`tasks view on ${dataSet}, ${runs} window starts of ${binary}`);
  const results = new Map();
  for (let i = 0; i < runs; i += 1) {
    await session(results);
    process.stdout.write('.');
  }
  console.log('');
  const width = Math.max(...[...results.keys()].map((name) => name.length));
  console.log(`${'measurement'.padEnd(width)}  median ms    min ms    max ms`);
  for (const [name, values] of results) {
    const shown = values.filter((value) => typeof value === 'number');
    console.log(
      `${name.padEnd(width)}  ${median(shown).toFixed(0).padStart(9)} ${Math.min(...shown)
        .toFixed(0)
        .padStart(9)} ` +
        `${Math.max(...shown)
          .toFixed(0)
          .padStart(9)}   (${shown.length})`,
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
