import { fireEvent, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { NotificationPermission, Settings, UpdateCheckResult } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';

const record = (fields: Partial<Settings> = {}): Settings => ({
  theme: 'system',
  notificationsEnabled: false,
  reminderTime: '08:00',
  lastNotifiedOn: null,
  lastRolloverOn: null,
  schemaHint: 1,
  updatesAutoCheck: true,
  lastUpdateCheckOn: null,
  ...fields,
});

const appInfo = { name: 'Brivel', version: '1.0.1', platform: 'linux', arch: 'x86_64' };

/** A backend that answers the view's start: the record, the program, the permission. */
function backendWith(
  fields: Partial<Settings> = {},
  permission: NotificationPermission['status'] = 'granted',
) {
  const stored = record(fields);
  return new FakeBackend()
    .respond('get_settings', () => ({ ...stored }))
    .respond('app_info', () => appInfo)
    .respond('ensure_notification_permission', () => ({
      status: permission,
      notificationsEnabled: stored.notificationsEnabled,
    }))
    .respond('update_settings', (args) => ({ ...stored, ...(args.patch as Partial<Settings>) }))
    .respond('set_theme', (args) => ({ ...stored, theme: args.theme }))
    .respond('inspect_backup', () => backupContents);
}

const backupContents = {
  exportedAt: '2026-12-14T09:30:00Z',
  appVersion: '1.0.1',
  challenges: 3,
  checkins: 40,
  tasks: 5,
};

let unmount: (() => void) | null = null;

afterEach(() => {
  unmount?.();
  unmount = null;
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
});

// A fresh page: new singletons, the fake backend, then the view alone.
async function showSettings(fake: FakeBackend = backendWith()) {
  vi.resetModules();
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => ({ matches: false, addEventListener: vi.fn(), removeEventListener: vi.fn() })),
  );
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { default: SettingsView } = await import('../src/views/settings/SettingsView.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  const { settings } = await import('../src/stores/settings.svelte');
  const { theme } = await import('../src/stores/theme.svelte');
  const { updates } = await import('../src/stores/updates.svelte');
  const { render } = await import('@testing-library/svelte');
  theme.init();
  const result = render(SettingsView);
  unmount = () => {
    result.unmount();
  };
  await settle();
  const shown = () => toasts.items.map((toast) => [toast.severity, toast.message]);
  return { fake, settings, theme, toasts, updates, shown };
}

const radio = (name: string) => screen.getByRole<HTMLInputElement>('radio', { name });
const switchNamed = (name: string) => screen.getByRole<HTMLInputElement>('switch', { name });
const timeInput = () => screen.getByLabelText<HTMLInputElement>('Hora del recordatorio');
const button = (name: string | RegExp) => screen.getByRole<HTMLButtonElement>('button', { name });

describe('settings view', () => {
  it('shows the header and the six groups in order, and loads the record', async () => {
    const { fake } = await showSettings();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Ajustes');
    expect(screen.getByText('Personaliza el comportamiento de Brivel.')).toBeTruthy();
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual([
      'Apariencia',
      'Notificaciones',
      'Modo vacaciones',
      'Acerca de',
      'Actualizaciones',
      'Copias de seguridad',
    ]);
    expect(fake.callsOf('get_settings')).toHaveLength(1);
  });

  it('offers "Reintentar" while the record could not be loaded', async () => {
    const fake = backendWith();
    let failing = true;
    fake.respond('get_settings', () => {
      if (failing) throw { code: 'db', message: 'disk I/O error' };
      return record();
    });
    await showSettings(fake);
    expect(screen.getByRole('alert').textContent).toContain(
      'Error de base de datos. Inténtalo de nuevo. (disk I/O error)',
    );
    failing = false;
    await fireEvent.click(button('Reintentar'));
    await settle();
    expect(screen.queryByRole('button', { name: 'Reintentar' })).toBeNull();
  });
});

describe('settings view: theme', () => {
  it('marks the stored theme, or before the record the theme store choice', async () => {
    const fake = backendWith({ theme: 'dark' });
    const gate = deferred<Settings>();
    fake.respond('get_settings', () => gate.promise);
    window.localStorage.setItem('brivel-theme', 'light');
    await showSettings(fake);
    expect(radio('Claro').checked).toBe(true);
    gate.resolve(record({ theme: 'dark' }));
    await settle();
    expect(radio('Oscuro').checked).toBe(true);
    expect(screen.getByRole('group', { name: 'Tema' })).toBeTruthy();
  });

  it('applies a choice at once, marks it pending and keeps it when stored', async () => {
    const fake = backendWith();
    const answer = deferred<Settings>();
    fake.respond('set_theme', () => answer.promise);
    const { shown } = await showSettings(fake);
    await fireEvent.click(radio('Oscuro'));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(radio('Oscuro').checked).toBe(true);
    expect(screen.getByRole('status', { name: '' }).textContent).toContain('Guardando tema');
    expect([radio('Sistema').disabled, radio('Claro').disabled, radio('Oscuro').disabled]).toEqual([
      true,
      true,
      false,
    ]);
    answer.resolve(record({ theme: 'dark' }));
    await settle();
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(radio('Sistema').disabled).toBe(false);
    expect(fake.callsOf('set_theme').map((call) => call.args)).toEqual([{ theme: 'dark' }]);
    expect(shown()).toEqual([['success', 'Tema actualizado.']]);
  });

  it('goes back to the previous theme when the backend refuses', async () => {
    const fake = backendWith();
    const answer = deferred<Settings>();
    fake.respond('set_theme', () => answer.promise);
    const { shown, theme } = await showSettings(fake);
    await fireEvent.click(radio('Oscuro'));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    answer.reject({ code: 'db', message: 'database is locked' });
    await settle();
    expect(theme.choice).toBe('system');
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
    expect(radio('Sistema').checked).toBe(true);
    expect(radio('Oscuro').checked).toBe(false);
    expect(radio('Oscuro').disabled).toBe(false);
    expect(shown()).toEqual([
      ['error', 'Error de base de datos. Inténtalo de nuevo. (database is locked)'],
    ]);
  });

  it('does nothing when the stored theme is chosen again', async () => {
    const { fake, shown } = await showSettings(backendWith({ theme: 'light' }));
    await fireEvent.click(radio('Claro'));
    await settle();
    expect(fake.callsOf('set_theme')).toEqual([]);
    expect(shown()).toEqual([]);
  });
});

describe('settings view: reminder time', () => {
  it('shows the stored time and sends a new one', async () => {
    const { fake, shown } = await showSettings(backendWith({ reminderTime: '07:15' }));
    expect(timeInput().value).toBe('07:15');
    await fireEvent.change(timeInput(), { target: { value: '21:45' } });
    await settle();
    expect(fake.callsOf('update_settings').map((call) => call.args)).toEqual([
      { patch: { reminderTime: '21:45' } },
    ]);
    expect(timeInput().value).toBe('21:45');
    expect(shown()).toEqual([['success', 'Ajustes guardados.']]);
  });

  it('takes a time typed without a change event when the field is left or Enter is pressed', async () => {
    const { fake } = await showSettings(backendWith({ reminderTime: '07:15' }));
    const input = timeInput();
    input.value = '06:40';
    await fireEvent.input(input);
    await settle();
    expect(fake.callsOf('update_settings')).toEqual([]);
    await fireEvent.blur(input);
    await settle();
    input.value = '06:45';
    await fireEvent.input(input);
    await fireEvent.keyDown(input, { key: 'Enter' });
    await settle();
    // Leaving the field again without a new time sends nothing more.
    await fireEvent.blur(input);
    await settle();
    expect(fake.callsOf('update_settings').map((call) => call.args)).toEqual([
      { patch: { reminderTime: '06:40' } },
      { patch: { reminderTime: '06:45' } },
    ]);
  });

  it.each([[''], ['21:45:30']])(
    'refuses %j: shows the rule, goes back to the previous time, sends nothing',
    async (typed) => {
      const { fake } = await showSettings(backendWith({ reminderTime: '07:15' }));
      await fireEvent.change(timeInput(), { target: { value: typed } });
      await settle();
      expect(screen.getByRole('alert').textContent).toBe('Formato de hora no válido. Usa HH:MM.');
      expect(timeInput().value).toBe('07:15');
      expect(timeInput().getAttribute('aria-invalid')).toBe('true');
      expect(fake.callsOf('update_settings')).toEqual([]);
      // A valid time clears the rule.
      await fireEvent.change(timeInput(), { target: { value: '07:20' } });
      await settle();
      expect(screen.queryByText('Formato de hora no válido. Usa HH:MM.')).toBeNull();
    },
  );

  it('shows the previous time again when the backend refuses the new one', async () => {
    const fake = backendWith({ reminderTime: '07:15' });
    fake.respond('update_settings', () =>
      Promise.reject({
        code: 'validation',
        message: 'La hora debe estar entre 00:00 y 23:59.',
        details: { field: 'reminderTime' },
      }),
    );
    const { shown } = await showSettings(fake);
    await fireEvent.change(timeInput(), { target: { value: '23:59' } });
    await settle();
    expect(timeInput().value).toBe('07:15');
    expect(shown()).toEqual([['error', 'La hora debe estar entre 00:00 y 23:59.']]);
  });

  it('takes the time of every record that arrives and clears the rule', async () => {
    const fake = backendWith({ reminderTime: '07:15' });
    const { settings } = await showSettings(fake);
    await fireEvent.change(timeInput(), { target: { value: '' } });
    fake.respond('get_settings', () => record({ reminderTime: '06:05' }));
    await settings.load();
    await settle();
    expect(timeInput().value).toBe('06:05');
    expect(screen.queryByText('Formato de hora no válido. Usa HH:MM.')).toBeNull();
  });
});

describe('settings view: notifications', () => {
  const statusText = () => screen.getByText(/^Estado del permiso:/).textContent.trim();
  const notificationsSwitch = () => switchNamed('Activar notificaciones');

  it.each([
    // permission, its text, switch disabled while off, request button shown
    ['granted', 'Concedido', false, false],
    ['denied', 'Denegado', true, true],
    ['unsupported', 'No compatible', true, false],
    ['unknown', 'No se pudo comprobar', false, true],
  ] as const)('asks for the permission when shown: %s', async (status, text, disabled, offered) => {
    await showSettings(backendWith({}, status));
    expect(statusText()).toBe(`Estado del permiso: ${text}`);
    expect(notificationsSwitch().disabled).toBe(disabled);
    expect(screen.queryByRole('button', { name: 'Solicitar permiso' }) !== null).toBe(offered);
  });

  it('counts a failed permission question as unsupported', async () => {
    const fake = backendWith();
    fake.respond('ensure_notification_permission', () => Promise.reject('no notifier'));
    await showSettings(fake);
    expect(statusText()).toBe('Estado del permiso: No compatible');
  });

  it.each([
    // status when switching on, sent, error toast, switch disabled after
    ['granted', true, null, false],
    ['denied', false, 'Permiso de notificaciones denegado.', true],
    ['unsupported', false, 'Notificaciones no compatibles con esta plataforma.', true],
    ['unknown', false, 'No se ha podido comprobar el permiso. Inténtalo de nuevo.', false],
  ] as const)(
    'turning the switch on with the permission %s',
    async (status, sent, refused, disabledAfter) => {
      const fake = backendWith({}, 'unknown');
      const answer = deferred<NotificationPermission>();
      const { shown } = await showSettings(fake);
      fake.respond('ensure_notification_permission', () => answer.promise);
      await fireEvent.click(notificationsSwitch());
      // Busy: the switch, the time and the request button wait for the answer.
      expect(notificationsSwitch().disabled).toBe(true);
      expect(notificationsSwitch().checked).toBe(false);
      expect(timeInput().disabled).toBe(true);
      expect(button(/Comprobando…/).disabled).toBe(true);
      answer.resolve({ status, notificationsEnabled: false });
      await settle();
      expect(fake.callsOf('update_settings').map((call) => call.args)).toEqual([
        { patch: { notificationsEnabled: sent } },
      ]);
      expect(notificationsSwitch().checked).toBe(sent);
      expect(notificationsSwitch().disabled).toBe(disabledAfter);
      expect(timeInput().disabled).toBe(false);
      const expected = [['success', 'Ajustes guardados.']];
      if (refused !== null) expected.push(['error', refused]);
      expect(shown()).toEqual(expected);
    },
  );

  it('turning the switch on when the question fails: unknown, a toast, nothing sent', async () => {
    const fake = backendWith({}, 'granted');
    const { shown } = await showSettings(fake);
    fake.respond('ensure_notification_permission', () =>
      Promise.reject({ code: 'db', message: 'x' }),
    );
    await fireEvent.click(notificationsSwitch());
    await settle();
    expect(statusText()).toBe('Estado del permiso: No se pudo comprobar');
    expect(fake.callsOf('update_settings')).toEqual([]);
    expect(notificationsSwitch().checked).toBe(false);
    expect(notificationsSwitch().disabled).toBe(false);
    expect(shown()).toEqual([['error', 'No se ha podido comprobar el permiso de notificaciones.']]);
  });

  it('turning the switch off sends false without asking', async () => {
    const fake = backendWith({ notificationsEnabled: true }, 'denied');
    await showSettings(fake);
    expect(notificationsSwitch().disabled).toBe(false);
    await fireEvent.click(notificationsSwitch());
    await settle();
    expect(fake.callsOf('ensure_notification_permission')).toHaveLength(1);
    expect(fake.callsOf('update_settings').map((call) => call.args)).toEqual([
      { patch: { notificationsEnabled: false } },
    ]);
    expect(notificationsSwitch().checked).toBe(false);
    expect(notificationsSwitch().disabled).toBe(true);
  });

  it.each([
    ['granted', 'success', 'Permiso de notificaciones concedido.', 'Concedido'],
    ['denied', 'error', 'Permiso denegado. Actívalo en los ajustes del sistema.', 'Denegado'],
    ['unsupported', 'error', 'Notificaciones no compatibles con esta plataforma.', 'No compatible'],
    [
      'unknown',
      'error',
      'No se ha podido comprobar el permiso. Inténtalo de nuevo.',
      'No se pudo comprobar',
    ],
  ] as const)('"Solicitar permiso" answered %s', async (status, severity, message, text) => {
    const fake = backendWith({}, 'unknown');
    const { shown } = await showSettings(fake);
    fake.respond('ensure_notification_permission', () => ({ status, notificationsEnabled: false }));
    await fireEvent.click(button('Solicitar permiso'));
    await settle();
    expect(shown()).toEqual([[severity, message]]);
    expect(statusText()).toBe(`Estado del permiso: ${text}`);
    expect(fake.callsOf('update_settings')).toEqual([]);
  });

  it('"Solicitar permiso" that fails: unknown and its toast', async () => {
    const fake = backendWith({}, 'denied');
    const { shown } = await showSettings(fake);
    fake.respond('ensure_notification_permission', () => Promise.reject('gone'));
    await fireEvent.click(button('Solicitar permiso'));
    await settle();
    expect(shown()).toEqual([['error', 'No se ha podido comprobar el permiso.']]);
    expect(statusText()).toBe('Estado del permiso: No se pudo comprobar');
  });
});

describe('settings view: about', () => {
  it('waits, then shows the version and platform, and always the local-data note', async () => {
    const fake = backendWith();
    const info = deferred<typeof appInfo>();
    fake.respond('app_info', () => info.promise);
    await showSettings(fake);
    expect(screen.getByText('Cargando información…')).toBeTruthy();
    expect(screen.getByText(/Versión actual/).nextElementSibling?.textContent.trim()).toBe('v…');
    info.resolve({ ...appInfo, platform: 'macos' });
    await settle();
    expect(screen.getByText('Versión').nextElementSibling?.textContent).toBe('v1.0.1');
    expect(screen.getByText('Plataforma').nextElementSibling?.textContent).toBe('macOS · x86_64');
    expect(screen.getByText('Versión actual').nextElementSibling?.textContent.trim()).toBe(
      'v1.0.1',
    );
    expect(
      screen
        .getByText(/Todos tus datos/)
        .textContent.replace(/\s+/g, ' ')
        .trim(),
    ).toBe(
      'Todos tus datos se guardan de forma local en este dispositivo. No se envían a ningún servidor externo.',
    );
  });

  it('says when the information could not be loaded', async () => {
    const fake = backendWith();
    fake.respond('app_info', () => Promise.reject('no'));
    await showSettings(fake);
    expect(
      screen.getByText('No se ha podido cargar la información de la aplicación.'),
    ).toBeTruthy();
    expect(screen.getByText(/Todos tus datos/)).toBeTruthy();
  });
});

describe('settings view: backups', () => {
  it('exports to the path chosen in the save dialog, proposing today’s name', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 13, 10, 0));
    const fake = backendWith();
    const chosen = deferred<string | null>();
    const names: string[] = [];
    // The fake's own dialog ignores the proposed name; this one keeps it.
    Object.assign(fake, {
      saveDialog: (name: string) => {
        names.push(name);
        return chosen.promise;
      },
    });
    fake.respond('export_backup', (args) => ({
      path: args.path,
      bytes: 10,
      challenges: 0,
      checkins: 0,
      tasks: 0,
    }));
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Exportar copia'));
    expect(names).toEqual(['brivel-backup-2026-12-13.json']);
    expect(button(/Exportar copia/).disabled).toBe(true);
    expect(button(/Importar copia/).disabled).toBe(true);
    expect(screen.getByText('Exportando copia')).toBeTruthy();
    chosen.resolve('/home/ana/brivel-backup-2026-12-13.json');
    await settle();
    expect(fake.callsOf('export_backup').map((call) => call.args)).toEqual([
      { path: '/home/ana/brivel-backup-2026-12-13.json' },
    ]);
    expect(shown()).toEqual([['success', 'Copia exportada correctamente.']]);
    expect(button('Exportar copia').disabled).toBe(false);
  });

  it.each([
    ['a cancelled save dialog', null, null, []],
    [
      'a failed save dialog',
      { reject: 'the dialog could not be shown' },
      null,
      [['error', 'Error de base de datos. Inténtalo de nuevo. (the dialog could not be shown)']],
    ],
    [
      'a refused export',
      '/home/ana/copia.txt',
      {
        code: 'validation',
        message: 'La copia de seguridad debe ser un archivo .json.',
        details: { field: 'path' },
      },
      [['error', 'La copia de seguridad debe ser un archivo .json.']],
    ],
  ] as const)('export after %s', async (_name, dialog, refusal, toasts) => {
    const fake = backendWith();
    fake.saveDialog = () =>
      dialog !== null && typeof dialog === 'object'
        ? Promise.reject(dialog.reject)
        : Promise.resolve(dialog);
    fake.respond('export_backup', () => Promise.reject(refusal));
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Exportar copia'));
    await settle();
    expect(fake.callsOf('export_backup')).toHaveLength(refusal === null ? 0 : 1);
    expect(shown()).toEqual(toasts);
    expect(button('Exportar copia').disabled).toBe(false);
  });

  it('imports the chosen file after the confirmation and tells what it restored', async () => {
    const fake = backendWith();
    const chosen = deferred<string | null>();
    fake.openDialog = () => chosen.promise;
    const restored = deferred<unknown>();
    fake.respond('import_backup', () => restored.promise);
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Importar copia'));
    expect(button(/Seleccionando…/).disabled).toBe(true);
    expect(screen.getByText('Seleccionando copia')).toBeTruthy();
    chosen.resolve('/home/ana/copia.json');
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Importar copia' });
    expect(dialog.textContent).toContain(
      'Esta acción reemplazará todos los retos, marcas, tareas y preferencias actuales. ¿Quieres continuar?',
    );
    expect(fake.callsOf('import_backup')).toEqual([]);
    await fireEvent.click(button('Reemplazar datos'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Importando copia…')).toBeTruthy();
    expect(button('Exportar copia').disabled).toBe(true);
    expect(button('Importar copia').disabled).toBe(true);
    restored.resolve({ challenges: 3, checkins: 40, tasks: 5 });
    await settle();
    expect(fake.callsOf('import_backup').map((call) => call.args)).toEqual([
      { path: '/home/ana/copia.json' },
    ]);
    expect(shown()).toEqual([['success', '3 retos, 40 marcas, 5 tareas restaurados.']]);
    expect(screen.queryByText('Importando copia…')).toBeNull();
    expect(button('Importar copia').disabled).toBe(false);
  });

  it('forgets the file when the confirmation is cancelled, and a cancelled open does nothing', async () => {
    const fake = backendWith();
    const answers: (string | null)[] = ['/home/ana/copia.json', null];
    fake.openDialog = () => Promise.resolve(answers.shift() ?? null);
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Importar copia'));
    await settle();
    await fireEvent.click(button('Cancelar'));
    expect(screen.queryByRole('dialog')).toBeNull();
    await fireEvent.click(button('Importar copia'));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.callsOf('import_backup')).toEqual([]);
    expect(shown()).toEqual([]);
  });

  it('reads and checks the chosen file, then asks showing what it holds', async () => {
    const fake = backendWith();
    fake.openDialog = () => Promise.resolve('/home/ana/copia.json');
    const read = deferred<unknown>();
    fake.respond('inspect_backup', () => read.promise);
    await showSettings(fake);
    await fireEvent.click(button('Importar copia'));
    await settle();
    expect(fake.callsOf('inspect_backup').map((call) => call.args)).toEqual([
      { path: '/home/ana/copia.json' },
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(button(/Leyendo copia…/).disabled).toBe(true);
    expect(button(/Exportar copia/).disabled).toBe(true);
    read.resolve(backupContents);
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Importar copia' });
    const text = dialog.textContent.replace(/\s+/g, ' ');
    // 09:30 UTC is 10:30 in Madrid.
    expect(text).toContain('Creada: 14 de diciembre de 2026, 10:30');
    expect(text).toContain('Contiene: 3 retos, 40 marcas y 5 tareas');
    expect(text).toContain(
      'Antes de reemplazarlos, Brivel guarda una copia de seguridad de tus datos actuales.',
    );
    expect(fake.callsOf('import_backup')).toEqual([]);
  });

  it('refuses a damaged file before asking anything', async () => {
    const fake = backendWith();
    fake.openDialog = () => Promise.resolve('/home/ana/notas.json');
    fake.respond('inspect_backup', () =>
      Promise.reject({
        code: 'validation',
        message: 'El archivo de copia no contiene JSON válido o no tiene la estructura esperada.',
        details: { cause: 'syntax error at line 1' },
      }),
    );
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Importar copia'));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(shown()).toEqual([
      ['error', 'El archivo de copia no contiene JSON válido o no tiene la estructura esperada.'],
    ]);
    expect(fake.callsOf('import_backup')).toEqual([]);
    expect(button('Importar copia').disabled).toBe(false);
  });

  it('shows a refused import as an error toast', async () => {
    const fake = backendWith();
    fake.openDialog = () => Promise.resolve('/home/ana/notas.json');
    fake.respond('import_backup', () =>
      Promise.reject({
        code: 'validation',
        message: 'El archivo de copia no contiene JSON válido o no tiene la estructura esperada.',
        details: { cause: 'syntax error at line 1' },
      }),
    );
    const { shown } = await showSettings(fake);
    await fireEvent.click(button('Importar copia'));
    await settle();
    await fireEvent.click(button('Reemplazar datos'));
    await settle();
    expect(shown()).toEqual([
      ['error', 'El archivo de copia no contiene JSON válido o no tiene la estructura esperada.'],
    ]);
    expect(button('Importar copia').disabled).toBe(false);
  });
});

describe('settings view: updates', () => {
  const fact = (label: string) =>
    screen.getByText(label).nextElementSibling?.textContent.trim() ?? '';

  const found: UpdateCheckResult = {
    status: 'available',
    currentVersion: '1.0.1',
    version: '1.2.0',
    date: '2026-11-20T10:00:00Z',
    notes: 'Novedades:\n- Más rápido',
    rid: 3,
    message: null,
  };

  it('shows the three facts and the automatic check from the record', async () => {
    await showSettings(backendWith({ lastUpdateCheckOn: '2026-12-13', updatesAutoCheck: false }));
    expect(fact('Versión actual')).toBe('v1.0.1');
    expect(fact('Última comprobación')).toBe('13 de diciembre de 2026');
    expect(fact('Estado')).toBe('Sin comprobar');
    const auto = switchNamed('Comprobación automática de actualizaciones');
    expect(auto.checked).toBe(false);
  });

  it('says "Nunca" before the first check and sends the automatic-check switch', async () => {
    const { fake } = await showSettings();
    expect(fact('Última comprobación')).toBe('Nunca');
    const auto = switchNamed('Comprobación automática de actualizaciones');
    expect(auto.checked).toBe(true);
    await fireEvent.click(auto);
    await settle();
    expect(fake.callsOf('update_settings').map((call) => call.args)).toEqual([
      { patch: { updatesAutoCheck: false } },
    ]);
    expect(auto.checked).toBe(false);
  });

  it('checks, offers the found release and installs it from the dialog', async () => {
    const fake = backendWith();
    const answer = deferred<UpdateCheckResult>();
    fake.respond('check_updates', () => answer.promise);
    const download = deferred<undefined>();
    let progress: ((event: import('../src/lib/backend').UpdaterEvent) => void) | null = null;
    fake.downloadAndInstall = (_rid, onEvent) => {
      progress = onEvent;
      return download.promise;
    };
    await showSettings(fake);
    await fireEvent.click(button('Buscar actualizaciones'));
    expect(button(/Comprobando…/).disabled).toBe(true);
    expect(fact('Estado')).toBe('Comprobando…');
    answer.resolve(found);
    await settle();
    expect(fact('Estado')).toBe('Actualización disponible');
    await fireEvent.click(button('Actualización disponible: v1.2.0'));
    const dialog = screen.getByRole('dialog', { name: 'Actualización disponible' });
    expect(dialog.textContent).toContain('v1.2.0');
    expect(dialog.textContent).toContain('Viernes, 20 de noviembre de 2026');
    expect(dialog.querySelector('pre')?.textContent).toBe('Novedades:\n- Más rápido');
    await fireEvent.click(button('Instalar y reiniciar'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fact('Estado')).toBe('Descargando…');
    expect(button('Buscar actualizaciones').disabled).toBe(true);
    expect(switchNamed('Comprobación automática de actualizaciones').disabled).toBe(true);
    expect(screen.getByText('Descargando actualización')).toBeTruthy();
    const send = progress as unknown as (event: import('../src/lib/backend').UpdaterEvent) => void;
    send({ event: 'Started', data: { contentLength: 2000 } });
    send({ event: 'Progress', data: { chunkLength: 500 } });
    await settle();
    expect(screen.getByText('Descargando… 25 %')).toBeTruthy();
    download.resolve(undefined);
    await settle();
    expect(fake.restarts).toBe(1);
    expect(fact('Estado')).toBe('Brivel está al día');
  });

  it('shows a release without date or notes, and Cancelar closes the dialog', async () => {
    const fake = backendWith();
    fake.respond('check_updates', () => ({ ...found, date: null, notes: null }));
    await showSettings(fake);
    await fireEvent.click(button('Buscar actualizaciones'));
    await settle();
    await fireEvent.click(button('Actualización disponible: v1.2.0'));
    const dialog = screen.getByRole('dialog', { name: 'Actualización disponible' });
    expect(dialog.textContent).toContain('Sin fecha');
    expect(dialog.textContent).toContain('Sin notas de versión.');
    await fireEvent.click(button('Cancelar'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(fake.restarts).toBe(0);
  });

  it('shows a failed check with its message', async () => {
    const fake = backendWith();
    fake.respond('check_updates', () => ({
      ...found,
      status: 'error',
      version: null,
      rid: null,
      message: 'No se pudo comprobar',
    }));
    await showSettings(fake);
    await fireEvent.click(button('Buscar actualizaciones'));
    await settle();
    expect(fact('Estado')).toBe('No se pudo comprobar');
    expect(screen.getByRole('alert').textContent).toBe('No se pudo comprobar');
    expect(button('Buscar actualizaciones').disabled).toBe(false);
  });

  it.each([
    ['online', true, 'No se pudo comprobar'],
    ['offline', false, 'No se pudo comprobar: sin conexión a internet'],
  ])('says a failed check once, %s with its reason', async (_name, online, text) => {
    const fake = backendWith({ lastUpdateCheckOn: '2026-12-10' });
    fake.respond('check_updates', () => ({
      ...found,
      status: 'error',
      version: null,
      rid: null,
      message: 'No se pudo comprobar',
    }));
    await showSettings(fake);
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
    await fireEvent.click(button('Buscar actualizaciones'));
    await settle();
    expect(screen.getAllByText(/No se pudo comprobar/)).toHaveLength(1);
    expect(fact('Estado')).toBe(text);
    expect(screen.getByRole('alert').textContent).toBe(text);
  });

  it('shows a failed install in the state, once', async () => {
    const fake = backendWith();
    fake.respond('check_updates', () => found);
    fake.downloadAndInstall = () => Promise.reject(new Error('error sending request'));
    await showSettings(fake);
    await fireEvent.click(button('Buscar actualizaciones'));
    await settle();
    await fireEvent.click(button('Actualización disponible: v1.2.0'));
    await fireEvent.click(button('Instalar y reiniciar'));
    await settle();
    expect(fact('Estado')).toBe(
      'No se pudo descargar la actualización. Comprueba tu conexión e inténtalo de nuevo.',
    );
    expect(screen.getAllByText(/No se pudo descargar/)).toHaveLength(1);
  });

  it('keeps the store’s state when the view is shown again', async () => {
    const fake = backendWith();
    fake.respond('check_updates', () => found);
    const { updates } = await showSettings(fake);
    await updates.check();
    unmount?.();
    const { render } = await import('@testing-library/svelte');
    const { default: SettingsView } = await import('../src/views/settings/SettingsView.svelte');
    const again = render(SettingsView);
    unmount = () => {
      again.unmount();
    };
    await settle();
    await waitFor(() => {
      expect(button('Actualización disponible: v1.2.0')).toBeTruthy();
    });
  });
});
