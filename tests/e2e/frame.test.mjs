// The front end's frame in the real window: navigation by the sidebar, the hash and the
// keyboard shortcuts, the theme button, toasts, and an accessibility audit (axe-core) of the
// frame in both themes. Screenshots of each theme are saved for a person to look at.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, takeScreenshot } from './support/app.mjs';
import { axeViolations } from './support/ui.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';

const app = await appForFile();
const { driver } = app;
await driver.wait(until.elementLocated(By.css('nav[aria-label="Navegación principal"]')), 20000);

const hash = () => driver.executeScript('return window.location.hash;');
// The text of the view's heading, also when it is only for screen readers (the detail of a
// challenge that cannot be shown).
const viewHeading = () =>
  driver.executeScript("return document.querySelector('main h1')?.textContent.trim() ?? null;");
const sidebarButton = (label) =>
  driver.findElement(By.xpath(`//nav//button[normalize-space(.)='${label}']`));

async function expectView(title, heading, expectedHash) {
  await driver.wait(until.titleIs(title), 5000);
  // The statistics and the settings are fetched when first shown: their heading follows.
  await driver.wait(async () => (await viewHeading()) !== null, 5000, `no heading for ${title}`);
  assert.equal(await viewHeading(), heading);
  if (expectedHash !== undefined) assert.equal(await hash(), expectedHash);
}

async function press(keys, modifier) {
  // Keys typed while nothing in particular has the focus.
  await driver.executeScript('document.activeElement?.blur?.();');
  let actions = driver.actions();
  if (modifier) actions = actions.keyDown(modifier);
  for (const key of keys) actions = actions.sendKeys(key);
  if (modifier) actions = actions.keyUp(modifier);
  await actions.perform();
}

async function shoot(name) {
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, name), Buffer.from(await takeScreenshot(driver), 'base64'));
}

test('the frame starts on today, with its hash, title and page description', async () => {
  await expectView('Hoy · Brivel', 'Hoy', '#/today');
  const description = await driver
    .findElement(By.css('meta[name="description"]'))
    .getAttribute('content');
  assert.equal(description, 'Brivel, tu panel local de retos y tareas.');
  const current = await sidebarButton('Hoy').getAttribute('aria-current');
  assert.equal(current, 'page');
});

test('the sidebar opens each view and marks it current', async () => {
  const expected = [
    ['Retos', 'Retos · Brivel', '#/challenges'],
    ['Tareas', 'Tareas · Brivel', '#/tasks'],
    ['Estadísticas', 'Estadísticas · Brivel', '#/stats'],
    ['Ajustes', 'Ajustes · Brivel', '#/settings'],
    ['Hoy', 'Hoy · Brivel', '#/today'],
  ];
  for (const [label, title, expectedHash] of expected) {
    await sidebarButton(label).click();
    await expectView(title, label, expectedHash);
    assert.equal(await sidebarButton(label).getAttribute('aria-current'), 'page');
    const topBar = await driver.findElement(By.css('.topbar .heading')).getText();
    assert.equal(topBar, label);
  }
});

test('the hash opens views and the challenge detail, and history goes back', async () => {
  await driver.executeScript("window.location.hash = '#/tasks';");
  await expectView('Tareas · Brivel', 'Tareas');
  await driver.executeScript("window.location.hash = '#/challenges/abc-123';");
  await expectView('Detalle del reto · Brivel', 'Detalle del reto');
  assert.equal(await driver.findElement(By.css('.topbar .heading')).getText(), 'Detalle del reto');
  await driver.navigate().back();
  await expectView('Tareas · Brivel', 'Tareas', '#/tasks');
  await driver.executeScript("window.location.hash = '#/nowhere/x';");
  await expectView('Hoy · Brivel', 'Hoy');
  await driver.executeScript("window.location.hash = '#/challenges/abc-123';");
  await expectView('Detalle del reto · Brivel', 'Detalle del reto');
  await driver.findElement(By.xpath("//button[normalize-space(.)='Volver a retos']")).click();
  await expectView('Retos · Brivel', 'Retos', '#/challenges');
});

test('the number keys open the views in sidebar order', async () => {
  const expected = [
    ['3', 'Tareas'],
    ['1', 'Hoy'],
    ['5', 'Ajustes'],
    ['2', 'Retos'],
    ['4', 'Estadísticas'],
  ];
  for (const [key, label] of expected) {
    await press([key]);
    await expectView(`${label} · Brivel`, label);
  }
});

test('the shortcuts do nothing with Control, Meta or Alt held', async () => {
  await press(['1']);
  await expectView('Hoy · Brivel', 'Hoy');
  await driver.executeScript(`
    window.e2eKeys = [];
    window.addEventListener('keydown', (e) => {
      if (e.key === '3') window.e2eKeys.push([e.ctrlKey, e.metaKey, e.altKey]);
    });`);
  for (const modifier of [Key.CONTROL, Key.META, Key.ALT]) {
    await press(['3'], modifier);
    await driver.sleep(200);
    assert.equal(await driver.getTitle(), 'Hoy · Brivel');
    assert.equal(await hash(), '#/today');
  }
  // The page did receive each "3", each time with its modifier.
  assert.deepEqual(await driver.executeScript('return window.e2eKeys;'), [
    [true, false, false],
    [false, true, false],
    [false, false, true],
  ]);
});

test('the shortcuts do nothing while typing: the digit goes into the field', async () => {
  await press(['1']);
  await expectView('Hoy · Brivel', 'Hoy');
  await driver.executeScript(`
    const field = document.createElement('input');
    field.id = 'e2e-field';
    field.setAttribute('aria-label', 'Campo de prueba');
    document.querySelector('main').append(field);`);
  const field = await driver.findElement(By.id('e2e-field'));
  await field.click();
  await field.sendKeys('3n');
  await driver.sleep(200);
  assert.equal(await field.getAttribute('value'), '3n');
  assert.equal(await driver.getTitle(), 'Hoy · Brivel');
  await driver.executeScript("document.getElementById('e2e-field').remove();");
});

test('"n" asks the view shown for its creation dialog', async () => {
  await driver.executeScript(`
    window.e2eNewRequests = 0;
    window.addEventListener('shortcut-new', () => { window.e2eNewRequests += 1; });`);
  await press(['n']);
  await press(['N']);
  await press(['n'], Key.CONTROL);
  await driver.sleep(200);
  assert.equal(await driver.executeScript('return window.e2eNewRequests;'), 1);
});

async function themeState() {
  return driver.executeScript(`
    const button = document.querySelector('button[aria-label="Cambiar tema"]');
    return {
      attribute: document.documentElement.getAttribute('data-theme'),
      title: button.getAttribute('title'),
      icon: button.querySelector('svg').getAttribute('data-icon'),
      background: getComputedStyle(document.body).backgroundColor,
      stored: localStorage.getItem('brivel-theme'),
    };`);
}

const lightBackground = 'rgb(245, 247, 251)';
const darkBackground = 'rgb(15, 20, 25)';

test('the theme button cycles light, dark and system, and repaints at once', async () => {
  const button = await driver.findElement(By.css('button[aria-label="Cambiar tema"]'));
  // A fresh data directory: the settings say "system", and Xvfb's system preference is light.
  const { stored, ...start } = await themeState();
  assert.ok(stored === null || stored === 'system', `stored ${stored}`);
  assert.deepEqual(start, {
    attribute: null,
    title: 'Tema actual: sistema',
    icon: 'sun',
    background: lightBackground,
  });
  await button.click();
  assert.deepEqual(await themeState(), {
    attribute: 'light',
    title: 'Tema actual: claro',
    icon: 'sun',
    background: lightBackground,
    stored: 'light',
  });
  await button.click();
  assert.deepEqual(await themeState(), {
    attribute: 'dark',
    title: 'Tema actual: oscuro',
    icon: 'moon',
    background: darkBackground,
    stored: 'dark',
  });
  await button.click();
  assert.equal((await themeState()).attribute, null);
  assert.equal((await themeState()).title, 'Tema actual: sistema');
});

test('a settings change from the backend replaces the theme chosen with the button', async () => {
  const button = await driver.findElement(By.css('button[aria-label="Cambiar tema"]'));
  await button.click(); // light
  await button.click(); // dark
  assert.equal((await themeState()).attribute, 'dark');
  // set_theme stores "light" and emits data-changed "settings"; the frame reloads the record.
  await driver.executeAsyncScript(`
    const done = arguments[0];
    window.__BRIVEL__.invoke('set_theme', { theme: 'light' }).then(() => done(), done);`);
  await driver.wait(
    async () => (await themeState()).attribute === 'light',
    5000,
    'the settings record did not replace the theme',
  );
  await driver.executeAsyncScript(`
    const done = arguments[0];
    window.__BRIVEL__.invoke('set_theme', { theme: 'system' }).then(() => done(), done);`);
  await driver.wait(async () => (await themeState()).attribute === null, 5000);
});

const toastLocator = By.css('section[aria-label="Notificaciones"] [data-toast-id]');

test('toasts show in the bottom right, as status or alert, and close with their button', async () => {
  await driver.executeScript(`
    window.__BRIVEL_E2E__.toast('success', 'Tarea creada.');
    window.__BRIVEL_E2E__.toast('error', 'Los datos no son válidos.');`);
  const toasts = await driver.wait(async () => {
    const found = await driver.findElements(toastLocator);
    return found.length === 2 ? found : null;
  }, 5000);
  assert.equal(await toasts[0].getAttribute('role'), 'status');
  assert.equal(await toasts[1].getAttribute('role'), 'alert');
  assert.match(await toasts[1].getText(), /Los datos no son válidos\./);
  const rect = await toasts[1].getRect();
  const size = await driver.executeScript(
    'return { width: window.innerWidth, height: window.innerHeight };',
  );
  assert.ok(rect.x + rect.width > size.width - 60, `right edge at ${rect.x + rect.width}`);
  assert.ok(rect.y + rect.height > size.height - 60, `bottom edge at ${rect.y + rect.height}`);
  await shoot('frame-toasts.png');

  const close = await toasts[0].findElement(By.css('button[aria-label="Cerrar notificación"]'));
  await close.click();
  const left = await driver.findElements(toastLocator);
  assert.equal(left.length, 1);
  assert.match(await left[0].getText(), /Los datos no son válidos\./);
  // The error toast goes by itself after its lifetime.
  await driver.wait(async () => (await driver.findElements(toastLocator)).length === 0, 15000);
});

/** Runs axe-core on the frame in `theme`, with a toast of each kind on screen. */
async function audit(theme) {
  // Through the theme button, as a person would: the store, the icon and the tokens agree.
  const button = await driver.findElement(By.css('button[aria-label="Cambiar tema"]'));
  for (let i = 0; i < 3 && (await themeState()).attribute !== theme; i += 1) await button.click();
  assert.equal((await themeState()).attribute, theme);
  await driver.executeScript(`
    window.__BRIVEL_E2E__.toast('success', 'Reto completado.');
    window.__BRIVEL_E2E__.toast('error', 'Error de base de datos. Inténtalo de nuevo.');
    window.__BRIVEL_E2E__.toast('info', 'Actualización disponible: v1.0.2');`);
  await driver.wait(async () => (await driver.findElements(toastLocator)).length === 3, 5000);
  // Let the toasts' entrance animation finish so colours are measured at rest.
  await driver.sleep(400);
  await shoot(`frame-${theme}.png`);
  const violations = await axeViolations(driver);
  await driver.executeScript(`
    document.querySelectorAll('button[aria-label="Cerrar notificación"]').forEach((b) => b.click());`);
  console.log(`axe, ${theme}: ${violations.length} violated`);
  return violations;
}

test('axe finds no serious or critical problem in the light theme, contrast included', async () => {
  await press(['1']);
  const violations = await audit('light');
  const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(grave, [], JSON.stringify(grave, null, 2));
  if (violations.length > 0) console.log('axe, light, minor:', JSON.stringify(violations));
});

test('axe finds no serious or critical problem in the dark theme, contrast included', async () => {
  const violations = await audit('dark');
  const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(grave, [], JSON.stringify(grave, null, 2));
  if (violations.length > 0) console.log('axe, dark, minor:', JSON.stringify(violations));
});

test('the frame made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
