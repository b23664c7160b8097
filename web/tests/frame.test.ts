import { fireEvent, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { BackendEventName, BackendEvents } from '../src/lib/types';

import { deferred, FakeBackend, settle } from './support/fake-backend';
import { snapshot } from './support/records';

const record = (theme: string) => ({
  theme,
  notificationsEnabled: false,
  reminderTime: '08:00',
  lastNotifiedOn: null,
  lastRolloverOn: null,
  schemaHint: 1,
  updatesAutoCheck: true,
  lastUpdateCheckOn: null,
});

let unmount: (() => void) | null = null;

// A fresh page: new singletons, a fake backend, then the frame. `render` comes from the same
// fresh module graph so that it mounts with the same Svelte runtime as the frame.
async function showFrame(fake = new FakeBackend().respond('get_settings', () => record('system'))) {
  vi.resetModules();
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => ({ matches: false, addEventListener: vi.fn(), removeEventListener: vi.fn() })),
  );
  const { setBackend } = await import('../src/lib/backend');
  setBackend(fake);
  const { default: App } = await import('../src/App.svelte');
  const { toasts } = await import('../src/stores/toasts.svelte');
  const { settings } = await import('../src/stores/settings.svelte');
  const { render } = await import('@testing-library/svelte');
  const result = render(App);
  unmount = () => {
    result.unmount();
  };
  await settle();
  return { fake, result, toasts, settings };
}

const root = () => document.documentElement;
const heading = () => document.querySelector('.topbar .heading')?.textContent;
const viewTitle = () => screen.getByRole('heading', { level: 1 }).textContent;
const navButton = (label: string) =>
  screen.getByRole('button', { name: label, current: undefined });

describe('the frame', () => {
  afterEach(() => {
    unmount?.();
    unmount = null;
    document.body.innerHTML = '';
    vi.unstubAllGlobals();
  });

  it('shows the brand, the five views in the sidebar and today first', async () => {
    await showFrame();
    const nav = screen.getByRole('navigation', { name: 'Navegación principal' });
    expect([...nav.querySelectorAll('button')].map((button) => button.textContent.trim())).toEqual([
      'Hoy',
      'Retos',
      'Tareas',
      'Estadísticas',
      'Ajustes',
    ]);
    expect(document.querySelector('.brand')?.textContent.replace(/\s+/g, '')).toBe('BBrivel');
    expect(window.location.hash).toBe('#/today');
    expect(document.title).toBe('Hoy · Brivel');
    expect(heading()).toBe('Hoy');
    expect(navButton('Hoy').getAttribute('aria-current')).toBe('page');
  });

  it('navigates with the sidebar, marking the active view and naming the document', async () => {
    await showFrame();
    await fireEvent.click(navButton('Tareas'));
    expect(window.location.hash).toBe('#/tasks');
    expect(viewTitle()).toBe('Tareas');
    expect(document.title).toBe('Tareas · Brivel');
    expect(navButton('Tareas').getAttribute('aria-current')).toBe('page');
    expect(navButton('Hoy').hasAttribute('aria-current')).toBe(false);
  });

  it('follows the hash, the challenge detail included', async () => {
    await showFrame();
    window.location.hash = '#/challenges/abc';
    await waitFor(() => {
      expect(document.title).toBe('Detalle del reto · Brivel');
    });
    expect(heading()).toBe('Detalle del reto');
    // The fake backend knows no challenge "abc": the detail offers the way back to the list.
    await fireEvent.click(await screen.findByRole('button', { name: 'Volver a retos' }));
    expect(window.location.hash).toBe('#/challenges');
    expect(document.title).toBe('Retos · Brivel');
  });

  it('answers the shortcuts, but not while typing or with a modifier', async () => {
    await showFrame();
    await fireEvent.keyDown(window, { key: '4' });
    expect(document.title).toBe('Estadísticas · Brivel');
    await fireEvent.keyDown(window, { key: '2', metaKey: true });
    await fireEvent.keyDown(window, { key: '2', ctrlKey: true });
    await fireEvent.keyDown(window, { key: '2', altKey: true });
    expect(document.title).toBe('Estadísticas · Brivel');

    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    await fireEvent.keyDown(field, { key: '3' });
    expect(document.title).toBe('Estadísticas · Brivel');
    field.remove();

    const asked = vi.fn();
    window.addEventListener('shortcut-new', asked);
    await fireEvent.keyDown(window, { key: 'n' });
    window.removeEventListener('shortcut-new', asked);
    expect(asked).toHaveBeenCalledTimes(1);
  });

  it('cycles the theme with the top-bar button, locally only', async () => {
    const { fake } = await showFrame();
    fake.calls.length = 0;
    const button = screen.getByRole('button', { name: 'Cambiar tema' });
    expect(button.getAttribute('title')).toBe('Tema actual: sistema');
    await fireEvent.click(button);
    expect(root().getAttribute('data-theme')).toBe('light');
    expect(button.getAttribute('title')).toBe('Tema actual: claro');
    expect(button.querySelector('svg')?.getAttribute('data-icon')).toBe('sun');
    await fireEvent.click(button);
    expect(root().getAttribute('data-theme')).toBe('dark');
    expect(button.getAttribute('title')).toBe('Tema actual: oscuro');
    expect(button.querySelector('svg')?.getAttribute('data-icon')).toBe('moon');
    expect(window.localStorage.getItem('brivel-theme')).toBe('dark');
    expect(fake.calls).toEqual([]);
  });

  it('paints with the stored theme first, then takes the settings record', async () => {
    window.localStorage.setItem('brivel-theme', 'dark');
    const answer = deferred<unknown>();
    const fake = new FakeBackend().respond('get_settings', () => answer.promise);
    const seen: (string | null)[] = [];
    await showFrame(fake);
    // The frame is shown and get_settings has not answered yet.
    seen.push(root().getAttribute('data-theme'));
    answer.resolve(record('light'));
    await settle();
    seen.push(root().getAttribute('data-theme'));
    expect(seen).toEqual(['dark', 'light']);
    expect(window.localStorage.getItem('brivel-theme')).toBe('light');
  });

  it('replaces a theme chosen with the button when the settings record arrives again', async () => {
    const { fake, settings } = await showFrame(
      new FakeBackend().respond('get_settings', () => record('light')),
    );
    expect(root().getAttribute('data-theme')).toBe('light');
    await fireEvent.click(screen.getByRole('button', { name: 'Cambiar tema' }));
    expect(root().getAttribute('data-theme')).toBe('dark');
    fake.emit('data-changed', { scope: 'settings' });
    await settle();
    expect(settings.data?.theme).toBe('light');
    expect(root().getAttribute('data-theme')).toBe('light');
  });

  it('shows toasts with their roles, and closes one with its button', async () => {
    const { toasts } = await showFrame();
    toasts.success('Tarea creada.');
    toasts.error('Los datos no son válidos.');
    await settle();
    const area = screen.getByRole('region', { name: 'Notificaciones' });
    expect(area.querySelectorAll('[role="status"]')).toHaveLength(1);
    expect(screen.getByRole('alert').textContent).toContain('Los datos no son válidos.');
    const closers = screen.getAllByRole('button', { name: 'Cerrar notificación' });
    await fireEvent.click(closers[0] as HTMLElement);
    expect(area.textContent).not.toContain('Tarea creada.');
    expect(area.textContent).toContain('Los datos no son válidos.');
  });

  it('shows the day notice on a new day and hides it with its button', async () => {
    const { fake } = await showFrame();
    fake.emit('day-changed', { date: '2026-11-10' });
    await settle();
    expect(screen.getByText('Nuevo día: se actualizaron tus retos')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Cerrar aviso' }));
    expect(screen.queryByText('Nuevo día: se actualizaron tus retos')).toBeNull();
  });

  it('subscribes once when shown and unsubscribes when taken down', async () => {
    const { fake, result } = await showFrame();
    expect(fake.listenerCount('data-changed')).toBe(1);
    expect(fake.listenerCount('day-changed')).toBe(1);
    expect(fake.callsOf('get_settings')).toHaveLength(1);
    result.unmount();
    unmount = null;
    expect(fake.listenerCount('data-changed')).toBe(0);
    expect(fake.listenerCount('day-changed')).toBe(0);
  });

  it('listens to the backend events before the first view asks for its data', async () => {
    const order: string[] = [];
    class Recording extends FakeBackend {
      override invoke(command: string, args: Record<string, unknown>) {
        order.push(command);
        return super.invoke(command, args);
      }
      override listen<E extends BackendEventName>(
        event: E,
        handler: (payload: BackendEvents[E]) => void,
      ) {
        order.push(`listen ${event}`);
        return super.listen(event, handler);
      }
    }
    const fake = new Recording()
      .respond('get_settings', () => record('system'))
      .respond('today_snapshot', () => snapshot([]));
    await showFrame(fake);
    const first = order.indexOf('today_snapshot');
    expect(first).toBeGreaterThan(-1);
    expect(order.slice(0, first)).toEqual(
      expect.arrayContaining(['listen data-changed', 'listen day-changed']),
    );
  });

  it('adds the page description', async () => {
    await showFrame();
    expect(document.querySelector('meta[name="description"]')?.getAttribute('content')).toBe(
      'Brivel, tu panel local de retos y tareas.',
    );
  });
});
