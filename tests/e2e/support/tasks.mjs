// Helpers of the tasks view's end-to-end tests: reading the screen, the backend's tasks, the
// dialogs, themes and axe-core, seeding tasks, and holding the database's write lock.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { By, until } from 'selenium-webdriver';

import { invoke, takeScreenshot } from './app.mjs';
import { axeViolations } from './ui.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';

/** The helpers, bound to the window `app` of startApp(). */
export function tasksPage(app) {
  const { driver } = app;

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
    const violations = await axeViolations(driver);
    const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(grave, [], `${label}: ${JSON.stringify(grave, null, 2)}`);
    if (violations.length > 0) console.log(`axe, ${label}, minor:`, JSON.stringify(violations));
  }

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

  /**
   * Holds the database's write lock from another connection until `release` is called: every
   * change the program tries meanwhile waits out its busy timeout and fails ("database is locked").
   */
  async function lockDatabase() {
    const holder = spawn(
      'python3',
      [
        '-c',
        [
          'import sqlite3, sys',
          'c = sqlite3.connect(sys.argv[1], isolation_level=None)',
          "c.execute('BEGIN IMMEDIATE')",
          "print('locked', flush=True)",
          'sys.stdin.read()',
        ].join('\n'),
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

  return {
    shoot,
    call,
    backendTasks,
    byTitle,
    openTasks,
    openToday,
    button,
    rowOf,
    rowControl,
    waitFor,
    toastTexts,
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
    lockDatabase,
    lockedText,
  };
}
