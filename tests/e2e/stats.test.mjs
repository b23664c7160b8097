// The statistics view in the real window, on a history of four months seeded before the program
// starts: the figures against the backend's own answers, the span switch, the compliance chart
// (its chunk fetched only when the view is first shown, its canvas painted, its colours
// following the theme), the heat map against `stats_heatmap` and driven by the keyboard, the
// empty view, and axe-core in both themes. Screenshots of both spans in both themes are saved.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, invoke, startApp, takeScreenshot, waitForPage } from './support/app.mjs';
import { addDays, batch, dayOf, line, mondayOf, today } from './support/seed.mjs';
import { axeViolations } from './support/ui.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';

const lastDays = (n) => ({ from: addDays(today, -(n - 1)), to: today });

/**
 * Three challenges of four months (daily, weekly, every three days), each done most of the time
 * and marked on the day it was done, and tasks completed here and there over the same months.
 */
function seedHistory(dataDir) {
  const daily = { id: randomUUID(), start: addDays(today, -119) };
  const weekly = { id: randomUUID(), start: addDays(mondayOf(today), -7 * 17) };
  const custom = { id: randomUUID(), start: addDays(today, -89) };
  const create = (challenge, fields) =>
    line('create_challenge', {
      input: { id: challenge.id, startDate: challenge.start, ...fields },
    });
  const setup = [
    create(daily, {
      name: 'Leer 20 minutos',
      periodicity: 'daily',
      intervalDays: 1,
      totalPeriods: 400,
      missedPolicy: 'mark_missed',
    }),
    create(weekly, {
      name: 'Correr tres veces',
      periodicity: 'weekly',
      intervalDays: 1,
      totalPeriods: 52,
      missedPolicy: 'mark_missed',
    }),
    create(custom, {
      name: 'Llamar a casa',
      periodicity: 'custom',
      intervalDays: 3,
      totalPeriods: 60,
      missedPolicy: 'keep_pending',
    }),
  ];
  const tasks = Array.from({ length: 30 }, (_, k) => ({ id: randomUUID(), k }));
  for (const { id, k } of tasks) {
    setup.push(line('create_task', { input: { id, title: `Tarea ${k + 1}`, priority: 'medium' } }));
  }
  batch(dataDir, setup);

  const byDay = new Map();
  const on = (day, cmd, args) => {
    if (day > today) return;
    if (!byDay.has(day)) byDay.set(day, []);
    byDay.get(day).push(line(cmd, args));
  };
  const done = (challengeId, periodIndex) => ({
    input: { challengeId, periodIndex, status: 'done' },
  });
  for (let i = 0; i < 120; i += 1) {
    // Busier lately: rest days grow rarer towards today.
    if (i % 7 !== 2 && !(i < 60 && i % 5 === 4))
      on(addDays(daily.start, i), 'set_period_status', done(daily.id, i));
  }
  for (let w = 0; w < 18; w += 1) {
    if (w % 4 !== 3) on(addDays(weekly.start, 7 * w + 6), 'set_period_status', done(weekly.id, w));
  }
  for (let p = 0; p < 30; p += 1) {
    if (p % 3 !== 1) on(addDays(custom.start, 3 * p + 2), 'set_period_status', done(custom.id, p));
  }
  for (const { id, k } of tasks) {
    on(addDays(today, -((k * 7) % 100) - 1), 'set_task_completed', { id, completed: true });
  }
  for (const [day, lines] of byDay) batch(dataDir, lines, day === today ? undefined : day);
}

const app = await appForFile({ prepare: seedHistory });
const { driver } = app;

async function shoot(name, session = driver) {
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, name), Buffer.from(await takeScreenshot(session), 'base64'));
}

/** Two screenshots of the view: its top (figures, chart) and its lower part (heat map, list). */
async function shootView(name) {
  await driver.executeScript('document.querySelector("main").scrollTop = 0;');
  await shoot(`${name}-top.png`);
  await driver.executeScript(
    'document.querySelector(\'section[aria-label="Calendario de calor"]\').scrollIntoView();',
  );
  await shoot(`${name}-bottom.png`);
  await driver.executeScript('document.querySelector("main").scrollTop = 0;');
}

async function press(...keys) {
  await driver
    .actions()
    .sendKeys(...keys)
    .perform();
}

async function call(name, args) {
  const reply = await invoke(driver, name, args);
  assert.equal(reply.ok, true, JSON.stringify(reply.error));
  return reply.value;
}

/**
 * How often the page asked for the chart library and had it ready, and how many stylesheets of
 * it the document holds. The window's scheme leaves no resource timing entries, so the loader
 * marks the timeline itself.
 */
const chartLibrary = () =>
  driver.executeScript(`return {
    requested: performance.getEntriesByName('chart-library-requested', 'mark').length,
    ready: performance.getEntriesByName('chart-library-ready', 'mark').length,
    stylesheets: document.querySelectorAll('link[data-chart-library]').length,
  };`);

/** Waits until the view shows, the statistics settled and the chart and heat map are drawn. */
async function settled() {
  await driver.wait(until.titleIs('Estadísticas · Brivel'), 10000);
  await driver.wait(
    () =>
      driver.executeScript(`
        const toggle = document.querySelector('[aria-label="Periodo de las estadísticas"] button');
        return toggle?.getAttribute('aria-disabled') === 'false' &&
          document.querySelector('.plot[data-state="drawn"]') !== null &&
          document.querySelectorAll('[role="gridcell"]').length > 0;`),
    15000,
    'the statistics view did not settle',
  );
}

const figureValue = (title) =>
  driver.executeScript(
    `const card = [...document.querySelectorAll('h3')].find((h) => h.textContent === arguments[0])
       ?.closest('li');
     return card ? card.querySelector('.value').textContent.trim() : null;`,
    title,
  );

const challengeLines = () =>
  driver.executeScript(`
    const section = document.getElementById('challenge-compliance-title').closest('section');
    return [...section.querySelectorAll('li')].map((li) => li.textContent.replace(/\\s+/g, ' ').trim());`);

/** A streak in its unit: each seeded challenge's own periods, days for the global streak. */
const streakUnits = {
  'Leer 20 minutos': ['día', 'días'],
  'Correr tres veces': ['semana', 'semanas'],
  'Llamar a casa': ['periodo', 'periodos'],
};
const streak = (count, name = 'Leer 20 minutos') =>
  `${count} ${streakUnits[name][count === 1 ? 0 : 1]}`;

/** What the view should show for an overview and a series of two spans of `k` buckets. */
function expected(overview, series, k) {
  const span = (buckets) => {
    const done = buckets.reduce((sum, b) => sum + b.done, 0);
    const total = buckets.reduce((sum, b) => sum + b.total, 0);
    return total > 0 ? Math.round((done * 100) / total) : null;
  };
  const current = span(series.slice(-k));
  return {
    currentStreak: streak(overview.currentStreak).replace(' ', ''),
    maxStreak: streak(overview.maxStreak).replace(' ', ''),
    compliance: `${current ?? '—'}%`,
    change: current === null ? null : current - span(series.slice(-2 * k, -k)),
    lines: overview.challenges.map((c) =>
      [
        c.name,
        `${c.done}/${c.total}`,
        c.percentage === null ? null : `(${Math.round(c.percentage)} %)`,
        `Racha ${streak(c.currentStreak, c.name)}`,
        c.maxStreak > 0 ? `Máx. ${streak(c.maxStreak, c.name)}` : null,
      ]
        .filter((part) => part !== null)
        .join(' '),
    ),
  };
}

async function shown() {
  return {
    currentStreak: await figureValue('Racha actual'),
    maxStreak: await figureValue('Racha máxima'),
    compliance: await figureValue('Cumplimiento global'),
    lines: await challengeLines(),
  };
}

/** Pixels of the chart's canvas within a small distance of an "#rrggbb" colour. */
function pixelsOf(colour) {
  return driver.executeScript(
    `const canvas = document.querySelector('.plot canvas');
     const [r, g, b] = [1, 3, 5].map((i) => parseInt(arguments[0].slice(i, i + 2), 16));
     const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
     let near = 0, painted = 0;
     for (let i = 0; i < data.length; i += 4) {
       if (data[i + 3] > 0) painted += 1;
       if (data[i + 3] > 200 && Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) +
           Math.abs(data[i + 2] - b) < 24) near += 1;
     }
     return { near, painted, total: data.length / 4 };`,
    colour,
  );
}

async function setTheme(wanted, session = driver) {
  const button = await session.findElement(By.css('button[aria-label="Cambiar tema"]'));
  for (let i = 0; i < 3; i += 1) {
    const attribute = await session.executeScript(
      'return document.documentElement.getAttribute("data-theme");',
    );
    if (attribute === wanted) return;
    await button.click();
  }
  throw new Error(`the theme did not become ${wanted}`);
}

test('the chart library is not fetched before the statistics view is first shown', async () => {
  // Nothing in the page's entry asks for the chunk: no preload, no static import. The view,
  // itself a chunk of its own, imports it when a chart is drawn.
  const entry = await driver.executeAsyncScript(`
    const done = arguments[0];
    Promise.all(['./index.html', './assets/index.js', './assets/StatsView.js']
      .map((u) => fetch(u).then((r) => r.text())))
      .then(([html, script, view]) => done({ html, script, view }),
        (e) => done({ error: String(e) }));`);
  assert.equal(entry.error, undefined, entry.error);
  assert.doesNotMatch(entry.html, /uplot/i);
  assert.doesNotMatch(entry.script, /uplot\.js/);
  assert.match(entry.script, /import\(\s*["'`]\.\/StatsView\.js/);
  assert.doesNotMatch(entry.view, /from\s*["'`]\.\/uplot\.js/);
  assert.match(entry.view, /import\(\s*["'`]\.\/uplot\.js/);

  for (const key of ['2', '3', '5', '1']) {
    await press(key);
    await driver.sleep(300);
  }
  assert.deepEqual(await chartLibrary(), { requested: 0, ready: 0, stylesheets: 0 });

  await press('4');
  await settled();
  assert.deepEqual(await chartLibrary(), { requested: 1, ready: 1, stylesheets: 1 });
});

test('the figures are those of the backend for the last four weeks', async () => {
  const overview = await call('stats_overview', { range: lastDays(28) });
  const series = await call('stats_series', { granularity: 'weekly', buckets: 8 });
  const want = expected(overview, series, 4);
  assert.ok(overview.challenges.length === 3 && overview.maxStreak > 0, JSON.stringify(overview));
  const got = await shown();
  assert.deepEqual(got, {
    currentStreak: want.currentStreak,
    maxStreak: want.maxStreak,
    compliance: want.compliance,
    lines: want.lines,
  });
  const change = await driver.executeScript(
    'return document.querySelector(".change")?.getAttribute("title") ?? null;',
  );
  if (want.change === null) assert.equal(change, null);
  else if (want.change === 0) assert.equal(change, 'Sin cambios frente a 4 semanas anteriores.');
  else {
    assert.equal(
      change,
      `Cumplimiento global ${want.change > 0 ? 'subió' : 'bajó'} ${Math.abs(want.change)} % ` +
        'frente a 4 semanas anteriores.',
    );
  }
});

test('the chart is painted with the current span in the primary colour', async () => {
  const light = await pixelsOf('#4f46e5');
  assert.ok(light.near > 200, `primary pixels: ${JSON.stringify(light)}`);
  assert.ok(light.painted > light.total / 50, `painted pixels: ${JSON.stringify(light)}`);
  const plot = await driver.findElement(By.css('.plot[role="img"]'));
  assert.match(
    await plot.getAttribute('aria-label'),
    /^Gráfico de barras de cumplimiento: Últimas 4 semanas \((\d+ % de media en \d periodos|sin datos)\), 4 semanas anteriores \(/,
  );
  // The tooltip of the slot under the pointer.
  const canvas = await driver.findElement(By.css('.plot canvas'));
  const rect = await canvas.getRect();
  await driver
    .actions()
    .move({ origin: canvas, x: Math.round(rect.width / 8 - rect.width / 2), y: 0 })
    .perform();
  const tooltip = await driver.wait(until.elementLocated(By.css('.plot .tooltip')), 5000);
  assert.match(
    await tooltip.getText(),
    /^S\d+\s+Últimas 4 semanas\s+(\d+ %|—)\s+4 semanas anteriores\s+(\d+ %|—)$/,
  );
  await shoot('stats-chart-tooltip-light.png');
  await driver.actions().move({ x: 5, y: 5 }).perform();
});

test('the heat map shows every day of the year as stats_heatmap counts it', async () => {
  const year = lastDays(365);
  const days = await call('stats_heatmap', year);
  const cells = await driver.executeScript(`
    return [...document.querySelectorAll('[role="gridcell"]')].map((c) => [
      c.dataset.date, c.className.match(/level-(\\d)/)[1], c.getAttribute('aria-label')]);`);
  const byDate = new Map(cells.map(([date, level, label]) => [date, { level, label }]));
  assert.equal(cells.length, 365);
  let active = 0;
  for (const day of days) {
    const cell = byDate.get(day.date);
    assert.ok(cell, `no cell for ${day.date}`);
    assert.equal(cell.level, String(Math.min(4, day.level)), day.date);
    const count = day.count === 1 ? '1 acción' : `${day.count} acciones`;
    assert.ok(cell.label.endsWith(` — ${count}`), `${day.date}: ${cell.label}`);
    if (day.count > 0) active += 1;
  }
  assert.ok(active > 60, `only ${active} active days were seeded`);
  const rows = await driver.executeScript(`
    const table = [...document.querySelectorAll('table')].find((t) =>
      t.caption?.textContent === 'Calendario de calor: actividad diaria');
    return [...table.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent));`);
  const levels = ['Sin actividad', 'Baja', 'Media', 'Alta', 'Muy alta'];
  assert.deepEqual(
    rows,
    days.map((d) => [d.date, String(d.count), levels[d.level]]),
  );
});

test('the heat map is one tab stop and the arrow keys move through it', async () => {
  await driver.executeScript(
    'document.querySelector(\'[aria-label="Periodo de las estadísticas"] button\').focus();',
  );
  await press(Key.TAB, Key.TAB);
  const focused = () => driver.executeScript('return document.activeElement.dataset.date ?? null;');
  // Today is the last cell: nothing to its right. Rows run Monday to Sunday.
  const weekday = (dayOf(today) + 3) % 7;
  const steps = [
    [Key.ARROW_RIGHT, today],
    [Key.ARROW_LEFT, addDays(today, -7)],
    [Key.ARROW_DOWN, weekday === 6 ? addDays(today, -7) : addDays(today, -6)],
    [Key.ARROW_UP, addDays(today, -7)],
    [Key.ARROW_UP, weekday === 0 ? addDays(today, -7) : addDays(today, -8)],
  ];
  assert.equal(await focused(), today);
  for (const [key, date] of steps) {
    await press(key);
    assert.equal(await focused(), date);
  }
  const last = steps.at(-1)[1];
  const tooltip = await driver.findElement(
    By.css('section[aria-label="Calendario de calor"] .tooltip'),
  );
  assert.match(await tooltip.getText(), new RegExp(`^${last}\\s+\\d+ acci(ón|ones)\\s+`));
  await shoot('stats-heatmap-keyboard-light.png');
  // Tab leaves the grid in one step.
  await press(Key.TAB);
  assert.equal(await focused(), null);
});

test('the monthly span asks for its own ranges and shows their figures', async () => {
  await shootView('stats-weekly-light');
  await driver.executeScript(
    'document.querySelector(\'[aria-label="Periodo de las estadísticas"] button:last-child\').focus();',
  );
  await press(Key.ENTER);
  await driver.wait(
    async () =>
      (await driver.executeScript(
        'return document.querySelector(\'[aria-label="Periodo de las estadísticas"] button:last-child\').getAttribute("aria-pressed");',
      )) === 'true',
  );
  await settled();
  const overview = await call('stats_overview', { range: lastDays(90) });
  const series = await call('stats_series', { granularity: 'monthly', buckets: 6 });
  const want = expected(overview, series, 3);
  const got = await shown();
  assert.deepEqual(got, {
    currentStreak: want.currentStreak,
    maxStreak: want.maxStreak,
    compliance: want.compliance,
    lines: want.lines,
  });
  const weekly = expected(await call('stats_overview', { range: lastDays(28) }), [], 4);
  assert.notDeepEqual(got.lines, weekly.lines, 'the monthly figures equal the weekly ones');
  const legend = await driver.findElement(By.css('.plot')).findElement(By.xpath('..')).getText();
  assert.match(legend, /Últimos 3 meses/);
  assert.match(legend, /3 meses anteriores/);
  await shootView('stats-monthly-light');
});

test('a theme change repaints the chart in the dark colours', async () => {
  await setTheme('dark');
  await driver.wait(async () => (await pixelsOf('#818cf8')).near > 200, 5000, 'no dark bars');
  const light = await pixelsOf('#4f46e5');
  assert.ok(light.near < 20, `light primary left: ${JSON.stringify(light)}`);
  await settled();
  await shootView('stats-monthly-dark');
  await driver.executeScript(
    'document.querySelector(\'[aria-label="Periodo de las estadísticas"] button\').click();',
  );
  await settled();
  await shootView('stats-weekly-dark');
});

/** Runs axe-core on the page and returns its serious and critical findings. */
async function audit() {
  const violations = await axeViolations(driver);
  if (violations.length > 0) console.log('axe:', JSON.stringify(violations));
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

for (const theme of ['dark', 'light']) {
  test(`axe finds no serious or critical problem on the statistics view, ${theme} theme`, async () => {
    await setTheme(theme);
    await settled();
    assert.deepEqual(await audit(), []);
  });
}

test('coming back to the view fetches nothing again and keeps one stylesheet', async () => {
  await press('1');
  await driver.wait(until.titleIs('Hoy · Brivel'), 5000);
  await press('4');
  await settled();
  assert.deepEqual(await chartLibrary(), { requested: 1, ready: 1, stylesheets: 1 });
  // Weekly again: the span lives only while the view is shown.
  assert.equal(
    await driver.executeScript(
      'return document.querySelector(\'[aria-label="Periodo de las estadísticas"] button\').getAttribute("aria-pressed");',
    ),
    'true',
  );
});

test('the statistics view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((text) => /ERROR/.test(text));
  assert.deepEqual(errors, []);
});

test('without any history the view says there are no statistics yet', async () => {
  const empty = await startApp();
  try {
    await waitForPage(empty);
    await empty.driver.executeScript("location.hash = '#/stats';");
    const title = await empty.driver.wait(
      until.elementLocated(By.xpath("//h2[normalize-space(.)='Aún no hay estadísticas']")),
      10000,
    );
    assert.ok(await title.isDisplayed());
    for (const theme of ['light', 'dark']) {
      await setTheme(theme, empty.driver);
      await shoot(`stats-empty-${theme}.png`, empty.driver);
    }
  } finally {
    await empty.stop();
  }
});
