// The tasks view in the real window: the empty state, the urgency groups with their badges,
// completing and reopening, the filters, and a long group drawn windowed yet reached row by row
// by keyboard; axe-core on the view in both themes. Screenshots are saved for a person to look
// at. The dialogs and the refused changes have files of their own.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { By, Key } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { tasksPage } from './support/tasks.mjs';

const app = await appForFile();
const { driver } = app;
const {
  shoot,
  call,
  byTitle,
  openTasks,
  openToday,
  button,
  rowOf,
  rowControl,
  waitFor,
  waitForToast,
  closeToasts,
  screen,
  activeDescription,
  pressKeys,
  setTheme,
  audit,
  dayFromToday,
  seed,
} = tasksPage(app);

test('with no task at all the view invites to create the first one', async () => {
  await openTasks();
  const shown = await screen();
  assert.equal(shown.empty, 'Tu lista de tareas está vacía');
  assert.equal(shown.count, '0');
  assert.deepEqual(shown.tabs, [
    ['Pendientes', '0', 'true'],
    ['Completadas', '0', 'false'],
    ['Todas', '0', 'false'],
  ]);
  await button('Crear mi primera tarea');
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-empty-${theme}.png`);
    await audit(`empty, ${theme}`);
  }
  await setTheme('light');
});

/** The local date `days` from today, "YYYY-MM-DD". */

test('the groups show each urgency with its label, count, badges and order', async () => {
  await openToday();
  await seed('Renovar el pasaporte', {
    dueDate: dayFromToday(-3),
    priority: 'high',
  });
  await seed('Pagar la luz', {
    dueDate: dayFromToday(-1),
    notes: 'Recibo de noviembre',
  });
  await seed('Llamar al dentista', {
    dueDate: dayFromToday(0),
    priority: 'high',
  });
  await seed('Enviar el informe', {
    dueDate: dayFromToday(2),
    priority: 'low',
  });
  await seed('Comprar regalo', { dueDate: dayFromToday(7) });
  await seed('Ordenar el trastero', {
    priority: 'low',
    notes: 'Cajas del fondo\nY la bici',
  });
  const done = await seed('Devolver el libro', { dueDate: dayFromToday(-1) });
  await call('set_task_completed', { id: done, completed: true });
  await openTasks();
  await waitFor(async () => (await screen()).groups.length === 4, 'the groups did not show');
  const shown = await screen();
  assert.equal(shown.count, '6');
  assert.deepEqual(shown.tabs, [
    ['Pendientes', '6', 'true'],
    ['Completadas', '1', 'false'],
    ['Todas', '7', 'false'],
  ]);
  assert.deepEqual(
    shown.groups.map((g) => [g.label, g.size, g.open, g.rows]),
    [
      ['Vencidas', '2', true, ['Renovar el pasaporte', 'Pagar la luz']],
      ['Hoy', '1', true, ['Llamar al dentista']],
      ['Próximas', '2', true, ['Enviar el informe', 'Comprar regalo']],
      ['Sin fecha', '1', true, ['Ordenar el trastero']],
    ],
  );
  const badges = async (title) =>
    driver.executeScript(
      `return [...arguments[0].querySelectorAll('.badge')].map((b) => b.textContent + ':' + b.classList[1]);`,
      await rowOf(title),
    );
  assert.deepEqual(await badges('Renovar el pasaporte'), ['Alta:danger', 'hace 3 días:danger']);
  assert.deepEqual(await badges('Pagar la luz'), ['Media:default', 'ayer:danger']);
  assert.deepEqual(await badges('Llamar al dentista'), ['Alta:danger', 'vence hoy:default']);
  assert.deepEqual(await badges('Comprar regalo'), ['Media:default', 'en 7 días:default']);
  assert.deepEqual(await badges('Ordenar el trastero'), ['Baja:info']);
  const tick = await rowControl('Pagar la luz', 'tick');
  assert.equal(await tick.getAttribute('aria-label'), 'Marcar «Pagar la luz» como completada');
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-list-${theme}.png`);
    await audit(`list, ${theme}`);
  }
  await setTheme('light');
});

test('ticking completes the task at once; the next row takes the focus', async () => {
  const tick = await rowControl('Llamar al dentista', 'tick');
  await driver.executeScript('arguments[0].focus();', tick);
  await pressKeys(Key.SPACE);
  await waitForToast('Tarea completada.');
  const shown = await screen();
  assert.equal(
    shown.groups.some((g) => g.label === 'Hoy'),
    false,
  );
  assert.equal(shown.groups.flatMap((g) => g.rows).includes('Llamar al dentista'), false);
  assert.notEqual((await byTitle('Llamar al dentista')).completedAt, null);
  assert.equal(await activeDescription(), 'Enviar el informe / tick');
  await closeToasts();
});

test('the filters show their tasks; completed ones are folded at first and reopen', async () => {
  await (await button('Todas 7')).click();
  let shown = await screen();
  assert.equal(shown.count, '7');
  const completed = shown.groups.at(-1);
  assert.deepEqual(
    [completed.label, completed.size, completed.open, completed.rows],
    ['Completadas', '2', false, []],
  );

  await (await button('Completadas 2')).click();
  shown = await screen();
  assert.equal(shown.count, '2');
  assert.deepEqual(
    shown.groups.map((g) => g.label),
    ['Completadas'],
  );
  const header = await driver.findElement(
    By.css('section[data-group="completed"] button[aria-expanded]'),
  );
  // The only group of the filter is shown open.
  shown = await screen();
  assert.deepEqual(shown.groups[0].rows.sort(), ['Devolver el libro', 'Llamar al dentista']);
  assert.equal(await header.getAttribute('aria-expanded'), 'true');
  const tick = await rowControl('Llamar al dentista', 'tick');
  assert.equal(await tick.getAttribute('aria-label'), 'Marcar «Llamar al dentista» como pendiente');
  assert.equal(await tick.isSelected(), true);
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-completed-${theme}.png`);
    await audit(`completed tasks, ${theme}`);
  }
  await setTheme('light');

  await tick.click();
  await waitForToast('Tarea reabierta.');
  assert.equal((await byTitle('Llamar al dentista')).completedAt, null);
  // Clicked with the pointer, the row stays for a double click's time, then leaves.
  await waitFor(
    async () => (await screen()).groups[0].rows.join() === 'Devolver el libro',
    'the reopened row left',
  );
  shown = await screen();
  assert.deepEqual(shown.groups[0].rows, ['Devolver el libro']);
  assert.equal(shown.count, '1');

  await (await button('Pendientes 6')).click();
  shown = await screen();
  assert.equal(shown.count, '6');
  assert.equal(shown.groups.find((g) => g.label === 'Hoy')?.rows[0], 'Llamar al dentista');
  await closeToasts();
});

test('the search narrows every group by title and notes as one types; Escape clears it', async () => {
  await openTasks();
  const all = (await screen()).groups.map((g) => [g.label, g.rows]);
  assert.equal(all.flatMap(([, rows]) => rows).length, 6);
  const found = () =>
    driver.executeScript(
      `return document.querySelector('main [role="search"] [role="status"]')?.textContent.trim() ?? null;`,
    );
  const inSearch = () =>
    driver.executeScript(
      `const el = document.activeElement;
       return el.type === 'search' && el.labels[0]?.textContent.trim() === 'Buscar tareas';`,
    );
  // By keyboard from the filter tabs to the field.
  await driver.executeScript('arguments[0].focus();', await button('Pendientes 6'));
  for (let i = 0; i < 4 && !(await inSearch()); i += 1) await pressKeys(Key.TAB);
  assert.equal(await inSearch(), true);
  await driver.actions().sendKeys('AR EL').perform();
  await waitFor(async () => (await found()) === '3 de 6', 'three of six found');
  assert.deepEqual(
    (await screen()).groups.map((g) => [g.label, g.size, g.rows]),
    [
      ['Vencidas', '1', ['Renovar el pasaporte']],
      ['Próximas', '1', ['Enviar el informe']],
      ['Sin fecha', '1', ['Ordenar el trastero']],
    ],
  );
  // The notes count too, accents and case aside.
  await driver.actions().sendKeys(' T').perform();
  await waitFor(async () => (await found()) === '1 de 6', 'one of six found');
  assert.deepEqual(
    (await screen()).groups.map((g) => [g.label, g.rows]),
    [['Sin fecha', ['Ordenar el trastero']]],
  );
  await pressKeys(...Array.from('AR EL T', () => Key.BACK_SPACE));
  await driver.actions().sendKeys('BICI').perform();
  await waitFor(async () => (await found()) === '1 de 6', 'found by its notes');
  assert.deepEqual(
    (await screen()).groups.map((g) => [g.label, g.rows]),
    [['Sin fecha', ['Ordenar el trastero']]],
  );
  await shoot('tasks-search-light.png');
  await driver.actions().sendKeys('zzz').perform();
  await waitFor(async () => (await found()) === '0 de 6', 'nothing found');
  assert.equal((await screen()).empty, 'Ninguna tarea coincide con la búsqueda');

  await pressKeys(Key.ESCAPE);
  await waitFor(async () => (await found()) === null, 'the count went');
  assert.equal(await driver.executeScript('return document.activeElement.value;'), '');
  assert.deepEqual(
    (await screen()).groups.map((g) => [g.label, g.rows]),
    all,
  );
  // Nothing else answered that Escape, and the field keeps the focus.
  assert.equal(await inSearch(), true);
  assert.equal((await driver.findElements(By.css('dialog[open]'))).length, 0);
});

test('a long group draws only what is in view, and the keyboard reaches every row', async () => {
  // 199 tasks straight into the database through the command line, the last one through the
  // window, whose "data-changed" makes the view load them all.
  const lines = Array.from({ length: 199 }, (_, i) => {
    const n = String(i).padStart(3, '0');
    return JSON.stringify({
      cmd: 'create_task',
      args: {
        input: { id: `bulk-${n}`, title: `Pendiente ${n}`, priority: 'low' },
      },
    });
  });
  const batch = spawnSync(
    process.env.BRIVEL_BINARY,
    ['--data-dir', app.dataDir, 'call', '--batch'],
    {
      input: `${lines.join('\n')}\n`,
      encoding: 'utf8',
    },
  );
  assert.equal(batch.status, 0, batch.stderr);
  await call('create_task', {
    input: { id: 'bulk-199', title: 'Pendiente 199', priority: 'low' },
  });
  const size = await driver.wait(async () => {
    const group = (await screen()).groups.find((g) => g.label === 'Sin fecha');
    return group && Number(group.size) >= 200 ? Number(group.size) : null;
  }, 10000);
  const list = await driver.findElement(By.css('section[data-group="unscheduled"] ul'));
  const drawn = await list.findElements(By.css('li[data-key]'));
  assert.ok(drawn.length < size / 2, `${drawn.length} of ${size} rows drawn`);
  assert.equal(await drawn[0].getAttribute('aria-setsize'), String(size));

  const first = await drawn[0].findElement(By.css('input[type="checkbox"]'));
  await driver.executeScript('arguments[0].focus();', first);
  const position = () =>
    driver.executeScript(`
      const row = document.activeElement.closest('li[data-key]');
      const box = row.getBoundingClientRect();
      const view = document.querySelector('main').getBoundingClientRect();
      return [Number(row.getAttribute('aria-posinset')), document.activeElement.type,
        box.top >= view.top - 1 && box.bottom <= view.bottom + 1];`);
  await pressKeys(Key.END);
  await waitFor(async () => (await position())[0] === size, 'End did not reach the last row');
  assert.deepEqual(await position(), [size, 'checkbox', true]);
  // Same priority: by id, so the bulk tasks come before the one seeded first.
  assert.equal(await activeDescription(), 'Ordenar el trastero / tick');
  await pressKeys(Key.ARROW_UP);
  assert.equal(await activeDescription(), 'Pendiente 199 / tick');
  // Tab goes on through the row's buttons to the next row.
  await pressKeys(Key.TAB);
  assert.equal(await activeDescription(), 'Pendiente 199 / edit');
  await pressKeys(Key.TAB, Key.TAB);
  assert.equal(await activeDescription(), 'Ordenar el trastero / tick');
  await pressKeys(Key.HOME);
  await waitFor(async () => (await position())[0] === 1, 'Home did not reach the first row');
  assert.deepEqual(await position(), [1, 'checkbox', true]);
  await shoot('tasks-many-light.png');

  // Folding a group from its header by keyboard.
  const header = await driver.findElement(
    By.css('section[data-group="unscheduled"] button[aria-expanded]'),
  );
  await driver.executeScript('arguments[0].focus();', header);
  await pressKeys(Key.ENTER);
  assert.equal(await header.getAttribute('aria-expanded'), 'false');
  assert.equal(await list.isDisplayed().catch(() => false), false);
  await pressKeys(Key.SPACE);
  assert.equal(await header.getAttribute('aria-expanded'), 'true');
});

test('the view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
