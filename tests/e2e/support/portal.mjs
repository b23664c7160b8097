// A desktop portal on the test's session bus that publishes the colour scheme
// (support/portal_settings.py, a python3-dbusmock template), for the theme "Sistema".

import { execFileSync, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const template = join(dirname(fileURLToPath(import.meta.url)), 'portal_settings.py');
const busName = 'org.freedesktop.portal.Desktop';
const objectPath = '/org/freedesktop/portal/desktop';

function hasOwner() {
  const reply = execFileSync(
    'dbus-send',
    [
      '--session',
      '--print-reply',
      '--dest=org.freedesktop.DBus',
      '/org/freedesktop/DBus',
      'org.freedesktop.DBus.NameHasOwner',
      `string:${busName}`,
    ],
    { encoding: 'utf8' },
  );
  return reply.includes('boolean true');
}

/**
 * Starts the portal with `colorScheme` (0 no preference, 1 dark, 2 light) and resolves once it
 * owns its name, with { set(colorScheme), stop() }: `set` changes the value and emits
 * SettingChanged; `stop` ends the portal and waits until its name is gone.
 */
export async function startPortal(colorScheme) {
  if (hasOwner()) throw new Error(`${busName} is already on the session bus`);
  // The system's Python: python3-dbusmock is a Debian package.
  const mock = spawn(
    '/usr/bin/python3',
    [
      '-m',
      'dbusmock',
      '--session',
      '--template',
      template,
      '--parameters',
      JSON.stringify({ 'color-scheme': colorScheme }),
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let errors = '';
  mock.stderr.on('data', (chunk) => (errors += chunk));
  const ended = new Promise((resolve) => mock.once('exit', resolve));

  async function stop() {
    if (mock.exitCode === null && mock.signalCode === null) mock.kill('SIGTERM');
    await ended;
    for (let i = 0; i < 50 && hasOwner(); i += 1) await sleep(100);
  }

  for (let i = 0; !hasOwner(); i += 1) {
    if (mock.exitCode !== null || i > 100) {
      await stop();
      throw new Error(`the portal did not start:\n${errors}`);
    }
    await sleep(100);
  }
  return {
    set(value) {
      execFileSync('dbus-send', [
        '--session',
        '--print-reply',
        `--dest=${busName}`,
        objectPath,
        'org.freedesktop.DBus.Mock.SetColorScheme',
        `uint32:${value}`,
      ]);
    },
    stop,
  };
}
