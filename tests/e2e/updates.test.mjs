// The whole update flow once, in the real window: a loopback HTTPS server with a certificate made
// here serves a manifest and a release signed here; the window finds the release, shows it in the
// update dialog, downloads it with progress, installs it over its own program file and restarts
// into it. The program is brivel-update-e2e (built with the tests only), the shipped program's
// objects with an updater that takes its address, key and certificate authority from the
// environment; it runs from a copy in a temporary directory, which the install may replace.
// axe-core audits the group with a release found, the update dialog and the download, in both
// themes; screenshots are saved.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { By, Key, until } from 'selenium-webdriver';

import { startApp, waitForPage } from './support/app.mjs';
import * as ui from './support/ui.mjs';

const built =
  process.env.BRIVEL_UPDATE_E2E_BINARY ??
  join(dirname(process.env.BRIVEL_BINARY ?? 'build/brivel'), 'brivel-update-e2e');

const version = '1.0.2';
const pubDate = '2026-11-20T10:00:00Z';
const notes = 'Novedades de la versión 1.0.2:\n- Copias de seguridad más rápidas\n- Correcciones';

let work;
let program;
let release;
let server;
let app;
let driver;

// The download stops at half until the test has looked at the progress; meanwhile a byte a
// second keeps the transfer from counting as stalled.
let openGate;
const gate = new Promise((resolve) => {
  openGate = resolve;
});
let reachedHalf = false;

function tool(command, ...args) {
  return execFileSync(command, args, { cwd: work, encoding: 'utf8', stdio: 'pipe' });
}

// A release the updater accepts: a program that records how it was started, padded so that its
// download takes a while.
function makeRelease(path) {
  const lines = [
    '#!/bin/sh',
    `# Brivel ${version}, made by the end-to-end test: it records how it was started.`,
    '{ printf "%s\\n" "$0"; printf "%s\\n" "$@"; } > "$(dirname "$0")/started-with.txt"',
    'exit 0',
  ];
  for (let i = 0; lines.join('\n').length < 400 * 1024; i += 1) {
    lines.push(`# ${String(i).padStart(6, '0')} ${'relleno '.repeat(12)}`);
  }
  writeFileSync(path, `${lines.join('\n')}\n`);
}

async function serve(files) {
  const https = createServer(
    { key: readFileSync(join(work, 'key.pem')), cert: readFileSync(join(work, 'cert.pem')) },
    async (request, response) => {
      const body = files[request.url];
      if (body === undefined) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Length': body.length });
      if (request.url !== '/download/brivel') {
        response.end(body);
        return;
      }
      const half = Math.floor(body.length / 2);
      let sent = 0;
      while (sent < body.length && !response.destroyed) {
        let size = 16 * 1024;
        if (sent >= half && !(await Promise.race([gate.then(() => true), sleep(500, false)]))) {
          reachedHalf = true;
          size = 1;
        }
        const chunk = body.subarray(sent, Math.min(sent + size, body.length));
        response.write(chunk);
        sent += chunk.length;
        if (size > 1) await sleep(40);
      }
      response.end();
    },
  );
  await new Promise((resolve) => https.listen(0, '127.0.0.1', resolve));
  return https;
}

before(async () => {
  assert.ok(existsSync(built), `${built} is not built (the tests build it)`);
  work = mkdtempSync(join(tmpdir(), 'brivel-e2e-update-'));
  mkdirSync(join(work, 'program'));
  program = join(work, 'program', 'brivel-update-e2e');
  copyFileSync(built, program);
  chmodSync(program, 0o755);

  tool('minisign', '-G', '-W', '-p', 'key.pub', '-s', 'key.sec');
  tool(
    'openssl',
    'req',
    '-x509',
    '-newkey',
    'ec',
    '-pkeyopt',
    'ec_paramgen_curve:prime256v1',
    '-nodes',
    '-keyout',
    'key.pem',
    '-out',
    'cert.pem',
    '-days',
    '2',
    '-subj',
    '/CN=127.0.0.1',
    '-addext',
    'subjectAltName=IP:127.0.0.1',
  );
  makeRelease(join(work, 'release'));
  // The trusted comment names the manifest's version: the installer holds the two together.
  tool(
    'minisign',
    '-S',
    '-s',
    'key.sec',
    '-m',
    'release',
    '-x',
    'release.minisig',
    '-t',
    `version:${version}`,
  );
  release = readFileSync(join(work, 'release'));

  const files = { '/download/brivel': release };
  server = await serve(files);
  const { port } = server.address();
  files['/updates/latest.json'] = Buffer.from(
    JSON.stringify({
      version,
      notes,
      pub_date: pubDate,
      platforms: {
        'linux-x86_64': {
          url: `https://127.0.0.1:${port}/download/brivel`,
          signature: readFileSync(join(work, 'release.minisig')).toString('base64'),
        },
      },
    }),
  );

  app = await startApp({
    program,
    env: {
      BRIVEL_E2E_UPDATE_ENDPOINT: `https://127.0.0.1:${port}/updates/latest.json`,
      BRIVEL_E2E_UPDATE_PUBKEY: readFileSync(join(work, 'key.pub')).toString('base64'),
      BRIVEL_E2E_UPDATE_CA_FILE: join(work, 'cert.pem'),
    },
  });
  driver = app.driver;
  await waitForPage(app);
  await driver.executeScript("window.location.hash = '#/settings';");
  await driver.wait(until.titleIs('Ajustes · Brivel'), 20000);
  // The view is fetched when first shown: its heading follows the title.
  await driver.wait(until.elementLocated(By.css('main h1')), 10000);
});

after(async () => {
  openGate();
  // The restarted program is not a window any more: the session ends with the driver.
  await app?.stop();
  server?.closeAllConnections();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function setTheme(theme) {
  await driver.executeScript(
    "document.documentElement.setAttribute('data-theme', arguments[0]);",
    theme,
  );
}

// Screenshots and an axe audit of the window as it is, in the light and the dark theme.
async function lookInBothThemes(name) {
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await ui.shoot(driver, `${name}-${theme}.png`);
    const violations = await ui.axeViolations(driver);
    assert.deepEqual(violations, [], `${name}, ${theme}: ${JSON.stringify(violations, null, 2)}`);
  }
  await setTheme('light');
}

function longDate(timestamp) {
  const text = new Intl.DateTimeFormat('es-ES', {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  }).format(new Date(timestamp));
  return text.charAt(0).toLocaleUpperCase('es-ES') + text.slice(1);
}

const fact = (label) =>
  driver.executeScript(
    `const dt = [...document.querySelectorAll('main dt')].find((d) => d.textContent.trim() === arguments[0]);
     return dt.nextElementSibling.textContent.trim();`,
    label,
  );

test('the window finds the release, downloads it with progress, installs it and restarts into it', async () => {
  await driver
    .findElement(By.xpath("//button[normalize-space(.)='Buscar actualizaciones']"))
    .click();
  const offer = await driver.wait(
    until.elementLocated(
      By.xpath(`//button[normalize-space(.)='Actualización disponible: v${version}']`),
    ),
    30000,
  );
  assert.equal(await fact('Estado'), 'Actualización disponible');
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', offer);
  await lookInBothThemes('update-available');

  // Keyboard only from here: the offer opens the dialog, Tab reaches "Instalar y reiniciar".
  await driver.executeScript('arguments[0].focus();', offer);
  await driver.actions().sendKeys(Key.ENTER).perform();
  const dialog = await driver.wait(
    until.elementLocated(
      By.xpath("//dialog[.//h2[normalize-space(.)='Actualización disponible']]"),
    ),
    5000,
  );
  const text = await dialog.getText();
  assert.match(text, new RegExp(`v${version.replaceAll('.', '\\.')}`));
  assert.ok(text.includes(longDate(pubDate)), text);
  assert.equal(await dialog.findElement(By.css('pre')).getAttribute('textContent'), notes);
  await lookInBothThemes('update-dialog');
  const focused = () => driver.executeScript('return document.activeElement.textContent.trim();');
  for (let i = 0; i < 4 && (await focused()) !== 'Instalar y reiniciar'; i += 1) {
    await driver.actions().sendKeys(Key.TAB).perform();
  }
  assert.equal(await focused(), 'Instalar y reiniciar');
  await driver.actions().sendKeys(Key.ENTER).perform();

  // The download stops at half: the percentage is on screen.
  const progress = By.xpath("//main//p[contains(normalize-space(.), 'Descargando…')]");
  let shown = '';
  await driver.wait(
    async () => {
      const found = await driver.findElements(progress);
      shown = found.length > 0 ? (await found[0].getText()).trim() : '';
      const percent = /^Descargando… (\d+) %$/.exec(shown);
      return reachedHalf && percent !== null && Number(percent[1]) >= 50;
    },
    30000,
    `no progress shown (last: "${shown}")`,
  );
  assert.equal(await fact('Estado'), 'Descargando…');
  const percent = Number(/(\d+) %/.exec(shown)[1]);
  assert.ok(percent >= 50 && percent < 100, shown);
  await lookInBothThemes('update-downloading');
  openGate();

  // The installed release replaced the program file and was started with the same arguments.
  const record = join(work, 'program', 'started-with.txt');
  for (let i = 0; i < 300 && !existsSync(record); i += 1) await sleep(100);
  assert.ok(existsSync(record), `the release was not started:\n${app.output.text.slice(-3000)}`);
  await sleep(200);
  const [startedAs, ...args] = readFileSync(record, 'utf8').trimEnd().split('\n');
  assert.equal(startedAs, program);
  assert.deepEqual(args.slice(0, 3), ['--automation', '--data-dir', app.dataDir]);
  assert.ok(readFileSync(program).equals(release), 'the program file is not the release');
  assert.match(app.output.text, /update installed/);
});
