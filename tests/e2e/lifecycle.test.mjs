// Starting and ending the program: closing the window ends the process, and a start that
// cannot set up or cannot reach a display ends with a fatal error naming the cause.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { processesWith, startApp, waitForPage } from './support/app.mjs';

const binary = process.env.BRIVEL_BINARY;

test('closing the window ends the process', async () => {
  const app = await startApp();
  try {
    await waitForPage(app);
    const marker = `--data-dir\0${app.dataDir}`;
    assert.equal(processesWith(marker).length, 1, 'the program runs with its data directory');
    await app.driver.close();
    // A deadlock guard, not a timing requirement.
    for (let i = 0; i < 100 && processesWith(marker).length > 0; i += 1) await sleep(100);
    assert.deepEqual(processesWith(marker), []);
  } finally {
    await app.stop();
  }
});

test('a data directory that cannot be created ends the start with the cause', () => {
  const dir = mkdtempSync(join(tmpdir(), 'brivel-e2e-'));
  try {
    const blocker = join(dir, 'not-a-directory');
    writeFileSync(blocker, 'a file where the data directory should be');
    const run = spawnSync(binary, ['--data-dir', join(blocker, 'data')], {
      encoding: 'utf8',
      timeout: 60000,
    });
    assert.equal(run.status, 1, run.stderr);
    assert.match(run.stderr, /^failed to set up Brivel: .+/m);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('without a display the program ends with a fatal error', () => {
  const dir = mkdtempSync(join(tmpdir(), 'brivel-e2e-'));
  try {
    const run = spawnSync(binary, ['--data-dir', dir], {
      encoding: 'utf8',
      timeout: 60000,
      env: { ...process.env, GDK_BACKEND: 'x11', DISPLAY: ':4242', WAYLAND_DISPLAY: '' },
    });
    assert.equal(run.status, 1, run.stderr);
    assert.match(run.stderr, /^failed to run the Brivel application: cannot open the display$/m);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
