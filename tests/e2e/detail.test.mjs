// The challenge detail screen in the real window: opened from its card and by the hash, its
// figures, the daily grid and the list of the other periodicities, the mark cycle followed by
// the backend, future and archived periods that refuse, a refused mark that puts the screen
// back, the keyboard in the grid, editing, archiving and deleting from the screen, the failure
// state, and the accessibility audit in both themes with and without the dialogs.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, invoke, pageToday } from './support/app.mjs';
import { challengeInput as dailyInput } from './support/seed.mjs';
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

const leer = '5b1d7e0a-3c2f-4a8e-9d61-000000000001';
const correr = '5b1d7e0a-3c2f-4a8e-9d61-000000000002';
const nadar = '5b1d7e0a-3c2f-4a8e-9d61-000000000003';

function addDays(key, days) {
  const date = new Date(`${key}T12:00:00Z`);
  date.setUTCDate(date.getUTCDate() + days);
  return date.toISOString().slice(0, 10);
}

/** Days from this week's Monday to `key` (0 on a Monday). */
function weekdayIndex(key) {
  return (new Date(`${key}T12:00:00Z`).getUTCDay() + 6) % 7;
}

async function call(name, args) {
  const answer = await invoke(driver, name, args);
  assert.equal(answer.ok, true, `${name}: ${JSON.stringify(answer.error)}`);
  return answer.value;
}

/** The backend's statuses of a challenge's periods, by index. */
async function backendStatuses(id) {
  return (await call('list_challenge_periods', { id })).map((row) => row.status);
}

const challengeInput = (id, name, extra) =>
  dailyInput(id, name, { startDate: addDays(today, -20), endDate: addDays(today, 30), ...extra });

before(async () => {
  // A daily challenge of 21 listed days (today is index 20) with a weekly target, done on the
  // five days before today and missed on index 12; a weekly one; an archived daily one.
  await call(
    'create_challenge',
    challengeInput(leer, 'Leer 20 minutos', {
      description: 'Un capítulo antes de dormir',
      weeklyTarget: 4,
    }),
  );
  for (const index of [15, 16, 17, 18, 19]) {
    await call('set_period_status', {
      input: { challengeId: leer, periodIndex: index, status: 'done' },
    });
  }
  await call('set_period_status', {
    input: { challengeId: leer, periodIndex: 12, status: 'missed' },
  });
  await call(
    'create_challenge',
    challengeInput(correr, 'Correr', {
      periodicity: 'weekly',
      startDate: addDays(today, -40),
      endDate: null,
      totalPeriods: 20,
      weeklyTarget: 3,
    }),
  );
  await call('set_period_status', {
    input: { challengeId: correr, periodIndex: 1, status: 'done' },
  });
  await call('set_period_status', {
    input: { challengeId: correr, periodIndex: 2, status: 'missed' },
  });
  await call(
    'create_challenge',
    challengeInput(nadar, 'Nadar', {
      startDate: addDays(today, -3),
      endDate: addDays(today, 3),
    }),
  );
  await call('set_period_status', {
    input: { challengeId: nadar, periodIndex: 1, status: 'done' },
  });
  await call('set_challenge_archived', { id: nadar, archived: true });
});


const hash = () => driver.executeScript('return window.location.hash;');
const detail = 'section[aria-label="Detalle del reto"]';

/** Everything the screen shows of a challenge, read in one go. */
function screen() {
  return driver.executeScript(`
    const root = document.querySelector('${detail}');
    if (!root) return null;
    const entries = root.querySelectorAll('[role="grid"] button, ul[aria-label="Historial de periodos"] button');
    return {
      name: root.querySelector('h1')?.textContent.trim() ?? null,
      badge: root.querySelector('.head .badge')?.textContent.trim() ?? null,
      description: root.querySelector('.description')?.textContent.trim() ?? null,
      meta: [...root.querySelectorAll('.meta li')].map((li) => li.textContent.trim()),
      figures: Object.fromEntries([...root.querySelectorAll('.figure')].map((f) =>
        [f.querySelector('dt').textContent.trim(), f.querySelector('dd').textContent.trim()])),
      actions: [...root.querySelectorAll('.toolbar button')].map((b) => b.textContent.trim()),
      grid: root.querySelector('[role="grid"]')?.getAttribute('aria-label') ?? null,
      list: root.querySelector('ul[aria-label="Historial de periodos"]') !== null,
      entries: [...entries].map((b) => ({
        label: b.getAttribute('aria-label'),
        title: b.getAttribute('title'),
        pressed: b.getAttribute('aria-pressed'),
        disabled: b.getAttribute('aria-disabled') === 'true',
        tabindex: b.tabIndex,
        text: b.textContent.replace(/\\s+/g, ' ').trim(),
      })),
    };`);
}

/** The grid's entries by ascending period index. */
const cell = async (index) =>
  (await driver.findElements(By.css(`${detail} [role="grid"] button`)))[index];

async function openByHash(id) {
  await driver.executeScript(`window.location.hash = '#/challenges/${id}';`);
  await driver.wait(until.titleIs('Detalle del reto · Brivel'), 10000);
  await driver.wait(async () => (await screen())?.entries.length > 0, 10000);
}

/**
 * The audit with a dialog open: the top bar's theme button sits behind the modal, so the theme
 * attribute is set the way the theme store sets it.
 */
async function auditDialogBothThemes(name) {
  for (const theme of ['light', 'dark']) {
    await driver.executeScript(`document.documentElement.setAttribute('data-theme', '${theme}');`);
    await shoot(driver, `detail-${name}-${theme}.png`);
    const violations = await axeViolations(driver);
    assert.deepEqual(violations, [], `${name}, ${theme}: ${JSON.stringify(violations, null, 2)}`);
  }
  await driver.executeScript("document.documentElement.setAttribute('data-theme', 'light');");
}

async function auditBothThemes(name) {
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    await shoot(driver, `detail-${name}-${theme}.png`);
    const violations = await axeViolations(driver);
    assert.deepEqual(violations, [], `${name}, ${theme}: ${JSON.stringify(violations, null, 2)}`);
  }
  await useTheme(driver, 'light');
}

test('a card opens the detail of its challenge, with its figures and its daily grid', async () => {
  await driver.findElement(By.xpath("//nav//button[normalize-space(.)='Retos']")).click();
  await driver.wait(until.titleIs('Retos · Brivel'), 10000);
  const card = await driver.wait(
    until.elementLocated(By.css(`article[data-challenge-id="${leer}"]`)),
    10000,
  );
  await card.findElement(By.xpath(".//button[normalize-space(.)='Ver detalle']")).click();
  await driver.wait(until.titleIs('Detalle del reto · Brivel'), 10000);
  assert.equal(await hash(), `#/challenges/${leer}`);
  assert.equal(
    await driver.findElement(By.css('header.topbar .heading')).getText(),
    'Detalle del reto',
  );
  await driver.wait(async () => (await screen())?.entries.length === 21, 10000);

  const shown = await screen();
  assert.equal(shown.name, 'Leer 20 minutos');
  assert.equal(shown.badge, '🔥 Racha de 5 días');
  assert.equal(shown.description, 'Un capítulo antes de dormir');
  assert.equal(shown.meta[0], 'Diaria');
  assert.equal(shown.meta[2], '51 periodos');
  assert.deepEqual(shown.actions, [
    'Volver',
    'Editar',
    'Pausar…',
    'Ampliar reto…',
    'Archivar',
    'Eliminar',
  ]);
  // This week: the done days from index 15 to 19 that fall on or after this Monday.
  const doneThisWeek = [15, 16, 17, 18, 19].filter((i) => 20 - i <= weekdayIndex(today)).length;
  assert.deepEqual(shown.figures, {
    'Racha actual': '5 días',
    'Racha máxima': '5 días',
    Cumplimiento: `${Math.round((5 * 100) / 21)}%`,
    'Esta semana': `${doneThisWeek}/4`,
  });

  assert.equal(shown.grid, 'Historial de periodos diarios');
  const states = shown.entries.map((e) => e.pressed);
  assert.deepEqual(states, [
    ...Array(12).fill('false'),
    'mixed',
    'false',
    'false',
    ...Array(5).fill('true'),
    'false',
  ]);
  // Every entry says which period it is; the label is its tooltip too.
  assert.match(
    shown.entries[19].label,
    /^Periodo 20: (\S+ \d{1,2} \S+) – \1\. Cumplido\.$/,
  );
  assert.match(shown.entries[12].label, /\. No cumplido\.$/);
  assert.match(shown.entries[20].label, /^Periodo 21: .*\. Pendiente\.$/);
  assert.ok(shown.entries.every((e) => e.title === e.label && !e.disabled));
  assert.deepEqual(
    [
      shown.entries[19].text.slice(-1),
      shown.entries[12].text.slice(-1),
      shown.entries[20].text.slice(-1),
    ],
    ['✓', '✗', '·'],
  );
  // One tab stop: the latest period.
  assert.deepEqual(
    shown.entries.flatMap((e, i) => (e.tabindex === 0 ? [i] : [])),
    [20],
  );
  // The grid has 7 columns, in rows of 7.
  const rows = await driver.executeScript(`
    return [...document.querySelectorAll('${detail} [role="row"]')].map((r) => r.children.length);`);
  assert.deepEqual(rows, [7, 7, 7]);
  await auditBothThemes('daily');
});

test('a click cycles a past period through done, missed and unmarked, and the backend follows', async () => {
  await dismissToasts(driver);
  const steps = [
    {
      pressed: 'true',
      status: 'done',
      toast: 'Periodo marcado.',
      word: 'Cumplido',
    },
    {
      pressed: 'mixed',
      status: 'missed',
      toast: 'Periodo marcado.',
      word: 'No cumplido',
    },
    {
      pressed: 'false',
      status: 'pending',
      toast: 'Marca retirada.',
      word: 'Pendiente',
    },
  ];
  for (const step of steps) {
    await (await cell(10)).click();
    const entry = (await screen()).entries[10];
    assert.equal(entry.pressed, step.pressed);
    assert.match(entry.label, new RegExp(`^Periodo 11: .*\\. ${step.word}\\.$`));
    await waitForToast(driver, step.toast);
    await driver.wait(async () => (await backendStatuses(leer))[10] === step.status, 10000);
    await dismissToasts(driver);
  }
  // The figures follow the marks: a done period joins the compliance.
  await (await cell(10)).click();
  await driver.wait(async () => (await backendStatuses(leer))[10] === 'done', 10000);
  assert.equal((await screen()).figures.Cumplimiento, `${Math.round((6 * 100) / 21)}%`);
  await (await cell(10)).click();
  await (await cell(10)).click();
  await driver.wait(async () => (await backendStatuses(leer))[10] === 'pending', 10000);
  await dismissToasts(driver);
});

test('the grid is one tab stop; the arrow keys move as in a grid; Enter and Space cycle', async () => {
  await driver.executeScript('document.activeElement?.blur?.();');
  let found = null;
  for (let i = 0; i < 25 && !found?.label?.startsWith('Periodo'); i += 1) {
    await pressKeys(driver, Key.TAB);
    found = await focused(driver);
  }
  // The tab stop is the entry used last: period 11, clicked above.
  assert.match(found?.label ?? '', /^Periodo 11: /);
  const label = async () => (await focused(driver))?.label ?? '';
  const moves = [
    [[Key.ARROW_LEFT], 'Periodo 10: '],
    [[Key.ARROW_UP], 'Periodo 3: '],
    [[Key.ARROW_UP], 'Periodo 3: '],
    [[Key.HOME], 'Periodo 1: '],
    [[Key.ARROW_LEFT], 'Periodo 1: '],
    [[Key.END], 'Periodo 7: '],
    [[Key.ARROW_RIGHT], 'Periodo 8: '],
    [[Key.CONTROL, Key.END], 'Periodo 21: '],
    [[Key.CONTROL, Key.HOME], 'Periodo 1: '],
    [[Key.PAGE_DOWN], 'Periodo 15: '],
    [[Key.ARROW_DOWN], 'Periodo 15: '],
  ];
  for (const [keys, expected] of moves) {
    if (keys.length === 2) {
      await driver.actions().keyDown(keys[0]).sendKeys(keys[1]).keyUp(keys[0]).perform();
    } else {
      await pressKeys(driver, ...keys);
    }
    const now = await label();
    assert.ok(now.startsWith(expected), `${keys.join('+')}: ${expected} expected, got ${now}`);
  }
  // Period 15 (index 14) is unmarked: Enter marks it done, Space marks it missed.
  await pressKeys(driver, Key.ENTER);
  await driver.wait(async () => (await label()).endsWith('. Cumplido.'), 5000);
  await driver.wait(async () => (await backendStatuses(leer))[14] === 'done', 10000);
  await pressKeys(driver, Key.SPACE);
  await driver.wait(async () => (await label()).endsWith('. No cumplido.'), 5000);
  await driver.wait(async () => (await backendStatuses(leer))[14] === 'missed', 10000);
  await pressKeys(driver, Key.SPACE);
  await driver.wait(async () => (await backendStatuses(leer))[14] === 'pending', 10000);
  // The reload after each mark leaves the focus where it was.
  assert.ok((await label()).startsWith('Periodo 15: '));
  await shoot(driver, 'detail-daily-keyboard-light.png');
  // The tab stop moved with the focus: Tab leaves the grid, Shift+Tab comes back to it.
  const stops = (await screen()).entries.flatMap((e, i) => (e.tabindex === 0 ? [i] : []));
  assert.deepEqual(stops, [14]);
  await pressKeys(driver, Key.TAB);
  assert.ok(!(await label()).startsWith('Periodo'));
  await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
  assert.ok((await label()).startsWith('Periodo 15: '));
  await dismissToasts(driver);
});

test('a future period cannot be marked, in the grid or by the backend', async () => {
  // A "day-changed" for yesterday makes today's period one that has not begun.
  const yesterday = addDays(today, -1);
  await driver.executeScript(
    `window.__BRIVEL_DISPATCH__('day-changed', JSON.stringify({ date: '${yesterday}' }));`,
  );
  await driver.wait(async () => (await screen()).entries[20].disabled, 5000);
  const entry = (await screen()).entries[20];
  assert.equal(entry.title, 'Periodo futuro no editable');
  assert.equal(entry.text.slice(-2), '🔒');
  assert.equal(entry.pressed, 'false');
  await shoot(driver, 'detail-daily-future-light.png');
  await dismissToasts(driver);
  await (await cell(20)).click();
  await driver.sleep(300);
  assert.equal((await screen()).entries[20].pressed, 'false');
  assert.equal(await driver.findElements(By.css('[data-toast-id]')).then((t) => t.length), 0);
  assert.equal((await backendStatuses(leer))[20], 'pending');
  // The backend refuses a period that has not begun, whatever the screen shows.
  const refused = await invoke(driver, 'set_period_status', {
    input: { challengeId: leer, periodIndex: 21, status: 'done' },
  });
  assert.equal(refused.ok, false);
  assert.equal(refused.error.message, 'El periodo indicado todavía no ha comenzado.');
  await driver.executeScript(
    `window.__BRIVEL_DISPATCH__('day-changed', JSON.stringify({ date: '${today}' }));`,
  );
  await driver.wait(async () => !(await screen()).entries[20].disabled, 5000);
  await driver.executeScript(
    'document.querySelector(\'button[aria-label="Cerrar aviso"]\')?.click();',
  );
});

test('a mark the backend refuses puts the grid back and shows the error', async () => {
  await dismissToasts(driver);
  const before = await screen();
  const release = await lockDatabase(app.dataDir);
  try {
    // The backend waits for the lock before it refuses: the page notes what it shows at once.
    const seen = await driver.executeAsyncScript(`
      const done = arguments[0];
      const cells = document.querySelectorAll('${detail} [role="grid"] button');
      cells[3].click();
      requestAnimationFrame(() => done(cells[3].getAttribute('aria-pressed')));`);
    assert.equal(seen, 'true');
    assert.equal(
      await waitForToast(driver, 'Error de base de datos. Inténtalo de nuevo.', 20000),
      'alert',
    );
  } finally {
    await release();
  }
  await driver.wait(async () => JSON.stringify(await screen()) === JSON.stringify(before), 10000);
  assert.equal((await backendStatuses(leer))[3], 'pending');
  await dismissToasts(driver);
});

test('a weekly challenge shows its periods as a list, latest first, without "Esta semana"', async () => {
  await openByHash(correr);
  await shoot(driver, 'detail-weekly-open-light.png');
  const shown = await screen();
  assert.equal(shown.name, 'Correr');
  assert.equal(shown.list, true);
  assert.equal(shown.grid, null);
  assert.deepEqual(Object.keys(shown.figures), ['Racha actual', 'Racha máxima', 'Cumplimiento']);
  const count = shown.entries.length;
  assert.ok(count >= 6 && count <= 7, `weeks listed: ${count}`);
  assert.match(shown.entries[0].text, new RegExp(`^#${count} .+ – .+ Pendiente$`));
  assert.match(shown.entries.at(-2).text, /^#2 .+ Cumplido$/);
  assert.equal(shown.entries.at(-2).pressed, 'true');
  assert.match(shown.entries.at(-3).text, /^#3 .+ No cumplido$/);
  assert.equal(shown.entries.at(-3).pressed, 'mixed');
  assert.deepEqual(
    shown.entries.flatMap((e, i) => (e.tabindex === 0 ? [i] : [])),
    [0],
  );
  // The list cycles like the grid.
  await dismissToasts(driver);
  const oldest = (
    await driver.findElements(By.css(`${detail} ul[aria-label="Historial de periodos"] button`))
  ).at(-1);
  // The list scrolls inside the screen, which the driver does not do by itself.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", oldest);
  await oldest.click();
  await driver.wait(async () => (await backendStatuses(correr))[0] === 'done', 10000);
  assert.equal((await screen()).entries.at(-1).pressed, 'true');
  await auditBothThemes('weekly');
  await dismissToasts(driver);
});

test('an archived challenge is read-only until it is restored', async () => {
  await openByHash(nadar);
  const shown = await screen();
  assert.equal(shown.badge, 'Archivado');
  assert.deepEqual(shown.actions, ['Volver', 'Editar', 'Restaurar', 'Eliminar']);
  assert.ok(shown.entries.length === 4 && shown.entries.every((e) => e.disabled));
  await (await cell(0)).click();
  await driver.sleep(300);
  assert.deepEqual(await backendStatuses(nadar), ['pending', 'done', 'pending', 'pending']);
  assert.equal((await screen()).entries[0].pressed, 'false');
  await auditBothThemes('archived');

  await driver
    .findElement(
      By.xpath(`//section[@aria-label='Detalle del reto']//button[normalize-space(.)='Restaurar']`),
    )
    .click();
  await waitForToast(driver, 'Reto restaurado.');
  await driver.wait(async () => (await screen()).badge === null, 5000);
  assert.ok((await screen()).entries.every((e) => !e.disabled));
  assert.equal((await focused(driver)).text, 'Archivar');
  await (await cell(0)).click();
  await driver.wait(async () => (await backendStatuses(nadar))[0] === 'done', 10000);
  await dismissToasts(driver);
});

test('editing from the detail saves, keeps the focus and reloads the history', async () => {
  await openByHash(leer);
  // A mark made elsewhere: the screen learns of it only when it loads its history again.
  await call('set_period_status', {
    input: { challengeId: leer, periodIndex: 0, status: 'done' },
  });
  assert.equal((await screen()).entries[0].pressed, 'false');
  const edit = await driver.findElement(
    By.xpath(`//section[@aria-label='Detalle del reto']//button[normalize-space(.)='Editar']`),
  );
  await edit.click();
  const dialog = await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  assert.equal(await dialog.findElement(By.css('h2')).getText(), 'Editar reto');
  await auditDialogBothThemes('edit-dialog');
  const name = await dialog.findElement(By.css('input[placeholder="Ej. Leer 20 minutos"]'));
  await name.clear();
  await name.sendKeys('Leer 30 minutos');
  await dialog.findElement(By.xpath(".//button[normalize-space(.)='Guardar cambios']")).click();
  await waitForToast(driver, 'Reto actualizado.');
  await driver.wait(
    async () => (await driver.findElements(By.css('dialog[open]'))).length === 0,
    5000,
  );
  await driver.wait(async () => (await screen()).entries[0].pressed === 'true', 10000);
  assert.equal((await screen()).name, 'Leer 30 minutos');
  assert.equal((await focused(driver)).text, 'Editar');
  await dismissToasts(driver);
});

test('deleting from the detail asks first, then lands on the list', async () => {
  const remove = () =>
    driver.findElement(
      By.xpath(`//section[@aria-label='Detalle del reto']//button[normalize-space(.)='Eliminar']`),
    );
  await remove().then((b) => b.click());
  let dialog = await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  assert.equal(await dialog.findElement(By.css('h2')).getText(), 'Eliminar reto');
  assert.match(await dialog.getText(), /Se eliminará «Leer 30 minutos» y todas sus marcas/);
  await auditDialogBothThemes('delete-dialog');
  // Escape cancels and gives the focus back to the button.
  await pressKeys(driver, Key.ESCAPE);
  await driver.wait(
    async () => (await driver.findElements(By.css('dialog[open]'))).length === 0,
    5000,
  );
  assert.equal((await focused(driver)).text, 'Eliminar');

  await remove().then((b) => b.click());
  dialog = await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  await dialog.findElement(By.xpath(".//button[normalize-space(.)='Eliminar']")).click();
  await waitForToast(driver, 'Reto eliminado.');
  await driver.wait(until.titleIs('Retos · Brivel'), 10000);
  assert.equal(await hash(), '#/challenges');
  assert.equal(
    (await driver.findElements(By.css(`article[data-challenge-id="${leer}"]`))).length,
    0,
  );
  assert.equal((await invoke(driver, 'get_challenge', { id: leer })).error.code, 'not_found');
  await dismissToasts(driver);
});

test('"Volver" returns to the list with the focus on the card it came from', async () => {
  const card = await driver.wait(
    until.elementLocated(By.css(`article[data-challenge-id="${correr}"]`)),
    10000,
  );
  await card.findElement(By.xpath(".//button[normalize-space(.)='Ver detalle']")).click();
  await driver.wait(async () => (await screen())?.entries.length > 0, 10000);
  await driver
    .findElement(
      By.xpath("//section[@aria-label='Detalle del reto']//button[normalize-space(.)='Volver']"),
    )
    .click();
  await driver.wait(until.titleIs('Retos · Brivel'), 10000);
  const holder = await driver.executeScript(`
    const el = document.activeElement;
    return el.closest('article')?.getAttribute('data-challenge-id') ?? el.outerHTML.slice(0, 200);`);
  assert.equal(holder, correr);
  assert.equal((await focused(driver)).text, 'Ver detalle');
});

test('the hash opens a detail at start-up, and an unknown id shows the failure', async () => {
  await driver.executeScript(
    `window.location.hash = '#/challenges/${correr}'; window.location.reload();`,
  );
  await driver.wait(until.titleIs('Detalle del reto · Brivel'), 20000);
  await driver.wait(async () => (await screen())?.name === 'Correr', 10000);

  await driver.executeScript("window.location.hash = '#/challenges/no-such-challenge';");
  const heading = await driver.wait(
    until.elementLocated(By.xpath("//h2[normalize-space(.)='No se pudo cargar el reto']")),
    10000,
  );
  const empty = await heading.findElement(By.xpath('..'));
  assert.match(await empty.getText(), /Error al cargar el reto\./);
  await auditBothThemes('failure');
  await empty.findElement(By.xpath(".//button[normalize-space(.)='Volver a retos']")).click();
  await driver.wait(until.titleIs('Retos · Brivel'), 10000);
  assert.equal(await hash(), '#/challenges');
});
