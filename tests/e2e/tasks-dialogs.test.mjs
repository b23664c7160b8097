// The tasks view's ways of changing tasks in the real window: quick add, the task dialog with
// its title check, its focus trap and Escape, editing and deleting, each followed into the
// backend, with the focus after each dialog; axe-core with each dialog open in both themes.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key } from 'selenium-webdriver';

import { appForFile } from './support/app.mjs';
import { tasksPage } from './support/tasks.mjs';

const app = await appForFile();
const { driver } = app;
const {
  shoot,
  backendTasks,
  byTitle,
  openTasks,
  button,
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
  quickInput,
  quickSelect,
  quickDate,
  setDate,
  dialog,
  dialogTitle,
  dialogField,
  noDialog,
  focusInsideDialog,
} = tasksPage(app);

await seed('Pagar la luz', { dueDate: dayFromToday(-1), notes: 'Recibo de noviembre' });
await seed('Enviar el informe', { dueDate: dayFromToday(2), priority: 'low' });
await seed('Comprar regalo', { dueDate: dayFromToday(7) });
await openTasks();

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
  // The list scrolled down a little with the last task; the header button is back in view first.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", opener);
  await opener.click();
  await waitFor(async () => !(await noDialog()), 'no dialog');
  await (await dialogField('input[type="text"]')).sendKeys('Algo a medias');
  // Something was typed: Escape asks first, and discarding closes the form.
  await pressKeys(Key.ESCAPE);
  await (await button('Descartar', '//dialog[@open]')).click();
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

test('the view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
