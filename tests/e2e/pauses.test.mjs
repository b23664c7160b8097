// Skipped periods, pauses, notes and extensions in the real window: a period skipped and a note
// added in the detail, a challenge paused from its card and extended (a refused end date shown
// on its field first), "Hoy" while a challenge is paused, and "Modo vacaciones" started and
// resumed from Ajustes. Every result is read back from the backend; axe-core audits each screen
// in both themes, and screenshots are saved at two window sizes.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, invoke } from './support/app.mjs';
import { axeViolations, dismissToasts, shoot, useTheme, waitForToast } from './support/ui.mjs';

const { driver } = await appForFile();
/** Today's date key as the page sees it. */
let today;

const leer = '7c2e4b10-8a1d-4f3e-9b2c-000000000001';
const nadar = '7c2e4b10-8a1d-4f3e-9b2c-000000000002';

function addDays(key, days) {
  const date = new Date(`${key}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() + days);
  return date.toISOString().slice(0, 10);
}

async function call(name, args = {}) {
  const answer = await invoke(driver, name, args);
  assert.equal(answer.ok, true, `${name}: ${JSON.stringify(answer.error)}`);
  return answer.value;
}

const byText = (tag, text) => By.xpath(`//${tag}[normalize-space(.)='${text}']`);
/** The button of that text inside `element`. */
const buttonIn = (element, text) =>
  element.findElement(By.xpath(`.//button[normalize-space(.)='${text}']`));
const dialog = () => driver.wait(until.elementLocated(By.css('dialog[open]')), 10000);
const inDialog = async (tag, text) =>
  (await dialog()).findElement(By.xpath(`.//${tag}[normalize-space(.)='${text}']`));

async function go(hash, title) {
  await driver.executeScript('window.location.hash = arguments[0];', hash);
  await driver.wait(until.titleIs(title), 10000);
}

/** Sets a date field as the date picker would, through the value and an input event. */
async function setDate(field, key) {
  await driver.executeScript(
    `const [field, key] = arguments;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, key);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    field,
    key,
  );
}

async function fieldOf(label) {
  const id = await (await driver.findElement(byText('label', label))).getAttribute('for');
  return driver.findElement(By.id(id));
}

/** axe-core in both themes, screenshots of each at the window's size. */
async function audit(what, shot) {
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    const violations = await axeViolations(driver);
    assert.deepEqual(violations, [], `${what} (${theme}): ${JSON.stringify(violations, null, 2)}`);
    await shoot(driver, `${shot}-${theme}.png`);
  }
  await useTheme(driver, 'light');
}

async function atSizes(shot) {
  for (const [width, height] of [
    [900, 600],
    [1920, 1080],
  ]) {
    await driver.manage().window().setRect({ width, height });
    await driver.sleep(300);
    await shoot(driver, `${shot}-${width}.png`);
  }
  await driver.manage().window().setRect({ width: 1280, height: 900 });
}

before(async () => {
  today = await driver.executeScript(`
    const d = new Date();
    return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'),
      String(d.getDate()).padStart(2, '0')].join('-');`);
  const base = {
    description: null,
    periodicity: 'daily',
    intervalDays: 1,
    startDate: addDays(today, -9),
    weeklyTarget: null,
    missedPolicy: 'keep_pending',
  };
  await call('create_challenge', {
    input: { ...base, id: leer, name: 'Leer', endDate: addDays(today, 20), totalPeriods: null },
  });
  await call('create_challenge', {
    input: { ...base, id: nadar, name: 'Nadar', endDate: null, totalPeriods: 30 },
  });
  await call('set_period_status', { input: { challengeId: leer, periodIndex: 8, status: 'done' } });
});

test('a period skipped and a note added in the detail, by keyboard', async () => {
  await go(`#/challenges/${leer}`, 'Detalle del reto · Brivel');
  const skip = await driver.wait(
    until.elementLocated(byText('button', 'Omitir este periodo')),
    10000,
  );
  // The actions apply to the latest period that has begun: today's.
  const chosen = await fieldOf('Elegir periodo');
  assert.equal(await chosen.getAttribute('value'), '9');
  await driver.executeScript('arguments[0].focus();', skip);
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitForToast(driver, 'Periodo omitido.');
  await driver.wait(
    async () => (await call('list_challenge_periods', { id: leer }))[9].status === 'skipped',
    5000,
  );
  const cell = await driver.findElement(By.css('[data-at="9"]'));
  await driver.wait(async () => (await cell.getAttribute('aria-label')).endsWith('Omitido.'), 5000);
  assert.match(await cell.getAttribute('class'), /\bskipped\b/);
  await driver.wait(until.elementLocated(byText('button', 'Quitar omisión')), 5000);
  await dismissToasts(driver);

  // Yesterday's period, chosen in the list, gets a note; the text is trimmed.
  await chosen.sendKeys(Key.ARROW_DOWN);
  await driver.wait(async () => (await chosen.getAttribute('value')) === '8', 5000);
  const add = await driver.findElement(byText('button', 'Añadir nota'));
  await driver.executeScript('arguments[0].focus();', add);
  await driver.actions().sendKeys(Key.ENTER).perform();
  assert.equal(await (await (await dialog()).findElement(By.css('h2'))).getText(), 'Añadir nota');
  // The note's field has the focus.
  await driver.actions().sendKeys('  Con lluvia, pero salí  ').perform();
  await audit('the note dialog', 'pauses-note-dialog');
  await (await inDialog('button', 'Guardar nota')).click();
  await waitForToast(driver, 'Nota guardada.');
  await driver.wait(
    async () =>
      (await call('list_challenge_periods', { id: leer }))[8].note === 'Con lluvia, pero salí',
    5000,
  );
  const noted = await driver.findElement(By.css('[data-at="8"]'));
  await driver.wait(
    async () => (await noted.getAttribute('title')).endsWith('Nota: Con lluvia, pero salí'),
    5000,
  );
  await driver.wait(until.elementLocated(byText('button', 'Editar nota')), 5000);
  await dismissToasts(driver);
  await audit('the detail with a skipped period and a note', 'pauses-detail');
  await atSizes('pauses-detail');
});

test('a challenge paused from its card shows until when, and Hoy puts it apart', async () => {
  await go('#/challenges', 'Retos · Brivel');
  const card = await driver.wait(
    until.elementLocated(By.css(`article[data-challenge-id="${nadar}"]`)),
    10000,
  );
  await (await buttonIn(card, 'Pausar…')).click();
  assert.equal(await (await (await dialog()).findElement(By.css('h2'))).getText(), 'Pausar reto');
  // The half rule is the form's help.
  await inDialog(
    'p',
    'Un periodo cuenta como en pausa cuando la pausa cubre al menos la mitad de sus días (en un reto diario, el propio día).',
  );
  const until_ = await fieldOf('Hasta');
  await setDate(until_, addDays(today, -1));
  await (await inDialog('button', 'Pausar')).click();
  // Refused before it is sent: the end lies before the start.
  await inDialog('p', 'La fecha de fin no puede ser anterior a la de inicio.');
  await setDate(until_, addDays(today, 3));
  await audit('the pause dialog', 'pauses-pause-dialog');
  await (await inDialog('button', 'Pausar')).click();
  await waitForToast(driver, 'Reto en pausa.');
  const stored = await call('list_pauses', { challengeId: nadar });
  assert.deepEqual(
    stored.map(({ challengeId, startDate, endDate }) => ({ challengeId, startDate, endDate })),
    [{ challengeId: nadar, startDate: today, endDate: addDays(today, 3) }],
  );
  await driver.wait(async () => (await card.getText()).includes('En pausa hasta'), 10000);
  await buttonIn(card, 'Reanudar');
  await dismissToasts(driver);
  await audit('the cards with a paused challenge', 'pauses-cards');

  await go('#/', 'Hoy · Brivel');
  const group = await driver.wait(
    until.elementLocated(By.css('section[aria-labelledby="today-paused"]')),
    10000,
  );
  assert.match(await group.getText(), /Nadar/);
  assert.match(await group.getText(), /En pausa hasta/);
  const main = await driver.findElement(By.css('section[aria-labelledby="today-challenges"]'));
  assert.doesNotMatch(await main.getText(), /Nadar/);
  const snapshot = await call('today_snapshot');
  const entry = snapshot.challenges.find((c) => c.id === nadar);
  assert.equal(entry.status, 'paused');
  // Leer is skipped today and Nadar paused: nothing is pending.
  assert.equal(snapshot.alerts.pendingTodayCount, 0);
  assert.equal(snapshot.summary.total, 0);
  await audit('Hoy with a paused challenge', 'pauses-today');
  await atSizes('pauses-today');
});

test('Ampliar reto shows the backend refusal on its field, then extends', async () => {
  await go('#/challenges', 'Retos · Brivel');
  const card = await driver.wait(
    until.elementLocated(By.css(`article[data-challenge-id="${leer}"]`)),
    10000,
  );
  await (await buttonIn(card, 'Ampliar reto…')).click();
  await driver.wait(until.elementLocated(byText('label', 'Nueva fecha de fin')), 5000);
  const field = await fieldOf('Nueva fecha de fin');
  await setDate(field, addDays(today, 5));
  await (await inDialog('button', 'Ampliar')).click();
  const refusal = await driver.wait(
    until.elementLocated(By.css('dialog[open] p[role="alert"]')),
    10000,
  );
  assert.notEqual((await refusal.getText()).trim(), '');
  assert.equal((await call('get_challenge', { id: leer })).endDate, addDays(today, 20));
  await audit('the extension dialog with a refusal', 'pauses-extend-refused');
  await setDate(field, addDays(today, 40));
  await (await inDialog('button', 'Ampliar')).click();
  await waitForToast(driver, 'Reto ampliado.');
  assert.equal((await call('get_challenge', { id: leer })).endDate, addDays(today, 40));
  await dismissToasts(driver);
});

test('Modo vacaciones from Ajustes pauses every challenge until resumed', async () => {
  await go('#/settings', 'Ajustes · Brivel');
  await driver.wait(until.elementLocated(byText('h2', 'Modo vacaciones')), 10000);
  const open = await driver.findElement(
    By.xpath("//label[.//span[normalize-space(.)='Hasta que lo reanude']]//input"),
  );
  await open.click();
  assert.equal(await (await fieldOf('Hasta')).isEnabled(), false);
  await (await driver.findElement(byText('button', 'Activar modo vacaciones'))).click();
  await waitForToast(driver, 'Modo vacaciones activado.');
  const global = (await call('list_pauses')).filter((p) => p.challengeId === null);
  assert.deepEqual(
    global.map(({ startDate, endDate }) => ({ startDate, endDate })),
    [{ startDate: today, endDate: null }],
  );
  await driver.wait(
    until.elementLocated(By.xpath("//*[@role='status'][contains(., 'Modo vacaciones activo.')]")),
    5000,
  );
  // Both pauses are listed, each with what can be done with it.
  await driver.findElement(By.css('button[aria-label^="Eliminar pausa: Nadar"]'));
  await driver.findElement(By.css('button[aria-label^="Eliminar pausa: Todos los retos"]'));
  await dismissToasts(driver);
  await audit('Ajustes in vacation mode', 'pauses-settings');
  await atSizes('pauses-settings');

  // Leer is paused by it: its card says so.
  assert.ok((await call('get_challenge', { id: leer })).pause);

  // Begun today, a resumed pause is taken away.
  const resume = await driver.findElement(
    By.xpath("//*[@role='status'][contains(., 'Modo vacaciones activo.')]//button"),
  );
  await resume.sendKeys(Key.ENTER);
  await waitForToast(driver, 'Reanudado.');
  await driver.wait(
    async () => (await call('list_pauses')).every((p) => p.challengeId !== null),
    5000,
  );
  assert.equal((await call('get_challenge', { id: leer })).pause, undefined);
});
