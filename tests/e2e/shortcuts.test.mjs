// The list of keyboard shortcuts: "?" opens it over any view, the "Atajos de teclado" button of
// Ajustes too; it names every key, closes on Escape and gives the focus back.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { axeViolations, focused, pressKeys, shoot, useTheme } from './support/ui.mjs';

const { driver } = await appForFile();

const openList = () =>
  driver.executeScript(`
    const dialog = document.querySelector('dialog[open]');
    if (!dialog) return null;
    return {
      title: dialog.querySelector('h2')?.textContent.trim(),
      rows: [...dialog.querySelectorAll('tbody tr')].map((tr) =>
        [...tr.cells].map((td) => td.textContent.trim())),
    };`);

test('"?" lists every shortcut, and Escape closes the list', async () => {
  await pressKeys(driver, '?');
  await driver.wait(async () => (await openList()) !== null, 5000, 'the list opens');
  assert.deepEqual(await openList(), {
    title: 'Atajos de teclado',
    rows: [
      ['1', 'Ir a Hoy'],
      ['2', 'Ir a Retos'],
      ['3', 'Ir a Tareas'],
      ['4', 'Ir a Estadísticas'],
      ['5', 'Ir a Ajustes'],
      ['n', 'Crear un reto en Retos o una tarea en Tareas'],
      ['?', 'Mostrar esta lista de atajos'],
    ],
  });
  assert.equal((await focused(driver))?.inDialog, true);
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    assert.deepEqual(await axeViolations(driver), [], `axe, ${theme}`);
    await shoot(driver, `shortcuts-${theme}.png`);
  }
  await pressKeys(driver, Key.ESCAPE);
  await driver.wait(async () => (await openList()) === null, 5000, 'the list closes');
});

test('Ajustes opens the same list from "Atajos de teclado", and the focus comes back', async () => {
  await pressKeys(driver, '5');
  await driver.wait(until.titleIs('Ajustes · Brivel'), 5000);
  const entry = await driver.wait(
    until.elementLocated(By.xpath('//main//button[normalize-space(.)="Atajos de teclado"]')),
    5000,
  );
  await driver.executeScript('arguments[0].focus();', entry);
  await pressKeys(driver, Key.ENTER);
  await driver.wait(async () => (await openList())?.title === 'Atajos de teclado', 5000);
  await driver.findElement(By.xpath('//dialog[@open]//button[normalize-space(.)="Cerrar"]')).click();
  await driver.wait(async () => (await openList()) === null, 5000, 'the list closes');
  assert.equal((await focused(driver))?.text, 'Atajos de teclado');
});
