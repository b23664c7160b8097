// Helpers for walking the views in the real window: screenshots, the theme, the accessibility
// audit, keys, toasts, and a write lock on the database that makes the backend's next change fail.

import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { By } from 'selenium-webdriver';

import { takeScreenshot } from './app.mjs';

const screenshots = process.env.BRIVEL_E2E_SCREENSHOTS ?? 'e2e-screenshots';
// axe-core comes with the front end's packages (web/package.json).
const webRequire = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../../web/'));
const axeSource = readFileSync(webRequire.resolve('axe-core/axe.min.js'), 'utf8');

/** Saves the window as BRIVEL_E2E_SCREENSHOTS/NAME. */
export async function shoot(driver, name) {
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, name), Buffer.from(await takeScreenshot(driver), 'base64'));
}

/** The theme attribute on the root element (null for "system"). */
export function themeAttribute(driver) {
  return driver.executeScript("return document.documentElement.getAttribute('data-theme');");
}

/**
 * Chooses "light" or "dark" with the top bar's theme button, as a person would. While a modal
 * dialog is open the button is out of reach, so the tokens are switched directly.
 */
export async function useTheme(driver, theme) {
  const modal = await driver.executeScript(
    "return document.querySelector('dialog[open]') !== null;",
  );
  if (modal) {
    await driver.executeScript(
      "document.documentElement.setAttribute('data-theme', arguments[0]);",
      theme,
    );
    return;
  }
  const button = await driver.findElement(By.css('button[aria-label="Cambiar tema"]'));
  for (let i = 0; i < 3 && (await themeAttribute(driver)) !== theme; i += 1) await button.click();
  if ((await themeAttribute(driver)) !== theme) throw new Error(`theme ${theme} not reached`);
}

/**
 * Runs axe-core on the whole page and returns its violations, each as
 * { id, impact, help, nodes: [{ target, summary }] }. Fails when axe could not check contrast.
 */
export async function axeViolations(driver) {
  const loaded = await driver.executeScript('return typeof window.axe === "object";');
  if (!loaded) await driver.executeScript(`${axeSource}\nreturn true;`);
  // Let transitions end so that colours are measured at rest.
  await driver.sleep(300);
  const result = await driver.executeAsyncScript(`
    const done = arguments[0];
    window.axe
      .run(document, { resultTypes: ['violations'] })
      .then((r) => done({
        ok: true,
        contrastChecked: r.passes.concat(r.violations).some((rule) => rule.id === 'color-contrast'),
        violations: r.violations.map((v) => ({
          id: v.id, impact: v.impact, help: v.help,
          nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary })),
        })),
      }), (e) => done({ ok: false, error: String(e) }));`);
  if (!result.ok) throw new Error(result.error);
  if (!result.contrastChecked) throw new Error('axe did not check colour contrast');
  return result.violations;
}

/** Sends keys to whatever has the focus. */
export async function pressKeys(driver, ...keys) {
  let actions = driver.actions();
  for (const key of keys) actions = actions.sendKeys(key);
  await actions.perform();
}

/** The element that has the focus, described for assertions: tag, name and text. */
export function focused(driver) {
  return driver.executeScript(`
    const el = document.activeElement;
    if (!el || el === document.body) return null;
    return {
      tag: el.tagName.toLowerCase(),
      label: el.getAttribute('aria-label') ?? (el.labels?.[0]?.textContent.trim() || null),
      text: el.textContent.trim(),
      inDialog: el.closest('dialog') !== null,
    };`);
}

const toastLocator = By.css('section[aria-label="Notificaciones"] [data-toast-id]');

/** Waits until a toast with `message` is on screen; returns its role ("status" or "alert"). */
export async function waitForToast(driver, message, timeout = 10000) {
  return driver.wait(
    async () => {
      for (const toast of await driver.findElements(toastLocator)) {
        try {
          if ((await toast.getText()).includes(message)) return toast.getAttribute('role');
        } catch {
          // gone while we looked
        }
      }
      return null;
    },
    timeout,
    `no toast "${message}"`,
  );
}

/** Closes every toast on screen. */
export async function dismissToasts(driver) {
  await driver.executeScript(`
    document.querySelectorAll('button[aria-label="Cerrar notificación"]').forEach((b) => b.click());`);
}

/**
 * Holds a write lock on the program's database (an exclusive transaction of the sqlite3 shell),
 * so that the backend's next change waits out its busy timeout and fails with "database is
 * locked". Resolves with a function that releases the lock.
 */
export async function lockDatabase(dataDir) {
  const shell = spawn('sqlite3', [join(dataDir, 'brivel.sqlite3')], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  await new Promise((resolve, reject) => {
    let output = '';
    shell.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('locked')) resolve();
    });
    shell.on('error', reject);
    shell.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  });
  return async () => {
    shell.stdin.end('ROLLBACK;\n');
    await new Promise((resolve) => shell.once('exit', resolve));
  };
}
