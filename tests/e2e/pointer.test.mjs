// Where the pointer lands, in the real window: a double click where one click was meant (on a
// task's box in "Tareas", a challenge's box in "Hoy" and a card's "Marcar hoy") changes what was
// clicked and nothing else, and a toast raised while a dialog is open stands above it and
// closes with its own button, leaving the dialog and what was typed in it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { challengeInput } from './support/seed.mjs';
import { tasksPage } from './support/tasks.mjs';
import { shoot, useTheme } from './support/ui.mjs';

const app = await appForFile();
const { driver } = app;
const { call, byTitle, openTasks, openToday, rowControl, screen, seed, waitFor, closeToasts } =
  tasksPage(app);

/** Double clicks `element` where a person would: in its middle. */
async function doubleClick(element) {
  await driver.actions().doubleClick(element).perform();
}

/**
 * Double clicks the middle of `element` at a person's pace, the second click `gap` ms after the
 * first (inside the desktop's double-click time of 400 ms), and reports what each click found
 * under the pointer: the row's or card's key, the top of the control hit, and the name of the
 * row's box then (a click has already flipped a box when it is recorded, hence not its state).
 */
async function doubleClickAtPace(element, gap = 200) {
  await driver.executeScript(`
    window.__e2eClicks = [];
    if (!window.__e2eClickRecorder) {
      window.__e2eClickRecorder = true;
      window.addEventListener('click', (event) => {
        const hit = document.elementFromPoint(event.clientX, event.clientY);
        const holder = hit?.closest('[data-key], [data-challenge-id]');
        const control = hit?.closest('button, input') ?? hit;
        window.__e2eClicks.push({
          detail: event.detail,
          key: holder?.dataset.key ?? holder?.dataset.challengeId ?? null,
          top: control === null ? null : Math.round(control.getBoundingClientRect().top),
          box: holder?.querySelector('input[type="checkbox"]')?.getAttribute('aria-label') ?? null,
        });
      }, true);
    }`);
  await driver
    .actions()
    .move({ origin: element })
    .press()
    .release()
    .pause(gap)
    .press()
    .release()
    .perform();
  return driver.executeScript('return window.__e2eClicks;');
}

/** Both clicks of `clicks` found `key` under the pointer, at the same height. */
function assertSamePlace(clicks, key) {
  assert.equal(clicks.length, 2, JSON.stringify(clicks));
  assert.deepEqual(
    clicks.map((click) => click.key),
    [key, key],
    `what the two clicks found: ${JSON.stringify(clicks)}`,
  );
  assert.equal(clicks[1].top, clicks[0].top, `moved between the clicks: ${JSON.stringify(clicks)}`);
}

let challengeSerial = 0;
async function seedChallenge(name) {
  challengeSerial += 1;
  const id = `6c1d2e3f-4a5b-4c6d-8e7f-${String(challengeSerial).padStart(12, '0')}`;
  await call('create_challenge', challengeInput(id, name, { totalPeriods: 30 }));
  return id;
}

const isDoneToday = async (id) => {
  const snapshot = await call('today_snapshot');
  return snapshot.challenges.find((row) => row.id === id)?.isDone;
};

test('a double click on a task box completes that task and not the one below it', async () => {
  for (const title of ['Primera tarea', 'Segunda tarea', 'Tercera tarea']) await seed(title);
  await openTasks();
  await waitFor(async () => (await screen()).groups[0]?.rows.length === 3, 'three rows');
  const [first, second, third] = (await screen()).groups[0].rows;
  await doubleClick(await rowControl(first, 'tick'));
  await waitFor(async () => (await byTitle(first)).completedAt !== null, `${first} completed`);
  // Once the completed row has left, the list reads on from the next one, which is untouched.
  await waitFor(
    async () =>
      JSON.stringify((await screen()).groups[0]?.rows) === JSON.stringify([second, third]),
    'the completed row left',
  );
  assert.equal((await byTitle(second)).completedAt, null);
  assert.equal((await byTitle(first)).completedAt === null, false);
  await closeToasts();
});

test('a double click on a challenge box in Hoy marks it, and the second click undoes nothing', async () => {
  const id = await seedChallenge('Beber agua');
  await openToday();
  const box = await driver.wait(
    until.elementLocated(By.css(`[data-challenge-id="${id}"] input[type="checkbox"]`)),
    8000,
  );
  await doubleClick(box);
  await waitFor(async () => (await isDoneToday(id)) === true, 'marked');
  // Well past a double click's time and the tick's reload: still marked, on screen as well.
  await driver.sleep(1500);
  assert.equal(await isDoneToday(id), true);
  assert.equal(await box.isSelected(), true);
  await closeToasts();
});

test('a double click on a card\'s "Marcar hoy" marks the day once', async () => {
  const id = await seedChallenge('Estirar');
  await driver.executeScript("window.location.hash = '#/challenges';");
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
  const card = `//article[@data-challenge-id="${id}"]`;
  const mark = await driver.wait(
    until.elementLocated(By.xpath(`${card}//button[normalize-space(.)="Marcar hoy"]`)),
    8000,
  );
  await waitFor(async () => (await mark.getAttribute('aria-disabled')) === null, 'card loaded');
  await doubleClick(mark);
  await waitFor(async () => (await isDoneToday(id)) === true, 'marked');
  await driver.sleep(1500);
  assert.equal(await isDoneToday(id), true);
  await driver.findElement(By.xpath(`${card}//button[normalize-space(.)="Desmarcar hoy"]`));
  await closeToasts();
});

test('at a person\'s pace both clicks land on the ticked task, held in place drawn completed', async () => {
  for (const title of ['Cuarta tarea', 'Quinta tarea']) await seed(title);
  await openTasks();
  await waitFor(async () => (await screen()).groups[0]?.rows.length === 4, 'four open rows');
  const [first, second, third] = (await screen()).groups[0].rows;
  const firstId = (await byTitle(first)).id;
  const clicks = await doubleClickAtPace(await rowControl(first, 'tick'));
  assertSamePlace(clicks, firstId);
  assert.equal(clicks[1].box, `Marcar «${first}» como pendiente`, 'drawn completed');
  await waitFor(async () => (await byTitle(first)).completedAt !== null, `${first} completed`);
  // Then it leaves, and the next row, untouched, takes its place.
  await waitFor(
    async () => (await screen()).groups[0]?.rows.slice(0, 2).join() === [second, third].join(),
    'the completed row left',
  );
  assert.equal((await byTitle(second)).completedAt, null);
  await closeToasts();
});

test('at a person\'s pace the rows of Hoy and a card\'s "Marcar hoy" stay under the pointer', async () => {
  // The only pending challenge: its tick takes away the alert line above the rows.
  const id = await seedChallenge('Leer');
  await openToday();
  const box = await driver.wait(
    until.elementLocated(By.css(`[data-challenge-id="${id}"] input[type="checkbox"]`)),
    8000,
  );
  await waitFor(
    async () => (await driver.findElements(By.xpath('//p[contains(., "sin marcar")]'))).length > 0,
    'the pending line',
  );
  assertSamePlace(await doubleClickAtPace(box), id);
  await waitFor(async () => (await isDoneToday(id)) === true, 'marked');
  await driver.sleep(1500);
  assert.equal(await isDoneToday(id), true);

  const other = await seedChallenge('Correr');
  await driver.executeScript("window.location.hash = '#/challenges';");
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
  const card = `//article[@data-challenge-id="${other}"]`;
  const mark = await driver.wait(
    until.elementLocated(By.xpath(`${card}//button[normalize-space(.)="Marcar hoy"]`)),
    8000,
  );
  await waitFor(async () => (await mark.getAttribute('aria-disabled')) === null, 'card loaded');
  assertSamePlace(await doubleClickAtPace(mark), other);
  await waitFor(async () => (await isDoneToday(other)) === true, 'marked');
  await driver.sleep(1500);
  assert.equal(await isDoneToday(other), true);
  await closeToasts();
});

test('a toast shown over a dialog is readable and closes without closing the dialog', async () => {
  await openTasks();
  await driver.findElement(By.xpath('//main//button[normalize-space(.)="Nueva tarea"]')).click();
  const input = await driver.wait(
    until.elementLocated(By.css('dialog[open] input[type="text"]')),
    5000,
  );
  await input.sendKeys('Escrito en el diálogo');
  await driver.executeScript(
    "window.__BRIVEL_E2E__.toast('error', 'No se puede cambiar la estructura de este reto.');",
  );
  const close = await driver.wait(
    until.elementLocated(By.css('button[aria-label="Cerrar notificación"]')),
    5000,
  );
  // What is under the middle of the close button is the button: no backdrop covers it.
  const hit = await driver.executeScript(
    `const r = arguments[0].getBoundingClientRect();
     const el = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
     return el === arguments[0] || arguments[0].contains(el);`,
    close,
  );
  assert.equal(hit, true);
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    await shoot(driver, `toast-over-dialog-${theme}.png`);
  }
  await close.click();
  await waitFor(
    async () => (await driver.findElements(By.css('[data-toast-id]'))).length === 0,
    'the toast went',
  );
  const dialogs = await driver.findElements(By.css('dialog[open]'));
  assert.equal(dialogs.length, 1, 'the dialog stays open');
  assert.equal(await input.getAttribute('value'), 'Escrito en el diálogo');
  await useTheme(driver, 'light');
});
