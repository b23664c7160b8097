// The today view in the real window: its empty day, a day with challenges and tasks, ticking and
// unticking a challenge (at once, then confirmed by the backend), a backend failure that puts the
// screen back, the keyboard, and the accessibility audit in both themes.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, invoke, pageToday } from './support/app.mjs';
import { challengeInput } from './support/seed.mjs';
import {
  axeViolations,
  dismissToasts,
  focused,
  lockDatabase,
  pressKeys,
  shoot,
  useTheme,
  waitForToast,
} from './support/ui.mjs';

const app = await appForFile();
const { driver } = app;
/** Today's date key as the page sees it. */
const today = await pageToday(driver);

function addDays(key, days) {
  const date = new Date(`${key}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() + days);
  return date.toISOString().slice(0, 10);
}

async function call(name, args) {
  const answer = await invoke(driver, name, args);
  assert.equal(answer.ok, true, `${name}: ${JSON.stringify(answer.error)}`);
  return answer.value;
}

const view = () => driver.findElement(By.css('section[aria-label="Hoy"]'));
const text = async (css) => (await driver.findElement(By.css(css))).getText();
const texts = async (css) =>
  Promise.all((await driver.findElements(By.css(css))).map((el) => el.getText()));
const tick = (name) =>
  driver.findElement(By.xpath(`//input[@type='checkbox'][contains(@aria-label, '«${name}»')]`));

/** The state of the page that a tick changes, read in one go. */
function dayState() {
  return driver.executeScript(`
    const rows = [...document.querySelectorAll('section[aria-label="Hoy"] [data-challenge-id]')];
    const cards = document.querySelectorAll('section[aria-label="Hoy"] .summary > *');
    return {
      value: cards[0]?.querySelector('.figure')?.textContent.trim(),
      badge: cards[0]?.querySelector('.badge')?.textContent.trim(),
      bar: document.querySelector('[role="progressbar"]')?.getAttribute('aria-label'),
      percent: cards[0]?.querySelector('.percent')?.textContent.trim(),
      streak: cards[1]?.querySelector('.figure')?.textContent.trim(),
      rows: rows.map((row) => ({
        name: row.querySelector('.name').textContent.trim(),
        checked: row.querySelector('input[type="checkbox"]').checked,
        label: row.querySelector('input[type="checkbox"]').getAttribute('aria-label'),
        badge: row.querySelector('.badge').textContent.trim(),
        streak: row.querySelector('.streak').textContent.trim(),
      })),
      alerts: [...document.querySelectorAll('[role="status"] .line')].map((l) => l.textContent.trim()),
    };`);
}

async function auditBothThemes(name) {
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    await shoot(driver, `today-${name}-${theme}.png`);
    const violations = await axeViolations(driver);
    assert.deepEqual(violations, [], `${name}, ${theme}: ${JSON.stringify(violations, null, 2)}`);
  }
}

test('an empty day: no challenges, no tasks, no alerts', async () => {
  await driver.wait(
    until.elementLocated(By.xpath("//h2[normalize-space(.)='Sin retos para hoy']")),
    10000,
  );
  const subtitle = await text('section[aria-label="Hoy"] .subtitle');
  assert.match(subtitle, /^[A-ZÁÉÍÓÚ][a-záéíóú]+, \d{1,2} de [a-z]+ de \d{4}$/);
  const state = await dayState();
  assert.equal(state.value, '0 / 0');
  assert.equal(state.badge, 'Sin retos');
  assert.equal(state.percent, '0%');
  assert.equal(state.bar, 'Sin retos que completar hoy.');
  assert.equal(state.streak, 'Sin racha');
  assert.deepEqual(state.alerts, []);
  assert.equal(
    await text('section[aria-label="Hoy"] .summary > :nth-child(2) .note'),
    'Completa retos cada día para construir tu racha.',
  );
  assert.ok(await driver.findElement(By.xpath("//h2[normalize-space(.)='Todo al día']")));
  await auditBothThemes('empty');
});

const leer = '3f2a4c1e-8b7d-4e21-9a0c-000000000001';
const correr = '3f2a4c1e-8b7d-4e21-9a0c-000000000002';
const meditar = '3f2a4c1e-8b7d-4e21-9a0c-000000000003';

test('a day with challenges and tasks', async () => {
  const challenge = (id, name, extra) =>
    call(
      'create_challenge',
      challengeInput(id, name, {
        startDate: addDays(today, -10),
        endDate: addDays(today, 30),
        ...extra,
      }),
    );
  await challenge(leer, 'Leer 20 minutos', { description: 'Un capítulo antes de dormir' });
  await challenge(correr, 'Correr', { periodicity: 'weekly', weeklyTarget: 3 });
  await challenge(meditar, 'Meditar', {
    periodicity: 'custom',
    intervalDays: 2,
    startDate: today,
    endDate: null,
    totalPeriods: 10,
  });
  for (const index of [7, 8, 9]) {
    await call('set_period_status', {
      input: { challengeId: leer, periodIndex: index, status: 'done' },
    });
  }
  await call('set_period_status', {
    input: { challengeId: meditar, periodIndex: 0, status: 'missed' },
  });
  const task = (n, title, due, extra = {}) =>
    call('create_task', {
      input: {
        id: `3f2a4c1e-8b7d-4e21-9a0c-00000000010${n}`,
        title,
        notes: null,
        dueDate: due === null ? null : addDays(today, due),
        priority: 'medium',
        ...extra,
      },
    });
  await task(1, 'Ordenar fotos', null);
  await task(2, 'Comprar regalo', 3, { notes: 'Algo para el cumpleaños' });
  await task(3, 'Llamar al médico', 0);
  await task(4, 'Pagar el alquiler', -2);
  await task(5, 'Ya hecha', -1);
  await call('set_task_completed', { id: '3f2a4c1e-8b7d-4e21-9a0c-000000000105', completed: true });

  // The backend's "data-changed" events bring the new snapshot without a reload of the page.
  await driver.wait(async () => (await dayState()).rows.length === 3, 10000);
  await driver.wait(
    async () => (await texts('section[aria-label="Hoy"] .task .title')).length === 4,
    10000,
  );
  const state = await dayState();
  assert.equal(state.value, '0 / 3');
  assert.equal(state.badge, 'En curso');
  assert.equal(state.bar, '0 de 3 retos completados, 0 por ciento.');
  assert.deepEqual(state.alerts, [
    'Tienes 1 tarea vencida.',
    '1 tarea vence hoy.',
    '3 retos pendientes de hoy sin marcar.',
  ]);
  // Rows in the snapshot's order (by id), each with its label, badge and streak.
  assert.deepEqual(state.rows, [
    {
      name: 'Leer 20 minutos',
      checked: false,
      label: 'Marcar «Leer 20 minutos» como cumplido hoy',
      badge: 'Pendiente',
      streak: 'Racha: 3 días',
    },
    {
      name: 'Correr',
      checked: false,
      label: 'Marcar «Correr» como cumplido hoy',
      badge: 'Pendiente',
      streak: 'Racha: Sin racha',
    },
    {
      name: 'Meditar',
      checked: false,
      label: 'Marcar «Meditar» como cumplido hoy',
      badge: 'No cumplido',
      streak: 'Racha: Sin racha',
    },
  ]);
  assert.deepEqual(await texts('section[aria-label="Hoy"] h2 .count'), ['3', '4']);

  // Tasks in urgency order, with their badges; the closest one is highlighted.
  const tasks = await driver.executeScript(`
    return [...document.querySelectorAll('section[aria-label="Hoy"] .task')].map((t) => ({
      title: t.querySelector('.title').textContent.trim(),
      badges: [...t.querySelectorAll('.badge')].map((b) => b.textContent.trim()),
      closest: t.classList.contains('closest'),
      leftBorder: getComputedStyle(t).borderLeftWidth,
    }));`);
  assert.deepEqual(tasks, [
    {
      title: 'Pagar el alquiler',
      badges: ['Vencida', 'hace 2 días'],
      closest: true,
      leftBorder: '3px',
    },
    { title: 'Llamar al médico', badges: ['Hoy', 'vence hoy'], closest: false, leftBorder: '1px' },
    { title: 'Comprar regalo', badges: ['en 3 días'], closest: false, leftBorder: '1px' },
    { title: 'Ordenar fotos', badges: [], closest: false, leftBorder: '1px' },
  ]);
  assert.ok(
    await driver.findElement(By.xpath("//p[normalize-space(.)='Algo para el cumpleaños']")),
  );
  await driver.executeScript("document.querySelector('main').scrollTop = 0;");
  await auditBothThemes('data');
  await driver.executeScript("document.querySelector('main').scrollTop = 100000;");
  await shoot(driver, 'today-data-dark-tasks.png');
  await driver.executeScript("document.querySelector('main').scrollTop = 0;");
  await useTheme(driver, 'light');
});

test('ticking a challenge changes the row, the count and the streak at once', async () => {
  await dismissToasts(driver);
  await tick('Leer 20 minutos').click();
  const at = await dayState();
  assert.equal(at.rows[0].checked, true);
  assert.equal(at.rows[0].badge, 'Cumplido');
  assert.equal(at.rows[0].label, 'Desmarcar «Leer 20 minutos» de hoy');
  assert.equal(at.value, '1 / 3');
  assert.equal(await waitForToast(driver, 'Reto completado.'), 'status');
  // The reload brings the backend's streaks.
  await driver.wait(async () => (await dayState()).rows[0].streak === 'Racha: 4 días', 10000);
  const after = await dayState();
  assert.equal(after.bar, '1 de 3 retos completados, 33 por ciento.');
  assert.deepEqual(after.alerts.slice(-1), ['2 retos pendientes de hoy sin marcar.']);

  // The other two, the missed one included: the day is complete.
  await tick('Correr').click();
  await tick('Meditar').click();
  await driver.wait(async () => (await dayState()).badge === 'Al día', 10000);
  await driver.wait(async () => (await dayState()).rows[2].badge === 'Cumplido', 10000);
  // The pending line goes once the last box clicked no longer waits for a second click.
  await driver.wait(async () => (await dayState()).alerts.length === 2, 10000);
  const full = await dayState();
  assert.equal(full.value, '3 / 3');
  assert.equal(full.percent, '100%');
  assert.equal(full.alerts.length, 2);
  await shoot(driver, 'today-ticked-light.png');

  // Unticking puts the period back to pending.
  await dismissToasts(driver);
  await tick('Leer 20 minutos').click();
  assert.equal((await dayState()).rows[0].checked, false);
  assert.equal(await waitForToast(driver, 'Reto desmarcado.'), 'status');
  await driver.wait(async () => (await dayState()).rows[0].streak === 'Racha: 3 días', 10000);
  const unticked = await dayState();
  assert.equal(unticked.value, '2 / 3');
  assert.equal(unticked.badge, 'En curso');
  assert.equal(unticked.rows[0].badge, 'Pendiente');
  // The pending line comes back once the box no longer waits for a second click.
  await driver.wait(async () => (await dayState()).alerts.length === 3, 10000);
  assert.deepEqual((await dayState()).alerts.slice(-1), ['1 reto pendiente de hoy sin marcar.']);
});

test('a tick the backend refuses puts the screen back and shows the error', async () => {
  await dismissToasts(driver);
  const before = await dayState();
  const release = await lockDatabase(app.dataDir);
  try {
    // The backend waits for the lock before it refuses, and WebDriver with it: the page notes
    // what it shows right after the click.
    const seen = await driver.executeAsyncScript(`
      const done = arguments[0];
      document.querySelector('input[aria-label="Marcar «Leer 20 minutos» como cumplido hoy"]').click();
      requestAnimationFrame(() => {
        const row = document.querySelector('[data-challenge-id="${leer}"]');
        done({
          checked: row.querySelector('input').checked,
          badge: row.querySelector('.badge').textContent.trim(),
          value: document.querySelector('.summary .figure').textContent.trim(),
        });
      });`);
    assert.deepEqual(seen, { checked: true, badge: 'Cumplido', value: '3 / 3' });
    assert.equal(
      await waitForToast(driver, 'Error de base de datos. Inténtalo de nuevo.', 20000),
      'alert',
    );
  } finally {
    await release();
  }
  await driver.wait(async () => JSON.stringify(await dayState()) === JSON.stringify(before), 10000);
  assert.deepEqual(await dayState(), before);
  await shoot(driver, 'today-refused-light.png');
});

test('the keyboard ticks a challenge and opens the other views', async () => {
  await dismissToasts(driver);
  await driver.executeScript('document.activeElement?.blur?.();');
  // From the top of the page the first stops are the sidebar, the theme button, then the view.
  let found = null;
  for (let i = 0; i < 20 && found?.label !== 'Marcar «Leer 20 minutos» como cumplido hoy'; i += 1) {
    await pressKeys(driver, Key.TAB);
    found = await focused(driver);
  }
  assert.equal(found?.label, 'Marcar «Leer 20 minutos» como cumplido hoy');
  await pressKeys(driver, Key.SPACE);
  await waitForToast(driver, 'Reto completado.');
  // The focus stays on the box, now labelled for unticking.
  assert.equal((await focused(driver)).label, 'Desmarcar «Leer 20 minutos» de hoy');
  await pressKeys(driver, Key.SPACE);
  await waitForToast(driver, 'Reto desmarcado.');

  await (
    await view()
  )
    .findElement(By.xpath(".//button[normalize-space(.)='Ver todos']"))
    .sendKeys(Key.ENTER);
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
  await pressKeys(driver, '1');
  await driver.wait(until.titleIs('Hoy · Brivel'), 5000);
  await (
    await view()
  )
    .findElement(By.xpath(".//button[normalize-space(.)='Ver todas']"))
    .sendKeys(Key.ENTER);
  await driver.wait(until.titleIs('Tareas · Brivel'), 5000);
  await pressKeys(driver, '1');
  await driver.wait(until.titleIs('Hoy · Brivel'), 5000);
});

test('the today view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
