// Starts the Brivel window under WebKitWebDriver and hands out a WebDriver session to it.
//
// Every call of `startApp` gets a fresh data directory and its own driver on a free port. The
// driver starts the program itself (with --automation); the program's standard output, where
// its log records and the page's console messages go, reaches us through the driver's.

import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { Builder, until } from 'selenium-webdriver';

const binary = process.env.BRIVEL_BINARY;
if (!binary) throw new Error('BRIVEL_BINARY must name the built brivel program');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url, driverProcess, output) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    if (driverProcess.exitCode !== null) {
      throw new Error(`WebKitWebDriver ended early:\n${output.text}`);
    }
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error(`WebKitWebDriver did not start:\n${output.text}`);
}

// Resolves with { driver, dataDir, output, stop }. `output.text` is everything the driver and
// the program wrote so far; `output.lines(prefix)` the lines starting with `prefix`. Options:
// `prepare(dataDir)`, run before the program starts (to seed its data); `program`, another
// program file to start than BRIVEL_BINARY; `env`, variables the program gets besides the test's
// own. The program remembers its window's size in XDG_STATE_HOME: unless `env` names one, it
// gets a fresh one of its own, so that every start opens as a first start.
export async function startApp({ prepare, program = binary, env = {} } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'brivel-e2e-'));
  const stateDir = mkdtempSync(join(tmpdir(), 'brivel-e2e-state-'));
  // The web process may still be writing its storage under the data directory while it ends:
  // a removal that meets a file created meanwhile tries again.
  const removeDirs = () => {
    for (const dir of [dataDir, stateDir]) {
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  };
  try {
    await prepare?.(dataDir);
  } catch (error) {
    removeDirs();
    throw error;
  }
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const output = {
    text: '',
    lines(prefix) {
      return this.text.split('\n').filter((line) => line.startsWith(prefix));
    },
  };
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1', XDG_STATE_HOME: stateDir, ...env },
  });
  driverProcess.stdout.on('data', (chunk) => (output.text += chunk));
  driverProcess.stderr.on('data', (chunk) => (output.text += chunk));

  let driver;
  try {
    await waitForDriver(url, driverProcess, output);
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: 'brivel',
        'webkitgtk:browserOptions': {
          binary: program,
          args: ['--automation', '--data-dir', dataDir],
        },
      })
      .build();
  } catch (error) {
    driverProcess.kill();
    removeDirs();
    throw error;
  }

  // Ends the session (the driver closes the window if it is still open) and the driver.
  async function stop() {
    try {
      // A program that replaced itself (an installed update) leaves the driver waiting for a
      // browser that is gone: it is not waited for long.
      await Promise.race([
        driver.quit(),
        sleep(10000).then(() => {
          throw new Error('the session did not end');
        }),
      ]);
    } catch {
      // The window may have been closed by the test already; the process is gone with it.
    } finally {
      driverProcess.kill();
      await new Promise((resolve) => {
        if (driverProcess.exitCode !== null || driverProcess.signalCode !== null) resolve();
        else driverProcess.once('exit', resolve);
      });
      removeDirs();
    }
  }

  return { driver, dataDir, output, stop };
}

// Waits until the page is loaded and its own script has called the backend (the program logs
// "first command served"): the page, its module scripts and the bridge work. Both the front end
// and the placeholder page call a command as soon as they start.
export async function waitForPage(app) {
  await app.driver.wait(
    async () =>
      app.output.text.includes('first command served') &&
      (await app.driver.executeScript('return document.readyState')) === 'complete',
    20000,
    `the page made no call to the backend:\n${app.output.text}`,
  );
}

// The ids of running processes whose command line contains `text`.
export function processesWith(text) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const state = readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1]?.[0];
      if (cmdline.includes(text) && state !== 'Z') found.push(Number(entry));
    } catch {
      // ended while we looked
    }
  }
  return found;
}

// Runs `invoke(name, args)` of the page's bridge and reports how it settled:
// { ok: true, value } or { ok: false, error }.
export async function invoke(driver, name, args) {
  return driver.executeAsyncScript(
    `const [name, args, done] = arguments;
     window.__BRIVEL__.invoke(name, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error }));`,
    name,
    args,
  );
}

// The window as a PNG (base64). With hardware acceleration off, WebKit answers a screenshot only
// after the next frame, and a page at rest draws none; an invisible style change every 100 ms
// (a transparent outline moving by one pixel) supplies the frame.
export async function takeScreenshot(driver) {
  await driver.executeScript(`
    const style = document.body.style;
    style.outline = '1px solid transparent';
    window.__e2eRepaint = setInterval(() => {
      style.outlineOffset = style.outlineOffset === '1px' ? '0px' : '1px';
    }, 100);`);
  try {
    return await driver.takeScreenshot();
  } finally {
    await driver.executeScript(`
      clearInterval(window.__e2eRepaint);
      document.body.style.outline = '';
      document.body.style.outlineOffset = '';`);
  }
}

/**
 * The window of a test file: started (with `startApp`'s options), its page loaded and the first
 * view, "Hoy", shown; it is ended after the file's tests.
 */
export async function appForFile(options) {
  const app = await startApp(options);
  after(async () => {
    await app.stop();
  });
  await waitForPage(app);
  await app.driver.wait(until.titleIs('Hoy · Brivel'), 20000);
  return app;
}

/** Today's local date, "YYYY-MM-DD", as the page sees it. */
export function pageToday(driver) {
  return driver.executeScript(`
    const d = new Date();
    return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'),
      String(d.getDate()).padStart(2, '0')].join('-');`);
}
