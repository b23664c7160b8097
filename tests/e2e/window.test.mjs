// The real window: the page under its content security policy, the command bridge both ways,
// events, and a screenshot for a person to look at.

import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { invoke, startApp, takeScreenshot, waitForPage } from './support/app.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';

let app;
let driver;

const startPage = 'brivel://app/index.html';

before(async () => {
  app = await startApp();
  driver = app.driver;
  await waitForPage(app);
});

after(async () => {
  await app?.stop();
});

// Commands that arrive with later work are skipped, not failed, until they exist.
function skipUnlessKnown(t, outcome, name) {
  if (!outcome.ok && outcome.error === `unknown command: ${name}`) {
    t.skip(`${name} is not in the router yet`);
    return false;
  }
  return true;
}

test('the window opens with its title, size and the application page', async () => {
  // The entry page is titled "Brivel"; the front end then puts the view's name in front.
  assert.match(await driver.getTitle(), /^(.+ · )?Brivel$/);
  assert.ok((await driver.getCurrentUrl()).startsWith(startPage));
  const rect = await driver.manage().window().getRect();
  assert.equal(rect.width, 1100);
  assert.equal(rect.height, 720);
  const text = await driver.executeScript('return document.body.innerText');
  assert.match(text, /Brivel/);
});

test('the window cannot be made smaller than 900 by 600', async () => {
  await driver.manage().window().setRect({ width: 500, height: 400 });
  const rect = await driver.manage().window().getRect();
  assert.ok(rect.width >= 900 && rect.height >= 600, `got ${rect.width}x${rect.height}`);
  await driver.manage().window().setRect({ width: 1100, height: 720 });
});

test('the page loaded without console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});

test('the content security policy refuses inline scripts and eval', async () => {
  const outcome = await driver.executeAsyncScript(`
    const done = arguments[0];
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
    window.inlineRan = false;
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.head.appendChild(script);
    let evalRan;
    try { evalRan = window.eval('true'); } catch (e) { evalRan = e.name; }
    setTimeout(() => done({ inlineRan: window.inlineRan, evalRan, violations }), 100);`);
  assert.equal(outcome.inlineRan, false);
  assert.equal(outcome.evalRan, 'EvalError');
  assert.ok(
    outcome.violations.some((d) => d.startsWith('script-src')),
    JSON.stringify(outcome.violations),
  );
});

test('invoke("app_info") resolves with the backend result', async () => {
  const outcome = await invoke(driver, 'app_info', {});
  assert.deepEqual(outcome, {
    ok: true,
    value: { name: 'Brivel', version: '1.0.1', platform: 'linux', arch: 'x86_64' },
  });
});

test('undecodable arguments reject with the plain text of the router', async () => {
  const outcome = await invoke(driver, 'app_info', 5);
  assert.deepEqual(outcome, {
    ok: false,
    error: 'invalid args for command `app_info`: integer `5`, expected a map',
  });
});

test('an unknown command rejects with plain text', async () => {
  const outcome = await invoke(driver, 'no_such_command', {});
  assert.deepEqual(outcome, { ok: false, error: 'unknown command: no_such_command' });
});

test('an AppError arrives as an object with code, message and details', async (t) => {
  const outcome = await invoke(driver, 'update_settings', { patch: { theme: 'blue' } });
  if (!skipUnlessKnown(t, outcome, 'update_settings')) return;
  assert.equal(outcome.ok, false);
  assert.equal(typeof outcome.error, 'object');
  assert.equal(outcome.error.code, 'validation');
  assert.equal(typeof outcome.error.message, 'string');
  assert.deepEqual(outcome.error.details, { field: 'theme' });
});

test('an AppError without details has no details key', async (t) => {
  const id = '00000000-0000-4000-8000-000000000000';
  const outcome = await invoke(driver, 'get_challenge', { id });
  if (!skipUnlessKnown(t, outcome, 'get_challenge')) return;
  assert.equal(outcome.ok, false);
  assert.equal(outcome.error.code, 'not_found');
  assert.equal(typeof outcome.error.message, 'string');
  assert.equal('details' in outcome.error, false);
});

test('an event emitted on the main thread reaches a listener, and unlisten stops it', async (t) => {
  const outcome = await driver.executeAsyncScript(`
    const done = arguments[0];
    const seen = [];
    const stop = window.__BRIVEL__.listen('data-changed', (payload) => seen.push(payload));
    window.__BRIVEL__.invoke('set_theme', { theme: 'dark' }).then(
      () => setTimeout(() => {
        stop();
        window.__BRIVEL__.invoke('set_theme', { theme: 'light' }).then(
          () => setTimeout(() => done({ ok: true, seen }), 200),
          (error) => done({ ok: false, error }));
      }, 200),
      (error) => done({ ok: false, error }));`);
  if (!skipUnlessKnown(t, outcome, 'set_theme')) return;
  assert.deepEqual(outcome, { ok: true, seen: [{ scope: 'settings' }] });
});

test('an event emitted on a worker thread reaches a listener', async (t) => {
  // export_backup and import_backup run on the worker pool; the import emits from there.
  const path = join(app.dataDir, 'e2e-backup.json');
  const exported = await invoke(driver, 'export_backup', { path });
  if (!skipUnlessKnown(t, exported, 'export_backup')) return;
  assert.equal(exported.ok, true, JSON.stringify(exported));
  const outcome = await driver.executeAsyncScript(
    `const [path, done] = arguments;
     const seen = [];
     const stop = window.__BRIVEL__.listen('data-changed', (payload) => seen.push(payload));
     window.__BRIVEL__.invoke('import_backup', { path }).then(
       () => setTimeout(() => { stop(); done({ ok: true, seen }); }, 200),
       (error) => { stop(); done({ ok: false, error }); });`,
    path,
  );
  if (!skipUnlessKnown(t, outcome, 'import_backup')) return;
  assert.deepEqual(outcome, { ok: true, seen: [{ scope: 'all' }] });
});

test('the resource table answers through the bridge', async () => {
  const closed = await driver.executeAsyncScript(`
    const done = arguments[0];
    window.__BRIVEL__.resources.close(4242).then(done, (error) => done({ error }));`);
  assert.equal(closed, false);
});

test('an update install for an unknown release rejects with the updater text', async () => {
  const outcome = await driver.executeAsyncScript(
    `const done = arguments[0];
     const events = [];
     window.__BRIVEL__.updater.downloadAndInstall(4242, (event) => events.push(event)).then(
       (value) => done({ ok: true, value, events }),
       (error) => done({ ok: false, error, events }));`,
  );
  assert.equal(outcome.ok, false);
  assert.equal(outcome.error, 'install failed: no update is registered under id 4242');
  assert.deepEqual(outcome.events, []);
});

test('navigation outside the application is refused', async () => {
  const before = await driver.getCurrentUrl();
  await driver.executeScript(`window.location.href = 'https://example.org/';`);
  const opened = await driver.executeScript(`return window.open('https://example.org/') === null;`);
  // Give a refused navigation the time it would need to start.
  await driver.sleep(300);
  assert.equal(await driver.getCurrentUrl(), before);
  assert.ok(before.startsWith(startPage));
  assert.equal(opened, true);
  assert.deepEqual(await driver.getAllWindowHandles(), [await driver.getWindowHandle()]);
});

test('a screenshot of the window is saved', async () => {
  mkdirSync(screenshots, { recursive: true });
  const file = join(screenshots, 'window.png');
  writeFileSync(file, Buffer.from(await takeScreenshot(driver), 'base64'));
  const png = readFileSync(file);
  assert.deepEqual([...png.subarray(1, 4)].map((b) => String.fromCharCode(b)).join(''), 'PNG');
  // Width and height from the IHDR chunk: the page, not an empty image.
  assert.ok(png.readUInt32BE(16) >= 900 && png.readUInt32BE(20) >= 500);
  assert.ok(readdirSync(screenshots).includes('window.png'));
});
