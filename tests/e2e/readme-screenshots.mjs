// The screenshots of the README and of the application's metadata: the main views on the demo
// data, in the light and the dark theme, saved as docs/screenshots/VIEW-THEME.png. Not a test:
// run by scripts/screenshots, in the same private X server and session bus as the tests.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startApp, takeScreenshot, waitForPage } from './support/app.mjs';
import { seedDemo } from './support/demo.mjs';
import { useTheme } from './support/ui.mjs';

const out = process.env.BRIVEL_README_SCREENSHOTS;
if (!out) throw new Error('BRIVEL_README_SCREENSHOTS must name the folder of the screenshots');

// The view, its hash, and what shows that its data is drawn.
const shots = [
  { name: 'hoy', hash: '#/today', ready: 'main input.tick' },
  { name: 'retos', hash: '#/challenges', ready: 'main article' },
  { name: 'tareas', hash: '#/tasks', ready: 'main [aria-posinset]' },
  { name: 'estadisticas', hash: '#/stats', ready: 'main canvas' },
];

const app = await startApp({ prepare: seedDemo });
try {
  const { driver } = app;
  await waitForPage(app);
  mkdirSync(out, { recursive: true });
  for (const theme of ['light', 'dark']) {
    for (const shot of shots) {
      await driver.executeScript('window.location.hash = arguments[0];', shot.hash);
      await driver.wait(
        () =>
          driver.executeScript('return document.querySelector(arguments[0]) !== null;', shot.ready),
        20000,
        `${shot.name}: nothing drawn`,
      );
      await useTheme(driver, theme);
      // Transitions and the chart's first frame settle.
      await sleep(800);
      const file = join(out, `${shot.name}-${theme === 'light' ? 'claro' : 'oscuro'}.png`);
      writeFileSync(file, Buffer.from(await takeScreenshot(driver), 'base64'));
      console.log(file);
    }
  }
} finally {
  await app.stop();
}
