// The challenges list in the real window, walked as a person would: the empty list, the creation
// dialog (by the "n" key and by its button, focus kept inside, Escape), a creation refused by a
// client rule and then made, the tick on "Hoy", editing (also refused by the backend), marking
// from the card, archiving, restoring, a refused archive that puts the card back, and deleting
// after the confirmation; axe in both themes with data and with each dialog open.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { appForFile, invoke } from './support/app.mjs';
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

before(async () => {
  await pressKeys(driver, '2');
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
});

const list = () => driver.findElement(By.css('section[aria-label="Retos"]'));
const dialog = () => driver.findElement(By.css('dialog[open]'));
const dialogOpen = async () => (await driver.findElements(By.css('dialog[open]'))).length > 0;
const button = async (scope, label) =>
  (await scope).findElement(By.xpath(`.//button[normalize-space(.)='${label}']`));
const fieldOf = async (label) =>
  (await dialog()).findElement(
    By.xpath(
      `.//label[starts-with(normalize-space(.), '${label}')]/following::*[self::input or self::select or self::textarea][1]`,
    ),
  );

async function stored() {
  const answer = await invoke(driver, 'list_challenges', { filter: 'all' });
  assert.equal(answer.ok, true);
  return answer.value;
}

/** Every card on screen with what it shows. */
function cards() {
  return driver.executeScript(`
    return [...document.querySelectorAll('section[aria-label="Retos"] article')].map((card) => ({
      name: card.querySelector('h2').textContent.trim(),
      badge: card.querySelector('.badge').textContent.trim(),
      meta: [...card.querySelectorAll('.meta li')].map((li) => li.textContent.trim()),
      figures: [...card.querySelectorAll('dd')].map((dd) => dd.textContent.trim()),
      buttons: [...card.querySelectorAll('button')].map((b) => b.textContent.trim()),
      archived: card.closest('#archived-challenges') !== null,
      opacity: getComputedStyle(card).opacity,
    }));`);
}

async function auditBothThemes(name) {
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    await shoot(driver, `challenges-${name}-${theme}.png`);
    const violations = await axeViolations(driver);
    assert.deepEqual(violations, [], `${name}, ${theme}: ${JSON.stringify(violations, null, 2)}`);
  }
  await useTheme(driver, 'light');
}

/** The messages shown under the form's fields. */
const formErrors = async () =>
  Promise.all(
    (await (await dialog()).findElements(By.css('[role="alert"]'))).map((el) => el.getText()),
  );

test('an empty list invites to create the first challenge', async () => {
  const empty = await (
    await list()
  ).findElement(By.xpath(".//h2[normalize-space(.)='Aún no tienes retos']"));
  assert.ok(empty);
  assert.ok(
    await driver.findElement(
      By.xpath(
        "//p[normalize-space(.)='Los retos te ayudan a mantener la constancia. Crea tu primer reto con una periodicidad y duración, y ve cómo crece tu racha.']",
      ),
    ),
  );
  assert.ok(await button(list(), 'Crear mi primer reto'));
  await auditBothThemes('empty');
});

test('"n" and "Crear reto" open the dialog, which keeps the focus and gives it back', async () => {
  await driver.executeScript('document.activeElement?.blur?.();');
  await pressKeys(driver, 'n');
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  assert.equal(await (await dialog()).findElement(By.css('h2')).getText(), 'Nuevo reto');
  assert.equal((await focused(driver)).label, 'Nombre');
  // Typing "n" in the form is just a letter.
  await pressKeys(driver, 'n');
  assert.equal(await (await fieldOf('Nombre')).getAttribute('value'), 'n');
  // Tab and Shift+Tab go round inside the dialog.
  for (let i = 0; i < 25; i += 1) {
    await pressKeys(driver, Key.TAB);
    assert.equal((await focused(driver))?.inDialog, true, `Tab ${i + 1} left the dialog`);
  }
  for (let i = 0; i < 5; i += 1) {
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    assert.equal((await focused(driver))?.inDialog, true, `Shift+Tab ${i + 1} left the dialog`);
  }
  // Something was typed: Escape asks first, and discarding closes the form.
  await pressKeys(driver, Key.ESCAPE);
  await driver
    .findElement(By.xpath('//dialog[@open]//button[normalize-space(.)="Descartar"]'))
    .click();
  await driver.wait(async () => !(await dialogOpen()), 5000);

  const create = await button(list(), 'Crear reto');
  await create.sendKeys(Key.ENTER);
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  // A fresh form: nothing of the first visit is left.
  assert.equal(await (await fieldOf('Nombre')).getAttribute('value'), '');
  await (await button(dialog(), 'Cancelar')).click();
  await driver.wait(async () => !(await dialogOpen()), 5000);
  assert.equal((await focused(driver)).text, 'Crear reto');
});

let today;

test('a creation refused by a client rule sends nothing; corrected, it is created', async () => {
  today = await driver.executeScript(`
    const d = new Date();
    return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'),
      String(d.getDate()).padStart(2, '0')].join('-');`);
  await (await button(list(), 'Crear reto')).click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  await (await fieldOf('Nombre')).sendKeys('Leer 20 minutos');
  await (await fieldOf('Descripción')).sendKeys('Un capítulo antes de dormir');
  const periodicity = await fieldOf('Periodicidad');
  await periodicity.findElement(By.xpath(".//option[normalize-space(.)='Personalizada']")).click();
  const interval = await fieldOf('Intervalo (días)');
  await interval.clear();
  await interval.sendKeys('1');
  assert.equal(await (await fieldOf('Fecha de inicio')).getAttribute('value'), today);
  await (
    await dialog()
  )
    .findElement(By.xpath(".//label[normalize-space(.)='Número de periodos']"))
    .click();
  await (
    await dialog()
  )
    .findElement(By.css('input[aria-label="Número de periodos"]'))
    .sendKeys('30');
  await (
    await fieldOf('Periodo no marcado')
  )
    .findElement(By.xpath(".//option[normalize-space(.)='Marcar como no cumplido']"))
    .click();
  assert.ok(
    await driver.findElement(
      By.xpath("//p[normalize-space(.)='Al cerrar el periodo se registrará como «no cumplido».']"),
    ),
  );
  await (await button(dialog(), 'Crear reto')).click();
  assert.deepEqual(await formErrors(), ['El intervalo mínimo es 2 días.']);
  assert.equal((await focused(driver)).label, 'Intervalo (días)');
  assert.equal(await (await fieldOf('Intervalo (días)')).getAttribute('aria-invalid'), 'true');
  await auditBothThemes('form-refused');
  assert.deepEqual(await stored(), []);

  await interval.clear();
  await interval.sendKeys('2');
  assert.deepEqual(await formErrors(), []);
  // Enter in a text field submits.
  await (await fieldOf('Nombre')).sendKeys(Key.ENTER);
  assert.equal(await waitForToast(driver, 'Reto creado.'), 'status');
  await driver.wait(async () => !(await dialogOpen()), 5000);
  const [challenge] = await stored();
  assert.match(
    challenge.id,
    /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
  );
  assert.deepEqual(
    {
      name: challenge.name,
      description: challenge.description,
      periodicity: challenge.periodicity,
      intervalDays: challenge.intervalDays,
      startDate: challenge.startDate,
      endDate: challenge.endDate,
      totalPeriods: challenge.totalPeriods,
      weeklyTarget: challenge.weeklyTarget,
      missedPolicy: challenge.missedPolicy,
    },
    {
      name: 'Leer 20 minutos',
      description: 'Un capítulo antes de dormir',
      periodicity: 'custom',
      intervalDays: 2,
      startDate: today,
      endDate: null,
      totalPeriods: 30,
      weeklyTarget: null,
      missedPolicy: 'mark_missed',
    },
  );
  // Every 2 days: the streak counts periods.
  await driver.wait(async () => (await cards())[0]?.figures.join(' ') === '0% 0 periodos', 5000);
  const [card] = await cards();
  assert.equal(card.name, 'Leer 20 minutos');
  assert.equal(card.badge, 'Pendiente');
  assert.equal(card.meta[0], 'Cada 2 días');
  assert.match(card.meta[1], /^\d{1,2} \S+ \d{4} – \d{1,2} \S+ \d{4}$/);
  assert.equal(card.meta[2], '30 periodos');
  assert.deepEqual(card.buttons, [
    'Marcar hoy',
    'Ver detalle',
    'Editar',
    'Pausar…',
    'Ampliar reto…',
    'Archivar',
    'Eliminar',
  ]);
});

test('ticked on "Hoy", the challenge changes the counts, the badge, the streak', async () => {
  await dismissToasts(driver);
  await pressKeys(driver, '1');
  await driver.wait(until.titleIs('Hoy · Brivel'), 5000);
  const summary = () =>
    driver.executeScript(`
      const cards = document.querySelectorAll('section[aria-label="Hoy"] .summary > *');
      const row = document.querySelector('section[aria-label="Hoy"] [data-challenge-id]');
      return row && [
        cards[0].querySelector('.figure').textContent.trim(),
        cards[0].querySelector('.badge').textContent.trim(),
        cards[1].querySelector('.figure').textContent.trim(),
        row.querySelector('.badge').textContent.trim(),
        row.querySelector('.streak').textContent.trim(),
      ];`);
  await driver.wait(async () => (await summary()) !== null, 10000);
  assert.deepEqual(await summary(), [
    '0 / 1',
    'En curso',
    'Sin racha',
    'Pendiente',
    'Racha: Sin racha',
  ]);
  const box = () =>
    driver.findElement(By.css('input[type="checkbox"][aria-label*="«Leer 20 minutos»"]'));
  await (await box()).click();
  assert.equal(await waitForToast(driver, 'Reto completado.'), 'status');
  // The global streak counts days, the challenge's its periods of two days.
  await driver.wait(async () => (await summary())[4] === 'Racha: 1 periodo', 10000);
  assert.deepEqual(await summary(), ['1 / 1', 'Al día', '1 día', 'Cumplido', 'Racha: 1 periodo']);
  await (await box()).click();
  await waitForToast(driver, 'Reto desmarcado.');
  await driver.wait(async () => (await summary())[4] === 'Racha: Sin racha', 10000);
  assert.deepEqual(await summary(), [
    '0 / 1',
    'En curso',
    'Sin racha',
    'Pendiente',
    'Racha: Sin racha',
  ]);
  // The number keys do nothing while the focus is in a field, the tick box included.
  await driver.executeScript('document.activeElement?.blur?.();');
  await pressKeys(driver, '2');
  await driver.wait(until.titleIs('Retos · Brivel'), 5000);
});

test('editing sends the change; a challenge with marks shows its structure locked and says why', async () => {
  await dismissToasts(driver);
  await driver.wait(async () => (await cards()).length === 1, 5000);
  const card = () => driver.findElement(By.css('section[aria-label="Retos"] article'));
  await (await button(card(), 'Editar')).click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  assert.equal(await (await dialog()).findElement(By.css('h2')).getText(), 'Editar reto');
  const name = await fieldOf('Nombre');
  assert.equal(await name.getAttribute('value'), 'Leer 20 minutos');
  await name.sendKeys(' cada noche');
  await (await button(dialog(), 'Guardar cambios')).click();
  assert.equal(await waitForToast(driver, 'Reto actualizado.'), 'status');
  await driver.wait(async () => !(await dialogOpen()), 5000);
  await driver.wait(async () => (await cards())[0].name === 'Leer 20 minutos cada noche', 5000);

  // From the card: mark today's period, see the figures, then try to move the start.
  await dismissToasts(driver);
  await (await button(card(), 'Marcar hoy')).click();
  assert.equal(await waitForToast(driver, 'Periodo marcado.'), 'status');
  await driver.wait(async () => (await cards())[0].badge === 'Cumplido hoy', 5000);
  assert.deepEqual((await cards())[0].figures, ['100%', '1 periodo']);
  assert.equal((await cards())[0].buttons[0], 'Desmarcar hoy');

  // A challenge with marks keeps its structure: the edit form shows those fields locked and says
  // why, so the backend's refusal is never met through it.
  await (await button(card(), 'Editar')).click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  const lockLine =
    'Este reto ya tiene marcas: su inicio, periodicidad, intervalo y duración no se pueden cambiar.';
  await driver.wait(
    async () => (await (await dialog()).getText()).includes(lockLine),
    5000,
    'the locked fields say why',
  );
  await driver.wait(async () => !(await (await fieldOf('Fecha de inicio')).isEnabled()), 5000);
  assert.equal(await (await fieldOf('Periodicidad')).isEnabled(), false);
  assert.equal(await (await fieldOf('Nombre')).isEnabled(), true);
  await pressKeys(driver, Key.ESCAPE);
  await driver.wait(async () => !(await dialogOpen()), 5000);
  assert.equal((await stored())[0].startDate, today);
  assert.equal((await cards())[0].meta[1].startsWith('2020'), false);

  await dismissToasts(driver);
  await (await button(card(), 'Desmarcar hoy')).click();
  assert.equal(await waitForToast(driver, 'Marca retirada.'), 'status');
  await driver.wait(async () => (await cards())[0].badge === 'Pendiente', 5000);
});

test('archiving moves the card to "Archivados", restoring brings it back', async () => {
  await dismissToasts(driver);
  const card = () => driver.findElement(By.css('section[aria-label="Retos"] article'));
  await (await button(card(), 'Archivar')).click();
  assert.equal(await waitForToast(driver, 'Reto archivado.'), 'status');
  const toggle = await driver.findElement(
    By.xpath("//button[contains(normalize-space(.), 'Archivados (1)')]"),
  );
  assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
  assert.deepEqual(await cards(), []);
  // The focus went to the toggle rather than getting lost with the card.
  assert.match((await focused(driver)).text, /Archivados \(1\)/);
  await pressKeys(driver, Key.ENTER);
  assert.equal(await toggle.getAttribute('aria-expanded'), 'true');
  const [archived] = await cards();
  assert.equal(archived.archived, true);
  assert.equal(archived.badge, 'Archivado');
  assert.equal(archived.opacity, '0.7');
  assert.deepEqual(archived.buttons, ['Ver detalle', 'Editar', 'Restaurar', 'Eliminar']);
  await driver.executeScript("document.querySelector('main').scrollTop = 0;");
  await auditBothThemes('archived');

  await dismissToasts(driver);
  await (await button(card(), 'Restaurar')).click();
  assert.equal(await waitForToast(driver, 'Reto restaurado.'), 'status');
  await driver.wait(async () => (await cards()).length === 1 && !(await cards())[0].archived, 5000);
  assert.equal(
    (await driver.findElements(By.xpath("//button[contains(., 'Archivados')]"))).length,
    0,
  );
  assert.equal((await focused(driver)).text, 'Crear reto');
});

test('an archive the backend refuses puts the card back and shows the error', async () => {
  await dismissToasts(driver);
  const release = await lockDatabase(app.dataDir);
  try {
    // WebDriver waits with the backend, so the page notes what it shows right after the click.
    const seen = await driver.executeAsyncScript(`
      const done = arguments[0];
      const card = document.querySelector('section[aria-label="Retos"] article');
      [...card.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Archivar').click();
      requestAnimationFrame(() => done({
        active: document.querySelectorAll('ul[aria-label="Retos activos"] article').length,
        toggle: [...document.querySelectorAll('button')].some((b) => b.textContent.includes('Archivados (1)')),
      }));`);
    assert.deepEqual(seen, { active: 0, toggle: true });
    assert.equal(
      await waitForToast(driver, 'Error de base de datos. Inténtalo de nuevo.', 20000),
      'alert',
    );
  } finally {
    await release();
  }
  await driver.wait(async () => (await cards()).length === 1, 10000);
  assert.equal((await cards())[0].archived, false);
  assert.equal((await stored())[0].archivedAt, null);
});

test('deleting asks first; confirmed, the challenge and its marks are gone', async () => {
  await dismissToasts(driver);
  const card = () => driver.findElement(By.css('section[aria-label="Retos"] article'));
  const remove = await button(card(), 'Eliminar');
  await remove.click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  assert.equal(await (await dialog()).findElement(By.css('h2')).getText(), 'Eliminar reto');
  assert.equal(
    await (await dialog()).findElement(By.css('p')).getText(),
    'Se eliminará «Leer 20 minutos cada noche» y todas sus marcas de cumplimiento. Esta acción no se puede deshacer.',
  );
  const confirm = await button(dialog(), 'Eliminar');
  assert.match(await confirm.getAttribute('class'), /danger/);
  await auditBothThemes('delete-dialog');
  // Escape cancels and the focus goes back to the card's button.
  await pressKeys(driver, Key.ESCAPE);
  await driver.wait(async () => !(await dialogOpen()), 5000);
  assert.equal((await focused(driver)).text, 'Eliminar');
  assert.equal((await stored()).length, 1);

  await remove.click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  await (await button(dialog(), 'Eliminar')).click();
  assert.equal(await waitForToast(driver, 'Reto eliminado.'), 'status');
  await driver.wait(async () => !(await dialogOpen()), 5000);
  assert.deepEqual(await stored(), []);
  assert.ok(
    await (await list()).findElement(By.xpath(".//h2[normalize-space(.)='Aún no tienes retos']")),
  );
  assert.equal((await focused(driver)).text, 'Crear reto');
});

test('a list with data passes the audit in both themes', async () => {
  for (const [n, periodicity] of [
    [1, 'daily'],
    [2, 'weekly'],
    [3, 'custom'],
  ]) {
    const answer = await invoke(driver, 'create_challenge', {
      input: {
        id: `5b0c1d2e-3f4a-4b5c-8d6e-00000000000${n}`,
        name: `Reto ${n}`,
        description: n === 1 ? 'Con descripción' : null,
        periodicity,
        intervalDays: periodicity === 'custom' ? 3 : 1,
        startDate: today,
        endDate: null,
        totalPeriods: 20,
        weeklyTarget: null,
        missedPolicy: 'keep_pending',
      },
    });
    assert.equal(answer.ok, true);
  }
  await driver.wait(async () => (await cards()).length === 3, 10000);
  await driver.wait(async () => (await cards()).every((c) => c.figures[0] === '0%'), 10000);
  await auditBothThemes('data');
  // The form dialog with an existing challenge, in both themes.
  await (
    await button(driver.findElement(By.css('section[aria-label="Retos"] article')), 'Editar')
  ).click();
  await driver.wait(until.elementLocated(By.css('dialog[open]')), 5000);
  await auditBothThemes('edit-dialog');
  await pressKeys(driver, Key.ESCAPE);
});

test('the challenges view made no console errors', () => {
  const errors = app.output.lines('CONSOLE').filter((line) => /ERROR/.test(line));
  assert.deepEqual(errors, []);
});
