// The native file pickers behind __BRIVEL__.dialog, answered with keys sent to the X server
// (xdotool): the chosen path or null comes back through the bridge.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { isAbsolute } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { appForFile } from './support/app.mjs';

const app = await appForFile();

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
}

// Starts a dialog call in the page; its outcome lands in window.__dialogOutcome.
async function startDialog(call) {
  await app.driver.executeScript(`
    window.__dialogOutcome = undefined;
    ${call}.then(
      (path) => { window.__dialogOutcome = { path }; },
      (error) => { window.__dialogOutcome = { error }; });`);
}

// Waits for the dialog titled `title`, focuses it and sends `keys` (xdotool key names).
async function answer(title, keys) {
  let window = '';
  // A deadlock guard, not a timing requirement.
  for (let i = 0; i < 100 && window === ''; i += 1) {
    try {
      window = xdotool('search', '--name', `^${title}$`).trim().split('\n')[0];
    } catch {
      await sleep(100);
    }
  }
  assert.notEqual(window, '', `no dialog titled ${title}`);
  xdotool('windowfocus', '--sync', window);
  xdotool('key', '--delay', '100', ...keys);
}

async function outcome() {
  for (let i = 0; i < 100; i += 1) {
    const result = await app.driver.executeScript('return window.__dialogOutcome');
    if (result !== null && result !== undefined) return result;
    await sleep(100);
  }
  throw new Error('the dialog call did not settle');
}

test('the save dialog proposes the default name and resolves with the chosen path', async () => {
  const name = 'brivel-backup-2026-12-14.json';
  await startDialog(`window.__BRIVEL__.dialog.save({ defaultName: '${name}' })`);
  await answer('Guardar copia de Brivel', ['Return']);
  const result = await outcome();
  assert.equal(typeof result.path, 'string', JSON.stringify(result));
  assert.ok(isAbsolute(result.path), result.path);
  assert.ok(result.path.endsWith(`/${name}`), result.path);
});

test('a cancelled open dialog resolves with null', async () => {
  await startDialog('window.__BRIVEL__.dialog.open()');
  await answer('Abrir copia de Brivel', ['Escape']);
  assert.deepEqual(await outcome(), { path: null });
});
