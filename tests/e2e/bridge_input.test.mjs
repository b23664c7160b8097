// The window's bridge against what a hostile page script could post to it: every message gets
// an answer, the program keeps serving, and nothing of a refused address reaches the log.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { appForFile, invoke } from './support/app.mjs';

const app = await appForFile();
const { driver } = app;

// Posts `message` straight to the script message handler, past the page's own bridge, and
// reports the envelope it was answered with (sent as JSON text), or how the post failed.
async function post(message) {
  return driver.executeAsyncScript(
    `const [message, done] = arguments;
     window.webkit.messageHandlers.brivel.postMessage(message).then(
       (text) => done({ reply: typeof text === 'string' ? JSON.parse(text) : text }),
       (error) => done({ failed: String(error) }));`,
    message,
  );
}

// The same, with a message built by `source` in the page (values WebDriver cannot carry).
async function postBuilt(source) {
  return driver.executeAsyncScript(
    `const done = arguments[0];
     const message = (${source})();
     window.webkit.messageHandlers.brivel.postMessage(message).then(
       (text) => done({ reply: typeof text === 'string' ? JSON.parse(text) : text }),
       (error) => done({ failed: String(error) }));`,
  );
}

async function expectStillServing() {
  const outcome = await invoke(driver, 'app_info', {});
  assert.equal(outcome.ok, true, JSON.stringify(outcome));
  assert.equal(outcome.value.name, 'Brivel');
}

const hugeCount =
  '{"input":{"id":"c1","name":"Leer","periodicity":"daily","intervalDays":1,' +
  '"startDate":"2026-11-01","totalPeriods":18446744073709551615,"missedPolicy":"keep_pending"}}';
const hugeIndex =
  '{"input":{"challengeId":"c1","periodIndex":9223372036854775808,"status":"done"}}';

test('undecodable argument texts are answered with the decoding error', async () => {
  const cases = [
    { name: 'app_info', args: '1e400', error: /^invalid JSON arguments: / },
    { name: 'app_info', args: '[1e400]', error: /^invalid JSON arguments: / },
    { name: 'app_info', args: '{"n":-1e400}', error: /^invalid JSON arguments: / },
    { name: 'app_info', args: '"\\ud800"', error: /^invalid JSON arguments: / },
    {
      name: 'create_challenge',
      args: hugeCount,
      error: /^invalid value: integer `18446744073709551615`, expected i64/,
    },
    {
      name: 'set_period_status',
      args: hugeIndex,
      error: /^invalid value: integer `9223372036854775808`, expected i64/,
    },
  ];
  for (const c of cases) {
    const outcome = await post({ kind: 'invoke', name: c.name, args: c.args });
    assert.equal(outcome.reply?.ok, false, `${c.args}: ${JSON.stringify(outcome)}`);
    assert.match(outcome.reply.error, c.error, c.args);
    await expectStillServing();
  }
});

test('deep, long and wide argument texts are answered', async () => {
  const deep = await postBuilt(
    `() => ({ kind: 'invoke', name: 'app_info', args: '['.repeat(100000) + ']'.repeat(100000) })`,
  );
  assert.deepEqual(deep.reply, {
    ok: false,
    error: 'invalid JSON arguments: nested deeper than 64 levels',
  });
  const long = await postBuilt(
    `() => ({ kind: 'invoke', name: 'app_info', args: JSON.stringify({ s: 'x'.repeat(16 << 20) }) })`,
  );
  assert.deepEqual(long.reply, {
    ok: false,
    error: 'invalid JSON arguments: longer than 16777216 bytes',
  });
  // Many keys in one object: checked for repeats in one pass, then ignored by app_info.
  const wide = await postBuilt(`() => {
    const parts = [];
    for (let i = 0; i < 80000; i += 1) parts.push('"k' + i + '":' + i);
    return { kind: 'invoke', name: 'app_info', args: '{' + parts.join(',') + '}' };
  }`);
  assert.equal(wide.reply?.ok, true, JSON.stringify(wide).slice(0, 500));
  const repeated = await postBuilt(`() => {
    const parts = [];
    for (let i = 0; i < 80000; i += 1) parts.push('"k' + i + '":' + i);
    parts.push('"k0":0');
    return { kind: 'invoke', name: 'app_info', args: '{' + parts.join(',') + '}' };
  }`);
  assert.deepEqual(repeated.reply, { ok: false, error: 'duplicate field `k0`' });
  await expectStillServing();
});

test('messages that are not bridge calls are answered', async () => {
  const messages = [
    42,
    null,
    'invoke',
    [],
    { kind: 'invoke' },
    { kind: 'invoke', name: 5 },
    { kind: 'eval', code: 'x' },
    { kind: 'resources.close', rid: 1e300 },
    { kind: 'resources.close', rid: -1 },
    { kind: 'updater.install', rid: 1, channel: '' },
  ];
  for (const message of messages) {
    const outcome = await post(message);
    assert.equal(
      outcome.reply?.ok,
      false,
      `${JSON.stringify(message)}: ${JSON.stringify(outcome)}`,
    );
    assert.equal(typeof outcome.reply.error, 'string');
  }
  const surrogate = await postBuilt(`() => ({ kind: 'invoke', name: 'app_info\\ud800' })`);
  assert.equal(surrogate.reply?.ok, false, JSON.stringify(surrogate));
  // A message nested 20000 deep reaches the handler and is answered.
  const deep = await postBuilt(`() => {
    let value = 1;
    for (let i = 0; i < 20000; i += 1) value = [value];
    return { kind: 'invoke', name: 'app_info', args: '{}', extra: value };
  }`);
  assert.equal(deep.reply?.ok, true, JSON.stringify(deep).slice(0, 500));
  // One nested 100000 deep is lost by the web view's own message serialisation: the post never
  // settles and the handler never sees it. The program must go on serving all the same.
  await driver.executeScript(`
    let value = 1;
    for (let i = 0; i < 100000; i += 1) value = [value];
    window.webkit.messageHandlers.brivel
      .postMessage({ kind: 'invoke', name: 'app_info', args: '{}', extra: value })
      .catch(() => {});`);
  await expectStillServing();
});

test('a stored text that is not UTF-8 reaches the page with replacement characters', async () => {
  const database = join(app.dataDir, 'brivel.sqlite3');
  execFileSync('sqlite3', [
    database,
    "PRAGMA busy_timeout = 5000; INSERT INTO tasks (id, title, priority, created_at, updated_at) VALUES ('t-bad', CAST(X'41C328' AS TEXT), 'medium', '2026-11-09T08:00:00Z', '2026-11-09T08:00:00Z');",
  ]);
  const outcome = await invoke(driver, 'get_task', { id: 't-bad' });
  assert.equal(outcome.ok, true, JSON.stringify(outcome));
  assert.equal(outcome.value.title, 'A\ufffd(');
  await expectStillServing();
});

test('a refused navigation does not write its address to the log', async () => {
  const secret = 'token-4f1c9e';
  await driver.executeScript(
    `window.location.href = 'https://example.invalid/private/${secret}?key=${secret}';`,
  );
  await driver.wait(
    () => app.output.text.includes('navigation refused'),
    5000,
    'no refused navigation was logged',
  );
  const logged = app.output.lines('').filter((line) => line.includes('navigation refused'));
  assert.ok(logged.length > 0);
  for (const line of logged) {
    assert.equal(line.includes(secret), false, line);
    assert.equal(line.includes('example.invalid'), false, line);
  }
  await expectStillServing();
});
