// What the user types into the native fields is taken exactly or refused with the field's
// message, never saved as something else: a due date the field cannot read, a reminder time
// typed without its colon, letters in a number field.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { tasksPage } from './support/tasks.mjs';

const app = await appForFile();
const { driver } = app;
const { call, backendTasks, openTasks, quickInput, quickDate, waitFor, closeToasts } =
  tasksPage(app);

const alerts = () =>
  driver.executeScript(
    `return [...document.querySelectorAll('main [role="alert"], dialog[open] [role="alert"]')]
       .map((el) => el.textContent.trim());`,
  );

test('a quick-add date the field cannot read is refused, and no task is created', async () => {
  await openTasks();
  await quickInput().then((input) => input.sendKeys('Renovar el pasaporte'));
  const date = await quickDate();
  await date.click();
  await date.sendKeys('20122026');
  // The field holds text but no date.
  assert.equal(await driver.executeScript('return arguments[0].validity.badInput;', date), true);
  await (await quickInput()).sendKeys(Key.ENTER);
  await waitFor(async () => (await alerts()).includes('La fecha límite no es válida.'), 'message');
  assert.deepEqual(await backendTasks(), []);
  assert.equal(await (await quickInput()).getAttribute('value'), 'Renovar el pasaporte');
});

test('a reminder time typed without its colon is saved as typed', async () => {
  await driver.executeScript("window.location.hash = '#/settings';");
  await driver.wait(until.titleIs('Ajustes · Brivel'), 5000);
  const time = await driver.wait(until.elementLocated(By.css('input[type="time"]')), 8000);
  for (const [typed, saved] of [
    ['0745', '07:45'],
    ['2130', '21:30'],
  ]) {
    await driver.executeScript('arguments[0].focus();', time);
    await driver
      .actions()
      .sendKeys(...typed, Key.ENTER)
      .perform();
    await waitFor(
      async () => (await call('get_settings')).reminderTime === saved,
      `${typed} saved as ${saved}`,
    );
    assert.equal(await time.getAttribute('value'), saved);
  }
  // Digits that name no time are refused; the time before stays.
  await driver.executeScript('arguments[0].focus();', time);
  await driver.actions().sendKeys('9', '9', '9', '9', Key.ENTER).perform();
  await waitFor(
    async () => (await alerts()).includes('Formato de hora no válido. Usa HH:MM.'),
    'message',
  );
  assert.equal((await call('get_settings')).reminderTime, '21:30');
  assert.equal(await time.getAttribute('value'), '21:30');
  await closeToasts();
});

test('letters in "Umbral semanal" are refused with its message, and nothing is created', async () => {
  await driver.executeScript("window.location.hash = '#/challenges';");
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
  await driver.findElement(By.xpath('//main//button[normalize-space(.)="Crear reto"]')).click();
  const dialog = await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  const field = (label) =>
    dialog.findElement(
      By.xpath(`.//input[@id=//label[starts-with(normalize-space(.), "${label}")]/@for]`),
    );
  await (await field('Nombre')).sendKeys('Leer');
  await dialog.findElement(By.xpath('.//label[normalize-space(.)="Número de periodos"]')).click();
  await dialog.findElement(By.css('input[aria-label="Número de periodos"]')).sendKeys('30');
  await (await field('Umbral semanal')).sendKeys('cuatro');
  await dialog.findElement(By.xpath('.//button[normalize-space(.)="Crear reto"]')).click();
  await waitFor(
    async () => (await alerts()).includes('El umbral semanal debe ser un número entero.'),
    'message',
  );
  assert.deepEqual(await call('list_challenges', { filter: 'all' }), []);
  assert.equal((await driver.findElements(By.css('dialog[open]'))).length, 1);
});
