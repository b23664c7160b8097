// What a new user meets on the layout of the window, measured in it: the statistics page ends
// where its content ends, the heat map's Sunday row takes the pointer above its scroll bar, the
// chart's tooltip on the last slot stays inside the window, the detail's daily grid shows whole
// dates at the smallest window and opens on today after a long history, and the borders of check
// boxes and fields stand out from what surrounds them in both themes.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';

import { By, Key, Origin, until } from 'selenium-webdriver';

import { startApp, waitForPage } from './support/app.mjs';
import { borderContrasts } from './support/contrast.mjs';
import { addDays, batch, line, mondayOf, today } from './support/seed.mjs';
import { pressKeys, shoot, useTheme } from './support/ui.mjs';

const daily = randomUUID();
/** Periods of the daily challenge: its last one is today. */
const dailyPeriods = 2001;

function seed(dataDir) {
  const challenge = (id, name, fields) =>
    line('create_challenge', {
      input: {
        id,
        name,
        missedPolicy: 'keep_pending',
        intervalDays: 1,
        ...fields,
      },
    });
  const weekly = randomUUID();
  const custom = randomUUID();
  const lines = [
    challenge(daily, 'Leer 20 minutos', {
      periodicity: 'daily',
      startDate: addDays(today, -(dailyPeriods - 1)),
      totalPeriods: dailyPeriods + 30,
    }),
    challenge(weekly, 'Correr tres veces', {
      periodicity: 'weekly',
      startDate: addDays(mondayOf(today), -7 * 9),
      totalPeriods: 52,
    }),
    challenge(custom, 'Regar las plantas', {
      periodicity: 'custom',
      intervalDays: 4,
      startDate: addDays(today, -40),
      totalPeriods: 40,
    }),
    line('set_period_status', {
      input: {
        challengeId: daily,
        periodIndex: dailyPeriods - 1,
        status: 'done',
      },
    }),
  ];
  for (let k = 0; k < 6; k += 1) {
    lines.push(
      line('create_task', {
        input: {
          id: randomUUID(),
          title: `Tarea ${k + 1}`,
          priority: 'medium',
        },
      }),
    );
  }
  batch(dataDir, lines);
}

let app;
let driver;

before(async () => {
  app = await startApp({ prepare: seed });
  driver = app.driver;
  await waitForPage(app);
  await driver.wait(until.titleIs('Hoy · Brivel'), 20000);
});

after(async () => {
  await app?.stop();
});

const size = (width, height) => driver.manage().window().setRect({ width, height });

async function showStats() {
  await pressKeys(driver, '4');
  await driver.wait(until.titleIs('Estadísticas · Brivel'), 10000);
  await driver.wait(
    () =>
      driver.executeScript(`
        return document.querySelector('.plot[data-state="drawn"]') !== null &&
          document.querySelectorAll('[role="gridcell"]').length > 0 &&
          document.querySelector('section[aria-label="Calendario de calor"] table') !== null;`),
    15000,
    'the statistics view did not settle',
  );
}

test('the statistics page ends where its content ends', async () => {
  for (const [width, height] of [
    [900, 600],
    [1920, 1080],
  ]) {
    await size(width, height);
    await showStats();
    const { scrollable, content } = await driver.executeScript(`
      const main = document.querySelector('main');
      const view = main.querySelector('section[aria-label="Estadísticas"]');
      const padding = parseFloat(getComputedStyle(main).paddingBottom);
      return {
        scrollable: main.scrollHeight,
        content: view.getBoundingClientRect().bottom - main.getBoundingClientRect().top
          + main.scrollTop + padding,
      };`);
    assert.ok(
      scrollable <= Math.ceil(content) + 1,
      `at ${width}×${height} the page is ${scrollable} px tall for ${content} px of content`,
    );
  }
});

test('the heat map opens on the current weeks and its Sunday row takes the pointer', async () => {
  await size(1100, 720);
  await showStats();
  const scroller = await driver.findElement(
    By.css('section[aria-label="Calendario de calor"] [role="region"]'),
  );
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', scroller);
  const scrolls = await driver.executeScript(
    'return arguments[0].scrollWidth > arguments[0].clientWidth;',
    scroller,
  );
  assert.equal(scrolls, true, 'the heat map does not scroll at this size');
  // The latest weeks are in view: today's cell lies inside the scroller.
  const inView = await driver.executeScript(
    `const s = arguments[0].getBoundingClientRect();
     const cells = document.querySelectorAll('[role="gridcell"]');
     const c = cells[cells.length - 1].getBoundingClientRect();
     return c.left >= s.left && c.right <= s.right;`,
    scroller,
  );
  assert.equal(inView, true, 'the heat map does not open on the latest weeks');

  // Every Sunday cell in view, hovered at its centre, shows its own tooltip; a click gives it
  // the focus.
  const sundays = await driver.executeScript(
    `const s = arguments[0].getBoundingClientRect();
     return [...document.querySelectorAll('[role="gridcell"]')]
       .filter((cell) => cell.parentElement.style.top === arguments[1])
       .map((cell) => ({ date: cell.dataset.date, rect: cell.getBoundingClientRect().toJSON() }))
       .filter(({ rect }) => rect.left >= s.left && rect.right <= s.right)
       .slice(-3);`,
    scroller,
    `${6 * 17}px`,
  );
  assert.ok(sundays.length > 0, 'no Sunday cell in view');
  for (const { date, rect } of sundays) {
    const x = Math.round(rect.left + rect.width / 2);
    const y = Math.round(rect.top + rect.height / 2);
    await driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    const tip = await driver.wait(
      () =>
        driver.executeScript(
          `return document.querySelector('section[aria-label="Calendario de calor"] .tooltip')
             ?.textContent ?? null;`,
        ),
      3000,
    );
    assert.ok(tip?.includes(date), `hovering the Sunday ${date} shows ${tip}`);
    await driver.actions().click().perform();
    const focusedDate = await driver.executeScript('return document.activeElement.dataset.date;');
    assert.equal(focusedDate, date);
  }
});

test('the chart tooltip of the last slot stays inside the window, at the pointer’s left', async () => {
  for (const [width, height] of [
    [900, 600],
    [1920, 1080],
  ]) {
    await size(width, height);
    await showStats();
    const over = await driver.findElement(By.css('.plot .u-over'));
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', over);
    const rect = await driver.executeScript(
      'return arguments[0].getBoundingClientRect().toJSON();',
      over,
    );
    const x = Math.round(rect.right - 4);
    const y = Math.round(rect.top + rect.height / 2);
    await driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    const tip = await driver.wait(
      () =>
        driver.executeScript(
          `const tip = document.querySelector('.plot .tooltip');
           return tip ? { box: tip.getBoundingClientRect().toJSON(), width: window.innerWidth } : null;`,
        ),
      3000,
      'no tooltip over the last slot',
    );
    assert.ok(tip.box.right <= tip.width, `the tooltip ends at ${tip.box.right} of ${tip.width}`);
    assert.ok(tip.box.right <= x, 'the tooltip is not at the pointer’s left');
    if (width === 900) await shoot(driver, 'new-user-chart-tooltip-900.png');
  }
  await driver.actions().move({ x: 5, y: 5, origin: Origin.VIEWPORT }).perform();
});

test('the daily grid shows whole dates at 900×600 and opens on today', async () => {
  await size(900, 600);
  await driver.executeScript('location.hash = arguments[0];', `#/challenges/${daily}`);
  await driver.wait(until.titleIs('Detalle del reto · Brivel'), 10000);
  const grid = await driver.wait(
    until.elementLocated(By.css('[aria-label="Historial de periodos diarios"]')),
    10000,
  );
  await driver.wait(
    () => driver.executeScript('return document.querySelectorAll(".entry").length > 0;'),
    10000,
  );
  // Today's period is in view of the grid's scroller without any scrolling of our own.
  const todayInView = await driver.wait(
    () =>
      driver.executeScript(
        `const scroller = arguments[0].parentElement.getBoundingClientRect();
         const entry = document.querySelector('.entry[data-at="${dailyPeriods - 1}"]');
         if (!entry) return false;
         const box = entry.getBoundingClientRect();
         return box.top >= scroller.top - 1 && box.bottom <= scroller.bottom + 1;`,
        grid,
      ),
    5000,
    'today is not in view when the history opens',
  );
  assert.equal(todayInView, true);
  await shoot(driver, 'new-user-detail-grid-900.png');
  const clipped = await driver.executeScript(`
    return [...document.querySelectorAll('.entry .date, .entry .weekday')]
      .filter((text) => text.scrollWidth > text.clientWidth)
      .map((text) => text.textContent);`);
  assert.deepEqual(clipped, [], 'dates cut short in the grid');
});

test('check boxes and field borders have at least 3:1 contrast in both themes', async () => {
  await size(1100, 720);
  const controls =
    'input[type="checkbox"]:not([role="switch"]), input[type="text"], input[type="date"], ' +
    'input[type="time"], input[type="number"], input[type="search"], select, textarea';
  const low = [];
  const measured = new Set();
  const measure = async (where) => {
    for (const entry of await borderContrasts(driver, controls)) {
      measured.add(`${where}: ${entry.what}`);
      if (entry.ratio < 3) low.push({ where, ...entry });
    }
  };
  for (const theme of ['light', 'dark']) {
    await pressKeys(driver, '1');
    await driver.wait(until.titleIs('Hoy · Brivel'), 10000);
    await useTheme(driver, theme);
    await measure(`Hoy ${theme}`);
    for (const [key, title, form] of [
      ['2', 'Retos', 'Nuevo reto'],
      ['3', 'Tareas', 'Nueva tarea'],
    ]) {
      await pressKeys(driver, key);
      await driver.wait(until.titleIs(`${title} · Brivel`), 10000);
      await measure(`${title} ${theme}`);
      await pressKeys(driver, 'n');
      await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
      await driver.sleep(300);
      await measure(`${form} ${theme}`);
      if (theme === 'dark') await shoot(driver, `new-user-${key}-form-dark.png`);
      await pressKeys(driver, Key.ESCAPE);
      await driver.wait(
        () => driver.executeScript("return document.querySelector('dialog[open]') === null;"),
        5000,
      );
    }
    await pressKeys(driver, '5');
    await driver.wait(until.titleIs('Ajustes · Brivel'), 10000);
    await driver.wait(until.elementLocated(By.css('input[type="time"]')), 10000);
    await measure(`Ajustes ${theme}`);
  }
  assert.ok(measured.size >= 8, `too few controls measured: ${[...measured].join(', ')}`);
  assert.deepEqual(low, []);
});
