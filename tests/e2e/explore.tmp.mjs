import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { startApp, takeScreenshot, waitForPage, invoke } from './support/app.mjs';

const out = '/tmp/explore';
test('explore', async () => {
  const app = await startApp();
  const { driver } = app;
  try {
    await waitForPage(app);
    const shoot = async (name) => writeFileSync(join(out, name), Buffer.from(await takeScreenshot(driver), 'base64'));
    await driver.sleep(1000);
    await shoot('today-empty.png');
    const today = new Date().toISOString().slice(0, 10);
    const add = (d) => { const x = new Date(today + 'T12:00:00Z'); x.setUTCDate(x.getUTCDate() + d); return x.toISOString().slice(0, 10); };
    const mk = async (id, name, extra) => {
      const r = await invoke(driver, 'create_challenge', { input: { id, name, description: null, periodicity: 'daily', intervalDays: 1, startDate: add(-10), endDate: add(30), totalPeriods: null, weeklyTarget: null, missedPolicy: 'keep_pending', ...extra } });
      if (!r.ok) throw new Error(JSON.stringify(r));
    };
    await mk('00000000-0000-4000-8000-000000000001', 'Leer 20 minutos', { description: 'Un capítulo antes de dormir' });
    await mk('00000000-0000-4000-8000-000000000002', 'Correr', { periodicity: 'weekly', weeklyTarget: 3 });
    await mk('00000000-0000-4000-8000-000000000003', 'Meditar', { periodicity: 'custom', intervalDays: 3, endDate: null, totalPeriods: 20 });
    await mk('00000000-0000-4000-8000-000000000004', 'Archivado viejo', {});
    await invoke(driver, 'set_challenge_archived', { id: '00000000-0000-4000-8000-000000000004', archived: true });
    for (let i = 0; i < 9; i++) await invoke(driver, 'set_period_status', { input: { challengeId: '00000000-0000-4000-8000-000000000001', periodIndex: i, status: i === 5 ? 'missed' : 'done' } });
    await invoke(driver, 'set_period_status', { input: { challengeId: '00000000-0000-4000-8000-000000000002', periodIndex: 0, status: 'done' } });
    const tasks = [['Pagar el alquiler', -2], ['Llamar al médico', 0], ['Comprar regalo', 3], ['Ordenar fotos', null]];
    let n = 1;
    for (const [title, d] of tasks) await invoke(driver, 'create_task', { input: { id: `00000000-0000-4000-8000-00000000010${n++}`, title, notes: n === 3 ? 'Pedir cita para la revisión' : null, dueDate: d === null ? null : add(d), priority: 'medium' } });
    await driver.navigate().refresh();
    await driver.sleep(1500);
    await shoot('today-light.png');
    await driver.executeScript("document.querySelector('main').scrollTop = 10000");
    await driver.sleep(300);
    await shoot('today-light-bottom.png');
    await driver.executeScript("document.querySelector('main').scrollTop = 0");
    await driver.executeScript("document.documentElement.setAttribute('data-theme','dark')");
    await shoot('today-dark.png');
    await driver.executeScript("document.documentElement.setAttribute('data-theme','light')");
    await driver.findElement(By.xpath("//nav//button[normalize-space(.)='Retos']")).click();
    await driver.sleep(1500);
    await shoot('retos-light.png');
    await driver.findElement(By.xpath("//button[contains(normalize-space(.),'Archivados')]")).click();
    await driver.sleep(500);
    await driver.executeScript("document.querySelector('main').scrollTop = 10000");
    await driver.sleep(300);
    await shoot('retos-archived-light.png');
    await driver.executeScript("document.documentElement.setAttribute('data-theme','dark')");
    await shoot('retos-dark.png');
    await driver.findElement(By.xpath("//main//button[normalize-space(.)='Crear reto']")).click();
    await driver.sleep(500);
    await shoot('form-dark.png');
    await driver.executeScript("document.documentElement.setAttribute('data-theme','light')");
    await driver.findElement(By.xpath("//dialog//button[normalize-space(.)='Crear reto']")).click();
    await driver.sleep(300);
    await shoot('form-errors-light.png');
  } finally {
    await app.stop();
  }
});
