// An accessibility audit of the page shown in the window with axe-core (from the front end's
// packages), every rule, contrast included.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const webRequire = createRequire(join(dirname(fileURLToPath(import.meta.url)), '../../../web/'));
const axeSource = readFileSync(webRequire.resolve('axe-core/axe.min.js'), 'utf8');

// Resolves with { rulesPassed, contrastChecked, violations: [{ id, impact, help, nodes }] }.
export async function audit(driver) {
  const loaded = await driver.executeScript('return typeof window.axe === "object";');
  if (!loaded) await driver.executeScript(`${axeSource}\nreturn true;`);
  const result = await driver.executeAsyncScript(`
    const done = arguments[0];
    window.axe
      .run(document, { resultTypes: ['violations'] })
      .then((r) => done({ ok: true, rulesPassed: r.passes.length,
        contrastChecked: r.passes.concat(r.violations).some((rule) => rule.id === 'color-contrast'),
        violations: r.violations.map((v) => ({
          id: v.id, impact: v.impact, help: v.help,
          nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary })),
        })) }), (e) => done({ ok: false, error: String(e) }));`);
  if (!result.ok) throw new Error(`axe failed: ${result.error}`);
  return result;
}
