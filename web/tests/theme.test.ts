import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  nextThemeChoice,
  readStoredTheme,
  ThemeStore,
  themeStorageKey,
} from '../src/stores/theme.svelte';

/** A system colour-scheme preference the test can change. */
function fakeSystemPreference(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  );
  return {
    set(next: boolean) {
      dark = next;
      for (const listener of listeners) listener();
    },
    listeners,
  };
}

const root = () => document.documentElement;

describe('theme store', () => {
  beforeEach(() => {
    fakeSystemPreference(false);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('cycles light → dark → system → light', () => {
    expect(nextThemeChoice('light')).toBe('dark');
    expect(nextThemeChoice('dark')).toBe('system');
    expect(nextThemeChoice('system')).toBe('light');

    const store = new ThemeStore();
    store.init();
    const seen: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      store.cycle();
      seen.push(`${store.choice}/${store.resolved}/${root().getAttribute('data-theme')}`);
    }
    expect(seen).toEqual([
      'light/light/light',
      'dark/dark/dark',
      'system/light/null',
      'light/light/light',
    ]);
    expect(window.localStorage.getItem(themeStorageKey)).toBe('light');
  });

  it('reads the stored choice before the first paint', () => {
    window.localStorage.setItem(themeStorageKey, 'dark');
    const store = new ThemeStore();
    store.init();
    expect(store.choice).toBe('dark');
    expect(store.resolved).toBe('dark');
    expect(root().getAttribute('data-theme')).toBe('dark');
  });

  it('counts any other stored value, or unreadable storage, as "system"', () => {
    window.localStorage.setItem(themeStorageKey, 'blue');
    expect(readStoredTheme()).toBe('system');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readStoredTheme()).toBe('system');
  });

  it('keeps the theme applied when storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    const store = new ThemeStore();
    store.init();
    store.set('dark');
    expect(store.choice).toBe('dark');
    expect(root().getAttribute('data-theme')).toBe('dark');
  });

  it('resolves "system" from the system preference and follows its changes', () => {
    const system = fakeSystemPreference(true);
    const store = new ThemeStore();
    store.init();
    expect(store.choice).toBe('system');
    expect(store.resolved).toBe('dark');
    expect(root().hasAttribute('data-theme')).toBe(false);

    const stop = store.followSystem();
    system.set(false);
    expect(store.resolved).toBe('light');

    store.set('dark');
    system.set(true);
    system.set(false);
    expect(store.resolved).toBe('dark');

    stop();
    expect(system.listeners.size).toBe(0);
  });

  it('hydrates: the same choice is applied again, another one is set and stored', () => {
    const store = new ThemeStore();
    store.init();
    store.set('light');
    root().removeAttribute('data-theme');
    window.localStorage.removeItem(themeStorageKey);

    store.hydrate('light');
    expect(root().getAttribute('data-theme')).toBe('light');
    expect(window.localStorage.getItem(themeStorageKey)).toBeNull();

    store.hydrate('dark');
    expect(store.choice).toBe('dark');
    expect(window.localStorage.getItem(themeStorageKey)).toBe('dark');
  });
});
