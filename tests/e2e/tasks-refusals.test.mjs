// Refused changes in the tasks view, in the real window: while another connection holds the
// database's write lock every change fails, and the screen, the typed input and the focus stay
// as they were.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Key } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { tasksPage } from './support/tasks.mjs';

const app = await appForFile();
const { driver } = app;
const {
  byTitle,
  openTasks,
  button,
  rowControl,
  waitFor,
  waitForToast,
  closeToasts,
  screen,
  activeDescription,
  pressKeys,
  dayFromToday,
  seed,
  quickInput,
  dialog,
  dialogField,
  noDialog,
  lockDatabase,
  lockedText,
} = tasksPage(app);

await seed('Renovar el pasaporte', { dueDate: dayFromToday(-3), priority: 'high' });
await seed('Pagar la luz', { dueDate: dayFromToday(-1), notes: 'Recibo de noviembre' });
await openTasks();

test('a refused quick add keeps the text; a refused tick puts the row and the focus back', async () => {
  const release = await lockDatabase();
  try {
    const input = await quickInput();
    await input.click();
    await input.sendKeys('Tarea bloqueada', Key.ENTER);
    await waitForToast(lockedText);
    assert.equal(await input.getAttribute('value'), 'Tarea bloqueada');
    await closeToasts();

    const before = await screen();
    const tick = await rowControl('Renovar el pasaporte', 'tick');
    // The window answers WebDriver only once the refusal is in, so the page itself notes that
    // the row left at once.
    await driver.executeScript(
      `
      window.e2eLeft = false;
      const row = arguments[0].closest('li');
      const watch = new MutationObserver(() => {
        if (!row.isConnected) { window.e2eLeft = true; watch.disconnect(); }
      });
      watch.observe(document.querySelector('main'), { childList: true, subtree: true });
      arguments[0].focus();`,
      tick,
    );
    await pressKeys(Key.SPACE);
    await waitForToast(lockedText);
    assert.equal(await driver.executeScript('return window.e2eLeft;'), true);
    await waitFor(
      async () => JSON.stringify(await screen()) === JSON.stringify(before),
      'the screen did not come back',
    );
    assert.equal(await activeDescription(), 'Renovar el pasaporte / tick');
    assert.equal(await (await rowControl('Renovar el pasaporte', 'tick')).isSelected(), false);
    await closeToasts();
  } finally {
    await release();
  }
  // Nothing of it reached the database, and the kept text goes through now.
  assert.equal(await byTitle('Tarea bloqueada'), undefined);
  assert.equal((await byTitle('Renovar el pasaporte')).completedAt, null);
  const input = await quickInput();
  await input.click();
  await input.sendKeys(Key.ENTER);
  await waitForToast('Tarea creada.');
  assert.notEqual(await byTitle('Tarea bloqueada'), undefined);
  await closeToasts();
});

test('a refused edit or delete keeps its dialog open with the input as typed', async () => {
  const release = await lockDatabase();
  try {
    await (await rowControl('Pagar la luz', 'edit')).click();
    await waitFor(async () => !(await noDialog()), 'no dialog');
    const title = await dialogField('input[type="text"]');
    await title.sendKeys(' de diciembre');
    await (await button('Guardar cambios', '//dialog')).click();
    await waitForToast(lockedText);
    await waitFor(
      async () => (await (await button('Guardar cambios', '//dialog')).isEnabled()) === true,
      'still saving',
    );
    assert.equal(await title.getAttribute('value'), 'Pagar la luz de diciembre');
    // The row shows the stored title again.
    assert.equal((await screen()).groups[0].rows.includes('Pagar la luz'), true);
    await (await button('Cancelar', '//dialog')).click();
    await waitFor(noDialog, 'cancel did not close');
    await closeToasts();

    await (await rowControl('Pagar la luz', 'delete')).click();
    await waitFor(async () => !(await noDialog()), 'no confirmation');
    await (await button('Eliminar', '//dialog')).click();
    await waitForToast(lockedText);
    assert.equal(await noDialog(), false);
    await waitFor(
      async () => (await screen()).groups[0].rows.includes('Pagar la luz'),
      'the row did not come back',
    );
    await (await button('Cancelar', '//dialog')).click();
    await waitFor(noDialog, 'cancel did not close');
    assert.equal(await activeDescription(), 'Pagar la luz / delete');
    await closeToasts();
  } finally {
    await release();
  }
  assert.equal((await byTitle('Pagar la luz')).notes, 'Recibo de noviembre');
});

test('the view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
