// The tasks view in the real window: quick add, the task dialog with its title check, edit,
// complete, reopen, filter and delete, each followed into the backend; the focus after every
// dialog and change; a refused change leaving the screen as it was; the windowed list reached
// by keyboard; axe-core on the view and its dialogs in both themes. Screenshots of each state
// are saved for a person to look at.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { invoke, startApp, takeScreenshot, waitForPage } from './support/app.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';
const webRequire = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../web/'));
const axeSource = readFileSync(webRequire.resolve('axe-core/axe.min.js'), 'utf8');

let app;
let driver;

before(async () => {
  app = await startApp();
  driver = app.driver;
  await waitForPage(app);
  await driver.wait(until.titleIs('Hoy · Brivel'), 20000);
});

after(async () => {
  await app?.stop();
});

// --- helpers ------------------------------------------------------------------------------

async function shoot(name) {
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, name), Buffer.from(await takeScreenshot(driver), 'base64'));
}

async function call(name, args = {}) {
  const result = await invoke(driver, name, args);
  assert.equal(result.ok, true, JSON.stringify(result.error));
  return result.value;
}

const backendTasks = () => call('list_tasks', { filter: 'all' });
const byTitle = async (title) => (await backendTasks()).find((task) => task.title === title);

async function openTasks() {
  await driver.executeScript("window.location.hash = '#/tasks';");
  await driver.wait(until.titleIs('Tareas · Brivel'), 5000);
}

async function openToday() {
  await driver.executeScript("window.location.hash = '#/today';");
  await driver.wait(until.titleIs('Hoy · Brivel'), 5000);
}

const xpathText = (text) => `normalize-space(.)=${JSON.stringify(text).replaceAll('"', "'")}`;
const button = (text, scope = '//main') =>
  driver.findElement(By.xpath(`${scope}//button[${xpathText(text)}]`));
const rowOf = (title) =>
  driver.findElement(By.xpath(`//main//li[@data-key][.//*[${xpathText(title)}]]`));
const rowControl = async (title, part) =>
  (await rowOf(title)).findElement(
    By.css(
      `[data-part="${part}"] input, [data-part="${part}"] button, button[data-part="${part}"]`,
    ),
  );

async function waitFor(check, message, timeout = 8000) {
  await driver.wait(async () => Boolean(await check()), timeout, message);
}

async function toastTexts() {
  return driver.executeScript(
    `return [...document.querySelectorAll('section[aria-label="Notificaciones"] [data-toast-id]')]
       .map((toast) => toast.textContent.trim());`,
  );
}

async function waitForToast(text) {
  await waitFor(
    async () => (await toastTexts()).some((shown) => shown.includes(text)),
    `no toast "${text}"`,
  );
}

async function closeToasts() {
  await driver.executeScript(`
    document.querySelectorAll('button[aria-label="Cerrar notificación"]').forEach((b) => b.click());`);
}

/** What the view shows: the header count, the tab counts and the groups with their rows. */
async function screen() {
  return driver.executeScript(`
    const main = document.querySelector('main');
    const count = main.querySelector('.count')?.firstChild?.textContent ?? null;
    const tabs = [...main.querySelectorAll('[role="group"][aria-label="Filtrar tareas"] button')].map(
      (b) => [b.firstChild.textContent.trim(), b.querySelector('.count').textContent, b.getAttribute('aria-pressed')]);
    const groups = [...main.querySelectorAll('section[data-group]')].map((section) => {
      const toggle = section.querySelector('button[aria-expanded]');
      return {
        label: toggle.querySelector('.label').textContent,
        size: toggle.querySelector('.badge').textContent,
        open: toggle.getAttribute('aria-expanded') === 'true',
        rows: [...section.querySelectorAll('li[data-key]')].map((li) => li.querySelector('.title').textContent),
      };
    });
    return { count, tabs, groups, empty: main.querySelector('.empty h2')?.textContent ?? null };`);
}

async function activeDescription() {
  return driver.executeScript(`
    const el = document.activeElement;
    if (!el || el === document.body) return 'body';
    const row = el.closest('li[data-key]');
    const title = row?.querySelector('.title')?.textContent;
    const name = el.getAttribute('aria-label') ?? el.textContent.trim();
    return title ? title + ' / ' + (el.closest('[data-part]')?.dataset.part ?? name) : name;`);
}

async function pressKeys(...keys) {
  let actions = driver.actions();
  for (const key of keys) actions = actions.sendKeys(key);
  await actions.perform();
}

// Through the top bar's theme button, pressed from the script: while a dialog is open the rest
// of the window cannot be clicked.
async function setTheme(theme) {
  for (let i = 0; i < 3; i += 1) {
    const current = await driver.executeScript(
      'return document.documentElement.getAttribute("data-theme");',
    );
    if (current === theme) return;
    await driver.executeScript(
      'document.querySelector(\'button[aria-label="Cambiar tema"]\').click();',
    );
  }
  throw new Error(`theme ${theme} not reached`);
}

async function audit(label) {
  const hasAxe = await driver.executeScript('return typeof window.axe === "object";');
  if (!hasAxe) await driver.executeScript(`${axeSource}\nreturn true;`);
  // Let transitions end so that colours are measured at rest.
  await driver.sleep(300);
  const result = await driver.executeAsyncScript(`
    const done = arguments[0];
    window.axe.run(document, { resultTypes: ['violations'] }).then(
      (r) => done({ ok: true, contrast: r.passes.concat(r.violations).some((x) => x.id === 'color-contrast'),
        violations: r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
          nodes: v.nodes.slice(0, 5).map((n) => ({ target: n.target.join(' '), summary: n.failureSummary })) })) }),
      (e) => done({ ok: false, error: String(e) }));`);
  assert.equal(result.ok, true, result.error);
  assert.equal(result.contrast, true, `${label}: axe did not check colour contrast`);
  const grave = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(grave, [], `${label}: ${JSON.stringify(grave, null, 2)}`);
  if (result.violations.length > 0)
    console.log(`axe, ${label}, minor:`, JSON.stringify(result.violations));
}

// --- the view -----------------------------------------------------------------------------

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
function dayFromToday(days) {
  const date = new Date();
  date.setHours(12, 0, 0, 0);
  date.setDate(date.getDate() + days);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

let serial = 0;
async function seed(title, fields = {}) {
  serial += 1;
  const id = `e2e-${String(serial).padStart(4, '0')}`;
  await call('create_task', {
    input: {
      id,
      title,
      notes: null,
      dueDate: null,
      priority: 'medium',
      ...fields,
    },
  });
  return id;
}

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

// --- quick add ----------------------------------------------------------------------------

const quickInput = () =>
  driver.findElement(By.css('section[aria-label="Añadir tarea rápida"] input[type="text"]'));
const quickSelect = () =>
  driver.findElement(By.css('section[aria-label="Añadir tarea rápida"] select'));
const quickDate = () =>
  driver.findElement(By.css('section[aria-label="Añadir tarea rápida"] input[type="date"]'));

/** A date input takes its value the way the picker gives it: the value and an input event. */
async function setDate(input, value) {
  await driver.executeScript(
    `arguments[0].value = arguments[1];
     arguments[0].dispatchEvent(new Event('input', { bubbles: true }));
     arguments[0].dispatchEvent(new Event('change', { bubbles: true }));`,
    input,
    value,
  );
}

test('quick add trims the title, creates on Enter and starts again empty', async () => {
  const before = (await backendTasks()).length;
  const input = await quickInput();
  await input.click();
  await input.sendKeys('   ');
  const add = await button('Añadir');
  assert.equal(await add.isEnabled(), false);
  await input.sendKeys(Key.ENTER);
  await driver.sleep(300);
  assert.equal((await backendTasks()).length, before, 'blanks created a task');

  await input.sendKeys('Comprar pan  ', Key.ENTER);
  await waitForToast('Tarea creada.');
  const created = await byTitle('Comprar pan');
  assert.deepEqual(
    [created.notes, created.dueDate, created.priority, created.completedAt],
    [null, null, 'medium', null],
  );
  await waitFor(async () => (await input.getAttribute('value')) === '', 'the text stayed');
  await waitFor(
    async () => (await screen()).groups.some((g) => g.rows.includes('Comprar pan')),
    'the new task is not on screen',
  );
  // The focus stays in the field for the next one.
  assert.equal(
    await driver.executeScript('return document.activeElement === arguments[0];', input),
    true,
  );

  // Shift+Enter does not add; a priority and a date go with the title, then reset.
  await input.sendKeys('Revisar el coche');
  await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform();
  await driver.sleep(300);
  assert.equal(await byTitle('Revisar el coche'), undefined);
  await (await quickSelect()).findElement(By.xpath("./option[normalize-space(.)='Alta']")).click();
  await setDate(await quickDate(), dayFromToday(1));
  await (await button('Añadir')).click();
  await waitFor(() => byTitle('Revisar el coche'), 'not created');
  const dated = await byTitle('Revisar el coche');
  assert.deepEqual([dated.priority, dated.dueDate], ['high', dayFromToday(1)]);
  await waitFor(
    async () => (await (await quickSelect()).getAttribute('value')) === 'medium',
    'priority kept',
  );
  assert.equal(await (await quickDate()).getAttribute('value'), '');
  await closeToasts();
});

// --- the task dialog ----------------------------------------------------------------------

const dialog = () => driver.findElement(By.css('dialog[open]'));
const dialogTitle = async () => (await (await dialog()).findElement(By.css('h2'))).getText();
const dialogField = async (css) => (await dialog()).findElement(By.css(css));
const noDialog = () =>
  driver.executeScript("return document.querySelector('dialog[open]') === null;");

async function focusInsideDialog() {
  return driver.executeScript(
    `const d = document.querySelector('dialog[open]'); return d !== null && d.contains(document.activeElement);`,
  );
}

test('"n" opens the new task dialog; an empty title is refused there and nothing is sent', async () => {
  const before = (await backendTasks()).length;
  await driver.executeScript('document.activeElement?.blur?.();');
  await pressKeys('n');
  await waitFor(async () => !(await noDialog()), 'no dialog');
  assert.equal(await dialogTitle(), 'Nueva tarea');
  // The title field has the focus, empty, with medium priority and no date.
  const title = await dialogField('input[type="text"]');
  await waitFor(
    () => driver.executeScript('return document.activeElement === arguments[0];', title),
    'the title field has no focus',
  );
  assert.equal(await title.getAttribute('placeholder'), 'Ej. Llamar al dentista');
  assert.equal(await (await dialogField('select')).getAttribute('value'), 'medium');
  assert.equal(await (await dialogField('input[type="date"]')).getAttribute('value'), '');

  // Submitting with nothing in the title: the message under it, the field marked, nothing sent.
  await title.sendKeys('   ');
  await (await button('Crear tarea', '//dialog')).click();
  const alert = await dialogField('[role="alert"]');
  assert.equal(await alert.getText(), 'El título es obligatorio.');
  assert.equal(await title.getAttribute('aria-invalid'), 'true');
  assert.equal((await backendTasks()).length, before);
  assert.equal(await noDialog(), false);
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-dialog-error-${theme}.png`);
    await audit(`new task dialog with an error, ${theme}`);
  }
  await setTheme('light');

  // The focus stays inside the dialog however far the user tabs.
  for (let i = 0; i < 9; i += 1) {
    await pressKeys(Key.TAB);
    assert.equal(await focusInsideDialog(), true, `Tab ${i + 1} left the dialog`);
  }

  await title.clear();
  await title.sendKeys('Preparar la reunión');
  await (
    await dialogField('select')
  )
    .findElement(By.xpath("./option[normalize-space(.)='Baja']"))
    .click();
  await setDate(await dialogField('input[type="date"]'), dayFromToday(1));
  await (await dialogField('textarea')).sendKeys('  Con la agenda  ');
  await shoot('tasks-dialog-light.png');
  await title.sendKeys(Key.ENTER);
  await waitFor(noDialog, 'the dialog stayed open');
  await waitForToast('Tarea creada.');
  const created = await byTitle('Preparar la reunión');
  assert.deepEqual(
    [created.notes, created.dueDate, created.priority],
    ['Con la agenda', dayFromToday(1), 'low'],
  );
  await closeToasts();
});

test('Escape closes the dialog and gives the focus back to its opener', async () => {
  const opener = await button('Nueva tarea');
  await opener.click();
  await waitFor(async () => !(await noDialog()), 'no dialog');
  await (await dialogField('input[type="text"]')).sendKeys('Algo a medias');
  await pressKeys(Key.ESCAPE);
  await waitFor(noDialog, 'Escape did not close the dialog');
  assert.equal(
    await driver.executeScript('return document.activeElement === arguments[0];', opener),
    true,
  );
  assert.equal(await byTitle('Algo a medias'), undefined);
});

test('editing sends the changes, moves the task to its new group and focuses its row', async () => {
  const task = await byTitle('Comprar regalo');
  await (await rowControl('Comprar regalo', 'edit')).click();
  await waitFor(async () => !(await noDialog()), 'no dialog');
  assert.equal(await dialogTitle(), 'Editar tarea');
  const title = await dialogField('input[type="text"]');
  assert.equal(await title.getAttribute('value'), 'Comprar regalo');
  assert.equal(
    await (await dialogField('input[type="date"]')).getAttribute('value'),
    dayFromToday(7),
  );
  assert.equal(await (await dialogField('select')).getAttribute('value'), 'medium');
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-dialog-edit-${theme}.png`);
    await audit(`edit dialog, ${theme}`);
  }
  await setTheme('light');
  await title.sendKeys(' de cumpleaños');
  await setDate(await dialogField('input[type="date"]'), '');
  await (await button('Guardar cambios', '//dialog')).click();
  await waitFor(noDialog, 'the dialog stayed open');
  await waitForToast('Tarea actualizada.');
  const edited = await byTitle('Comprar regalo de cumpleaños');
  assert.equal(edited.id, task.id);
  assert.equal(edited.dueDate, null);
  assert.equal(edited.priority, 'medium');
  assert.notEqual(edited.updatedAt, undefined);
  await waitFor(async () => {
    const groups = (await screen()).groups;
    return groups
      .find((g) => g.label === 'Sin fecha')
      ?.rows.includes('Comprar regalo de cumpleaños');
  }, 'the task did not move to "Sin fecha"');
  await waitFor(
    async () => (await activeDescription()) === 'Comprar regalo de cumpleaños / edit',
    'the focus is not on the edited row',
  );
  await closeToasts();
});

// --- complete, reopen, filter ---------------------------------------------------------------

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
  assert.equal(await activeDescription(), 'Revisar el coche / tick');
  await closeToasts();
});

test('the filters show their tasks; completed ones are folded at first and reopen', async () => {
  await (await button('Todas 10')).click();
  let shown = await screen();
  assert.equal(shown.count, '10');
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
  await header.click();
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
  shown = await screen();
  assert.deepEqual(shown.groups[0].rows, ['Devolver el libro']);
  assert.equal(shown.count, '1');

  await (await button('Pendientes 9')).click();
  shown = await screen();
  assert.equal(shown.count, '9');
  assert.equal(shown.groups.find((g) => g.label === 'Hoy')?.rows[0], 'Llamar al dentista');
  await closeToasts();
});

// --- delete -------------------------------------------------------------------------------

test('delete asks first; cancel keeps the task, confirm removes it and focuses the next row', async () => {
  await (await rowControl('Enviar el informe', 'delete')).click();
  await waitFor(async () => !(await noDialog()), 'no confirmation');
  assert.equal(await dialogTitle(), 'Eliminar tarea');
  assert.equal(
    await (await dialogField('p')).getText(),
    'Se eliminará «Enviar el informe». Esta acción no se puede deshacer.',
  );
  for (const theme of ['light', 'dark']) {
    await setTheme(theme);
    await shoot(`tasks-delete-${theme}.png`);
    await audit(`delete confirmation, ${theme}`);
  }
  await setTheme('light');
  await (await button('Cancelar', '//dialog')).click();
  await waitFor(noDialog, 'cancel did not close');
  assert.equal(await activeDescription(), 'Enviar el informe / delete');
  assert.notEqual(await byTitle('Enviar el informe'), undefined);

  // The row after it on screen, in its group or the next, is where the focus goes.
  const rows = (await screen()).groups.flatMap((g) => g.rows);
  const next = rows[rows.indexOf('Enviar el informe') + 1];
  await pressKeys(Key.ENTER);
  await waitFor(async () => !(await noDialog()), 'no confirmation');
  await (await button('Eliminar', '//dialog')).click();
  await waitFor(noDialog, 'the confirmation stayed open');
  await waitForToast('Tarea eliminada.');
  assert.equal(await byTitle('Enviar el informe'), undefined);
  const shown = await screen();
  assert.equal(shown.groups.flatMap((g) => g.rows).includes('Enviar el informe'), false);
  assert.equal(await activeDescription(), `${next} / delete`);
  await closeToasts();
});

// --- refusals -----------------------------------------------------------------------------

/**
 * Holds the database's write lock from another connection until `release` is called: every
 * change the program tries meanwhile waits out its busy timeout and fails ("database is locked").
 */
async function lockDatabase() {
  const holder = spawn(
    'python3',
    [
      '-c',
      `import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('BEGIN IMMEDIATE')
print('locked', flush=True)
sys.stdin.read()`,
      join(app.dataDir, 'brivel.sqlite3'),
    ],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  await new Promise((resolve, reject) => {
    holder.stdout.once('data', resolve);
    holder.once('exit', (code) => reject(new Error(`the lock holder ended (${code})`)));
  });
  return () =>
    new Promise((resolve) => {
      holder.once('exit', resolve);
      holder.stdin.end();
    });
}

const lockedText = 'Error de base de datos. Inténtalo de nuevo. (database is locked)';

test('a refused quick add keeps the text; a refused tick puts the row and the focus back', async () => {
  const release = await lockDatabase();
  try {
    const input = await quickInput();
    await input.click();
    await input.sendKeys('Tarea bloqueada', Key.ENTER);
    await waitForToast(lockedText);
    assert.equal(await input.getAttribute('value'), 'Tarea bloqueada');
    await closeToasts();

    const before = await screen();
    const tick = await rowControl('Renovar el pasaporte', 'tick');
    // The window answers WebDriver only once the refusal is in, so the page itself notes that
    // the row left at once.
    await driver.executeScript(
      `
      window.e2eLeft = false;
      const row = arguments[0].closest('li');
      const watch = new MutationObserver(() => {
        if (!row.isConnected) { window.e2eLeft = true; watch.disconnect(); }
      });
      watch.observe(document.querySelector('main'), { childList: true, subtree: true });
      arguments[0].focus();`,
      tick,
    );
    await pressKeys(Key.SPACE);
    await waitForToast(lockedText);
    assert.equal(await driver.executeScript('return window.e2eLeft;'), true);
    await waitFor(
      async () => JSON.stringify(await screen()) === JSON.stringify(before),
      'the screen did not come back',
    );
    assert.equal(await activeDescription(), 'Renovar el pasaporte / tick');
    assert.equal(await (await rowControl('Renovar el pasaporte', 'tick')).isSelected(), false);
    await closeToasts();
  } finally {
    await release();
  }
  // Nothing of it reached the database, and the kept text goes through now.
  assert.equal(await byTitle('Tarea bloqueada'), undefined);
  assert.equal((await byTitle('Renovar el pasaporte')).completedAt, null);
  const input = await quickInput();
  await input.click();
  await input.sendKeys(Key.ENTER);
  await waitForToast('Tarea creada.');
  assert.notEqual(await byTitle('Tarea bloqueada'), undefined);
  await closeToasts();
});

test('a refused edit or delete keeps its dialog open with the input as typed', async () => {
  const release = await lockDatabase();
  try {
    await (await rowControl('Pagar la luz', 'edit')).click();
    await waitFor(async () => !(await noDialog()), 'no dialog');
    const title = await dialogField('input[type="text"]');
    await title.sendKeys(' de diciembre');
    await (await button('Guardar cambios', '//dialog')).click();
    await waitForToast(lockedText);
    await waitFor(
      async () => (await (await button('Guardar cambios', '//dialog')).isEnabled()) === true,
      'still saving',
    );
    assert.equal(await title.getAttribute('value'), 'Pagar la luz de diciembre');
    // The row shows the stored title again.
    assert.equal((await screen()).groups[0].rows.includes('Pagar la luz'), true);
    await (await button('Cancelar', '//dialog')).click();
    await waitFor(noDialog, 'cancel did not close');
    await closeToasts();

    await (await rowControl('Pagar la luz', 'delete')).click();
    await waitFor(async () => !(await noDialog()), 'no confirmation');
    await (await button('Eliminar', '//dialog')).click();
    await waitForToast(lockedText);
    assert.equal(await noDialog(), false);
    await waitFor(
      async () => (await screen()).groups[0].rows.includes('Pagar la luz'),
      'the row did not come back',
    );
    await (await button('Cancelar', '//dialog')).click();
    await waitFor(noDialog, 'cancel did not close');
    assert.equal(await activeDescription(), 'Pagar la luz / delete');
    await closeToasts();
  } finally {
    await release();
  }
  assert.equal((await byTitle('Pagar la luz')).notes, 'Recibo de noviembre');
});

// --- many rows, by keyboard -----------------------------------------------------------------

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
