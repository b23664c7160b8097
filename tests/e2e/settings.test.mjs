// The settings view in the real window: the theme and the reminder time reach the backend (and a
// refused time goes back), a backup goes out through the real save dialog and comes back through
// the real open dialog and the confirmation, cancelled dialogs change nothing, and an update
// check against the unreachable built-in address ends in "No se pudo comprobar". axe-core audits
// the view in both themes, also with the import confirmation open; screenshots are saved.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invoke, startApp, waitForPage } from './support/app.mjs';
import * as dialogs from './support/native-dialogs.mjs';
import * as ui from './support/ui.mjs';

// A loopback port on which nothing listens.
function closedPort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

let app;
let driver;
let files;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'brivel-e2e-backups-'));
  // The built-in update address, reached through a proxy on loopback where nothing listens:
  // unreachable, without any request leaving the machine.
  const proxy = `http://127.0.0.1:${await closedPort()}`;
  app = await startApp({
    env: {
      https_proxy: proxy,
      HTTPS_PROXY: proxy,
      all_proxy: proxy,
      ALL_PROXY: proxy,
      no_proxy: '',
    },
  });
  driver = app.driver;
  await waitForPage(app);
  await driver.executeScript("window.location.hash = '#/settings';");
  await driver.wait(until.titleIs('Ajustes · Brivel'), 20000);
  await driver.wait(until.elementLocated(By.css('input[type="time"]')), 10000);
});

after(async () => {
  await app?.stop();
  if (files) rmSync(files, { recursive: true, force: true });
});

async function call(name, args = {}) {
  const result = await invoke(driver, name, args);
  assert.equal(result.ok, true, JSON.stringify(result));
  return result.value;
}

const byText = (tag, text) => By.xpath(`//${tag}[normalize-space(.)='${text}']`);
const button = (text) => driver.findElement(byText('button', text));

const toasts = By.css('section[aria-label="Notificaciones"] [data-toast-id]');
const shoot = (name) => ui.shoot(driver, name);
const waitForToast = (message) => ui.waitForToast(driver, message);

async function dismissToasts() {
  await ui.dismissToasts(driver);
  await driver.wait(async () => (await driver.findElements(toasts)).length === 0, 5000);
}

// axe-core on the whole window: nothing at all may be found.
async function expectAccessible(what) {
  const violations = await ui.axeViolations(driver);
  assert.deepEqual(violations, [], `${what}: ${JSON.stringify(violations, null, 2)}`);
}

async function themeAttribute() {
  return driver.executeScript("return document.documentElement.getAttribute('data-theme');");
}

async function radio(label) {
  return driver.findElement(
    By.xpath(`//input[@type='radio'][@aria-labelledby=//span[normalize-space(.)='${label}']/@id]`),
  );
}

test('the view shows its six groups and the program it runs', async () => {
  const headings = await driver.executeScript(
    "return [...document.querySelectorAll('main h2')].map((h) => h.textContent.trim());",
  );
  assert.deepEqual(headings, [
    'Apariencia',
    'Notificaciones',
    'Modo vacaciones',
    'Acerca de',
    'Actualizaciones',
    'Copias de seguridad',
  ]);
  const info = await call('app_info');
  await driver.wait(until.elementLocated(byText('dd', `v${info.version}`)), 10000);
  const facts = await driver.executeScript(`
    return Object.fromEntries([...document.querySelectorAll('main dt')]
      .map((dt) => [dt.textContent.trim(), dt.nextElementSibling.textContent.trim()]));`);
  assert.deepEqual(facts, {
    Versión: 'v1.0.1',
    Plataforma: 'Linux · x86_64',
    'Versión actual': 'v1.0.1',
    'Última comprobación': 'Nunca',
    Estado: 'Sin comprobar',
  });
  // The page's language is Spanish whatever the session's locale, so date fields read
  // day/month/year like every other date of the interface.
  assert.deepEqual(await driver.executeScript('return [...navigator.languages];'), ['es-ES']);
  await shoot('settings-light.png');
});

test('a theme chosen with the keyboard applies at once and the backend keeps it', async () => {
  const system = await radio('Sistema');
  assert.equal(await system.isSelected(), true);
  await driver.executeScript('arguments[0].focus();', system);
  // Arrow keys move through a radio group and choose as they go.
  await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
  await driver.wait(async () => (await themeAttribute()) === 'light', 5000);
  await waitForToast('Tema actualizado.');
  await driver.wait(async () => (await call('get_settings')).theme === 'light', 5000);
  await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
  await driver.wait(async () => (await themeAttribute()) === 'dark', 5000);
  await driver.wait(async () => (await call('get_settings')).theme === 'dark', 5000);
  assert.equal(await (await radio('Oscuro')).isSelected(), true);
  assert.equal(await driver.executeScript("return localStorage.getItem('brivel-theme');"), 'dark');
  await dismissToasts();
  await shoot('settings-dark.png');
  await expectAccessible('settings, dark');
  // Back to light for the tests that follow.
  await (await radio('Claro')).click();
  await driver.wait(async () => (await call('get_settings')).theme === 'light', 5000);
  await dismissToasts();
  await expectAccessible('settings, light');
});

test('a theme the backend refuses shows at once, then the one before comes back', async () => {
  assert.equal(await themeAttribute(), 'light');
  // Commands run on the window's main thread, which waits for the locked database: the themes
  // the page goes through are recorded as they happen.
  await driver.executeScript(`
    window.e2eThemes = [];
    new MutationObserver(() => {
      window.e2eThemes.push(document.documentElement.getAttribute('data-theme'));
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });`);
  const unlock = await ui.lockDatabase(app.dataDir);
  try {
    await (await radio('Oscuro')).click();
    const role = await waitForToast('database is locked');
    assert.equal(role, 'alert');
    await driver.wait(async () => (await themeAttribute()) === 'light', 5000);
  } finally {
    await unlock();
  }
  const themes = await driver.executeScript('return window.e2eThemes;');
  assert.deepEqual(themes.slice(0, 2), ['dark', 'light']);
  assert.equal(await (await radio('Claro')).isSelected(), true);
  assert.equal(await (await radio('Sistema')).isEnabled(), true);
  assert.equal((await call('get_settings')).theme, 'light');
  await dismissToasts();
});

test('the reminder time typed at the keyboard reaches the backend; a refused format goes back', async () => {
  const time = await driver.findElement(By.css('input[type="time"]'));
  assert.equal(await time.getAttribute('value'), '08:00');
  // The hour, then the minutes, then on to the next control.
  await driver.executeScript('arguments[0].focus();', time);
  await driver.actions().sendKeys('0', '9', Key.ARROW_RIGHT, '3', '0', Key.TAB).perform();
  await driver.wait(async () => (await call('get_settings')).reminderTime === '09:30', 5000);
  await waitForToast('Ajustes guardados.');
  assert.equal(await time.getAttribute('value'), '09:30');

  const rule = byText('p', 'Formato de hora no válido. Usa HH:MM.');
  // A cleared hour is no time: the rule is shown and the time before comes back.
  await driver.executeScript('arguments[0].focus();', time);
  await driver.actions().sendKeys(Key.BACK_SPACE, Key.ENTER).perform();
  const shown = await driver.wait(until.elementLocated(rule), 5000);
  assert.equal(await shown.getAttribute('role'), 'alert');
  assert.equal(await time.getAttribute('value'), '09:30');
  assert.equal(await time.getAttribute('aria-invalid'), 'true');
  await shoot('settings-time-refused.png');
  // A time with seconds, which the field only takes from a script, is refused the same way.
  await driver.executeScript(
    `const input = arguments[0];
     input.value = '09:45:10';
     input.dispatchEvent(new Event('change', { bubbles: true }));`,
    time,
  );
  assert.equal(await time.getAttribute('value'), '09:30');
  assert.equal((await call('get_settings')).reminderTime, '09:30');
  // A record that arrives clears the rule.
  await call('update_settings', { patch: { reminderTime: '07:05' } });
  await driver.wait(async () => (await time.getAttribute('value')) === '07:05', 5000);
  assert.equal((await driver.findElements(rule)).length, 0);
  await dismissToasts();
});

const challengeInput = {
  id: '6f1c2a9e-4b7d-4c1e-9a55-0e2b7c1d3f10',
  name: 'Leer 20 minutos',
  periodicity: 'daily',
  intervalDays: 1,
  startDate: '2026-01-01',
  totalPeriods: 30,
  missedPolicy: 'keep_pending',
};
const taskInput = {
  id: '0b9e7f7c-3d51-4b8e-8c1a-6a2f4e5d9c21',
  title: 'Comprar pan',
  priority: 'medium',
};

test('a backup exported through the save dialog comes back through the open dialog', async () => {
  await call('create_challenge', { input: challengeInput });
  await call('create_task', { input: taskInput });
  const target = join(files, 'copia-de-prueba.json');

  await button('Exportar copia').click();
  await dialogs.saveAs(target);
  await waitForToast('Copia exportada correctamente.');
  const exported = JSON.parse(readFileSync(target, 'utf8'));
  assert.equal(exported.format, 'brivel-backup');
  assert.deepEqual(
    exported.data.tasks.map((t) => t.title),
    ['Comprar pan'],
  );
  await dismissToasts();

  // The data changes after the export.
  await call('delete_task', { id: taskInput.id });
  await call('create_task', {
    input: {
      id: '5d3b0a4e-1c2f-4e6a-9b8d-7f0e1a2b3c4d',
      title: 'Llamar a Marta',
      priority: 'high',
    },
  });

  await button('Importar copia').click();
  await dialogs.open(target);
  const confirmation = await driver.wait(
    until.elementLocated(By.xpath("//dialog[.//h2[normalize-space(.)='Importar copia']]")),
    10000,
  );
  assert.match(
    await confirmation.getText(),
    /Esta acción reemplazará todos los retos, marcas, tareas y preferencias actuales\. ¿Quieres continuar\?/,
  );
  // Read and checked before it is offered: when it was made, what it holds, the safety copy.
  const made = new Date(exported.exportedAt);
  const day = new Intl.DateTimeFormat('es-ES', { day: 'numeric', month: 'long', year: 'numeric' });
  const time = new Intl.DateTimeFormat('es-ES', { hour: '2-digit', minute: '2-digit' });
  const shownText = await confirmation.getText();
  assert.ok(shownText.includes(`Creada: ${day.format(made)}, ${time.format(made)}`), shownText);
  assert.ok(shownText.includes('Contiene: 1 reto, 0 marcas y 1 tarea'), shownText);
  assert.ok(
    shownText.includes(
      'Antes de reemplazarlos, Brivel guarda una copia de seguridad de tus datos actuales.',
    ),
    shownText,
  );
  await shoot('settings-import-confirmation-light.png');
  await expectAccessible('import confirmation, light');
  await driver.executeScript("document.documentElement.setAttribute('data-theme', 'dark');");
  await shoot('settings-import-confirmation-dark.png');
  await expectAccessible('import confirmation, dark');
  await driver.executeScript("document.documentElement.setAttribute('data-theme', 'light');");

  // Keyboard only: the focus starts in the dialog; Tab reaches "Reemplazar datos".
  const focused = async () =>
    driver.executeScript('return document.activeElement.textContent.trim();');
  for (let i = 0; i < 3 && (await focused()) !== 'Reemplazar datos'; i += 1) {
    await driver.actions().sendKeys(Key.TAB).perform();
  }
  assert.equal(await focused(), 'Reemplazar datos');
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitForToast('1 retos, 0 marcas, 1 tareas restaurados.');
  const tasks = await call('list_tasks', { filter: 'all' });
  assert.deepEqual(
    tasks.map((t) => t.title),
    ['Comprar pan'],
  );
  const challenges = await call('list_challenges', { filter: 'all' });
  assert.deepEqual(
    challenges.map((c) => c.name),
    ['Leer 20 minutos'],
  );
  // The data the import replaced was kept in a safety copy first.
  const safety = readdirSync(join(app.dataDir, 'backups'));
  assert.equal(safety.length, 1, safety.join(', '));
  const kept = JSON.parse(readFileSync(join(app.dataDir, 'backups', safety[0]), 'utf8'));
  assert.deepEqual(
    kept.data.tasks.map((t) => t.title),
    ['Llamar a Marta'],
  );
  await dismissToasts();
});

test('cancelled dialogs change nothing', async () => {
  const before = await call('list_tasks', { filter: 'all' });
  const backupsBefore = readdirSync(join(app.dataDir, 'backups'));
  const filesBefore = readdirSync(files);

  await button('Exportar copia').click();
  await dialogs.cancel(dialogs.saveDialogTitle);
  await driver.wait(async () => await button('Exportar copia').isEnabled(), 10000);

  await button('Importar copia').click();
  // The button says what runs, with its spinner, while the dialog is up.
  await driver.wait(
    until.elementLocated(By.xpath("//button[contains(normalize-space(.), 'Seleccionando…')]")),
    5000,
  );
  await dialogs.cancel(dialogs.openDialogTitle);
  await driver.wait(async () => await button('Importar copia').isEnabled(), 10000);
  assert.equal((await driver.findElements(By.css('dialog[open]'))).length, 0);

  await button('Importar copia').click();
  await dialogs.open(join(files, 'copia-de-prueba.json'));
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 10000);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await driver.wait(
    async () => (await driver.findElements(By.css('dialog[open]'))).length === 0,
    5000,
  );

  await driver.sleep(500);
  assert.equal((await driver.findElements(toasts)).length, 0);
  assert.deepEqual(await call('list_tasks', { filter: 'all' }), before);
  assert.deepEqual(readdirSync(join(app.dataDir, 'backups')), backupsBefore);
  assert.deepEqual(readdirSync(files), filesBefore);
});

test('a file that is no backup is refused with the reason, before anything is asked', async () => {
  const notes = join(files, 'notas.json');
  writeFileSync(notes, '{"hola": 1}\n');
  await button('Importar copia').click();
  await dialogs.open(notes);
  const role = await waitForToast(
    'El archivo de copia no contiene JSON válido o no tiene la estructura esperada.',
  );
  assert.equal(role, 'alert');
  assert.equal((await driver.findElements(By.css('dialog[open]'))).length, 0);
  await shoot('settings-import-refused.png');
  assert.deepEqual(
    (await call('list_tasks', { filter: 'all' })).map((t) => t.title),
    ['Comprar pan'],
  );
  assert.ok(existsSync(notes));
  await dismissToasts();
});

test('"Buscar actualizaciones" with the update address unreachable ends in "No se pudo comprobar"', async () => {
  const check = button('Buscar actualizaciones');
  await check.click();
  const failed = await driver.wait(
    until.elementLocated(
      By.xpath("//main//p[@role='alert'][normalize-space(.)='No se pudo comprobar']"),
    ),
    20000,
  );
  assert.ok(await failed.isDisplayed());
  const state = await driver.executeScript(`
    const dt = [...document.querySelectorAll('main dt')].find((d) => d.textContent.trim() === 'Estado');
    return dt.nextElementSibling.textContent.trim();`);
  assert.equal(state, 'No se pudo comprobar');
  assert.equal((await call('get_settings')).lastUpdateCheckOn !== null, true);
  // Without harm: the button works again and the window answers.
  await driver.wait(async () => await button('Buscar actualizaciones').isEnabled(), 5000);
  assert.equal((await call('list_tasks', { filter: 'all' })).length, 1);
  await shoot('settings-update-failed.png');
});
