// The program as a desktop application: its window's class and icon, one instance per data
// directory (a second start brings the window to the front and ends), the window and --headless
// refusing to run beside each other while `call` works beside either, the theme "Sistema"
// following the desktop portal's colour scheme while the program runs, and the window's size and
// maximised state remembered between runs. Screenshots of "Sistema" in both schemes are saved.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { By, until } from 'selenium-webdriver';

import { invoke, processesWith, startApp, waitForPage } from './support/app.mjs';
import { startPortal } from './support/portal.mjs';
import * as ui from './support/ui.mjs';
import * as x11 from './support/x11.mjs';

const binary = process.env.BRIVEL_BINARY;

const refusal = (who, dir) =>
  `failed to set up Brivel: ${who} is already running on the data directory ${dir}; ` +
  'close it first, or use `brivel call` beside it';

// The lines a finished program wrote on standard error. GTK's own warnings may be among them (a
// slow accessibility bus on a busy machine), so tests look for their line rather than the whole.
const stderrLines = (run) => run.stderr.split('\n');

// The one program running on `dataDir` (the driver started it with --data-dir).
function programOn(dataDir) {
  const found = processesWith(`--data-dir\0${dataDir}`);
  assert.equal(found.length, 1, `programs on ${dataDir}: ${found}`);
  return found[0];
}

async function waitFor(what, check, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

test('a second start brings the window to the front and ends with status 0', async () => {
  const app = await startApp();
  let cover;
  try {
    await waitForPage(app);
    const pid = programOn(app.dataDir);
    const [window] = x11.visibleWindowsOf(pid);
    assert.ok(window, 'the window is on the screen');
    // Its class is the desktop entry's StartupWMClass, and it carries the application's icon, so
    // that window switchers group it with the menu entry and draw that icon.
    assert.match(x11.property(window, 'WM_CLASS'), /= "brivel", "com\.dalvo\.brivel"$/);
    assert.match(x11.property(window, '_NET_WM_ICON'), /^_NET_WM_ICON\(CARDINAL\) =/);

    // Another application's window over the whole screen, with the focus.
    cover = spawn('xmessage', ['-name', 'brivel-e2e-cover', '-geometry', '1280x1024+0+0', 'Otra'], {
      stdio: 'ignore',
    });
    let coverWindow;
    await waitFor('the covering window', () => {
      [coverWindow] = x11.visibleWindowsNamed('brivel-e2e-cover');
      return coverWindow !== undefined;
    });
    x11.activate(coverWindow);
    assert.equal(x11.topmostOf([window, coverWindow]), coverWindow);
    assert.equal(x11.focusedWindow(), coverWindow);
    assert.equal(await app.driver.executeScript('return document.hasFocus();'), false);

    const started = Date.now();
    const second = spawnSync(binary, ['--data-dir', app.dataDir], {
      encoding: 'utf8',
      timeout: 30000,
    });
    const seconds = (Date.now() - started) / 1000;
    assert.equal(second.status, 0, `${second.stdout}\n${second.stderr}`);
    assert.ok(seconds < 5, `the second start took ${seconds} s`);
    assert.doesNotMatch(second.stderr, /^failed/m);

    // Still one program with one window, now on top and with the focus.
    assert.equal(programOn(app.dataDir), pid);
    assert.deepEqual(x11.visibleWindowsOf(pid), [window]);
    await waitFor('the window on top with the focus', () => {
      return x11.topmostOf([window, coverWindow]) === window && x11.focusedWindow() === window;
    });
    await app.driver.wait(
      () => app.driver.executeScript('return document.hasFocus();'),
      5000,
      'the page has the focus',
    );
    // The page went on as it was: no second page load, no second setup.
    assert.equal(app.output.lines('').filter((l) => l.includes('startup summary')).length, 1);
  } finally {
    cover?.kill();
    await app.stop();
  }
});

test('the window and --headless refuse each other on one data directory; call works beside', async () => {
  // The window first.
  const app = await startApp();
  try {
    await waitForPage(app);
    const pid = programOn(app.dataDir);
    const headless = spawnSync(binary, ['--data-dir', app.dataDir, '--headless'], {
      encoding: 'utf8',
      timeout: 30000,
    });
    assert.equal(headless.status, 1, headless.stdout);
    assert.ok(
      stderrLines(headless).includes(refusal(`the Brivel window (process ${pid})`, app.dataDir)),
      headless.stderr,
    );

    const call = spawnSync(
      binary,
      [
        '--data-dir',
        app.dataDir,
        'call',
        'create_task',
        '{"input":{"id":"t1","title":"Desde la terminal","priority":"low"}}',
      ],
      { encoding: 'utf8', timeout: 30000 },
    );
    assert.equal(call.status, 0, call.stderr);
    const tasks = await invoke(app.driver, 'list_tasks', { filter: 'open' });
    assert.deepEqual(
      tasks.value.map((t) => t.title),
      ['Desde la terminal'],
    );
  } finally {
    await app.stop();
  }

  // --headless first.
  const dir = mkdtempSync(join(tmpdir(), 'brivel-e2e-headless-'));
  const headless = spawn(binary, ['--data-dir', dir, '--headless'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1' },
  });
  let output = '';
  headless.stdout.on('data', (chunk) => (output += chunk));
  const ended = new Promise((resolve) => headless.once('exit', resolve));
  try {
    await waitFor('the headless start-up', () => output.includes('startup summary'), 30000);
    const window = spawnSync(binary, ['--data-dir', dir], {
      encoding: 'utf8',
      timeout: 30000,
    });
    assert.equal(window.status, 1, window.stdout);
    assert.ok(
      stderrLines(window).includes(refusal(`\`brivel --headless\` (process ${headless.pid})`, dir)),
      window.stderr,
    );
    // Refused before anything was built: no web view ever had its data folder made.
    assert.equal(existsSync(join(dir, 'webview')), false);
    assert.equal(window.stdout.includes('first command served'), false);
  } finally {
    headless.kill('SIGTERM');
    assert.equal(await ended, 0);
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
});

// The background colour of the page, and whether its prefers-color-scheme is dark.
function pageScheme(driver) {
  return driver.executeScript(`return {
    background: getComputedStyle(document.body).backgroundColor,
    prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
    attribute: document.documentElement.getAttribute('data-theme'),
  };`);
}

const darkBackground = 'rgb(15, 20, 25)';
const lightBackground = 'rgb(245, 247, 251)';

test('"Sistema" follows the desktop portal live; "Claro" and "Oscuro" win over it', async () => {
  const portal = await startPortal(1);
  let app;
  try {
    app = await startApp();
    const { driver } = app;
    await waitForPage(app);
    assert.equal((await invoke(driver, 'get_settings', {})).value.theme, 'system');
    await waitFor(
      'the dark page',
      async () => (await pageScheme(driver)).background === darkBackground,
    );
    assert.deepEqual(await pageScheme(driver), {
      background: darkBackground,
      prefersDark: true,
      attribute: null,
    });
    await ui.shoot(driver, 'desktop-system-dark.png');

    // The user switches the desktop to light: the page follows without a restart.
    portal.set(2);
    await waitFor(
      'the light page',
      async () => (await pageScheme(driver)).background === lightBackground,
    );
    assert.deepEqual(await pageScheme(driver), {
      background: lightBackground,
      prefersDark: false,
      attribute: null,
    });
    await ui.shoot(driver, 'desktop-system-light.png');

    // "Oscuro" and "Claro", chosen in the settings, stay whatever the desktop prefers.
    await driver.executeScript("window.location.hash = '#/settings';");
    await driver.wait(until.titleIs('Ajustes · Brivel'), 10000);
    const choose = async (label) => {
      // The settings view is fetched the first time it is shown.
      const radio = await driver.wait(
        until.elementLocated(
          By.xpath(
            `//input[@type='radio'][@aria-labelledby=//span[normalize-space(.)='${label}']/@id]`,
          ),
        ),
        10000,
      );
      await radio.click();
    };
    const settle = async (prefersDark) => {
      await waitFor('the desktop scheme in the page', async () => {
        return (await pageScheme(driver)).prefersDark === prefersDark;
      });
    };
    await choose('Oscuro');
    await waitFor('"Oscuro" applied', async () => (await pageScheme(driver)).attribute === 'dark');
    assert.equal((await pageScheme(driver)).background, darkBackground);
    portal.set(2);
    await settle(false);
    assert.equal((await pageScheme(driver)).background, darkBackground);

    await choose('Claro');
    await waitFor('"Claro" applied', async () => (await pageScheme(driver)).attribute === 'light');
    portal.set(1);
    await settle(true);
    assert.equal((await pageScheme(driver)).background, lightBackground);

    // Back to "Sistema": the desktop's dark again.
    await choose('Sistema');
    await waitFor('"Sistema" applied', async () => (await pageScheme(driver)).attribute === null);
    assert.equal((await pageScheme(driver)).background, darkBackground);
    await driver.wait(
      async () => (await invoke(driver, 'get_settings', {})).value.theme === 'system',
      5000,
    );

    // "No preference" gives the decision back to the GTK theme, which is light here.
    portal.set(0);
    await waitFor(
      'the GTK theme again',
      async () => (await pageScheme(driver)).background === lightBackground,
    );
  } finally {
    await app?.stop();
    await portal.stop();
  }
});

// The window's size as WebDriver reports it.
async function windowSize(driver) {
  const { width, height } = await driver.manage().window().getRect();
  return { width, height };
}

test('the window reopens at the size it had, within the minimum and the screen', async () => {
  const stateHome = mkdtempSync(join(tmpdir(), 'brivel-e2e-state-'));
  const stateFile = join(stateHome, 'com.dalvo.brivel', 'window.json');
  const readState = () => {
    try {
      return JSON.parse(readFileSync(stateFile, 'utf8'));
    } catch {
      return null;
    }
  };
  const open = async () => {
    const app = await startApp({ env: { XDG_STATE_HOME: stateHome } });
    await waitForPage(app);
    return app;
  };
  try {
    let app = await open();
    try {
      // The first start: the configured size, and nothing written while nothing changed.
      assert.deepEqual(await windowSize(app.driver), {
        width: 1100,
        height: 720,
      });
      await sleep(1000);
      assert.equal(readState(), null);
      await app.driver.manage().window().setRect({ width: 1000, height: 700 });
      assert.deepEqual(await windowSize(app.driver), {
        width: 1000,
        height: 700,
      });
      // Written a moment after the change, without waiting for the window to close.
      await waitFor('the state file', () => readState()?.width === 1000, 5000);
      assert.deepEqual(readState(), {
        width: 1000,
        height: 700,
        maximized: false,
      });
    } finally {
      await app.stop();
    }

    app = await open();
    try {
      assert.deepEqual(await windowSize(app.driver), {
        width: 1000,
        height: 700,
      });
    } finally {
      await app.stop();
    }

    // Out of range and damaged files: never larger than the screen (1280 × 1024 here), never
    // smaller than 900 × 600, and the first start's size for a file that cannot be read.
    const cases = [
      ['{"width":5000,"height":3000,"maximized":false}', { width: 1280, height: 1024 }],
      ['{"width":200,"height":100,"maximized":false}', { width: 900, height: 600 }],
      ['{"width":1000,', { width: 1100, height: 720 }],
    ];
    for (const [text, size] of cases) {
      writeFileSync(stateFile, text);
      app = await open();
      try {
        assert.deepEqual(await windowSize(app.driver), size, text);
      } finally {
        await app.stop();
      }
    }

    // A window closed maximised asks to be maximised again, and keeps the size it comes back to.
    mkdirSync(join(stateHome, 'com.dalvo.brivel'), { recursive: true });
    writeFileSync(stateFile, '{"width":1000,"height":700,"maximized":true}');
    app = await open();
    try {
      const [window] = x11.visibleWindowsOf(programOn(app.dataDir));
      const state = x11.netWmState(window);
      assert.ok(state.includes('_NET_WM_STATE_MAXIMIZED_VERT'), state.join(', '));
      assert.ok(state.includes('_NET_WM_STATE_MAXIMIZED_HORZ'), state.join(', '));
    } finally {
      await app.stop();
    }
    assert.deepEqual(readState(), {
      width: 1000,
      height: 700,
      maximized: true,
    });
  } finally {
    rmSync(stateHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
});
