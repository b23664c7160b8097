// The colour theme: the user's choice ("light", "dark" or "system"), what it resolves to, and
// the `data-theme` attribute of the root element that switches the design tokens. The choice is
// remembered in local storage; the settings record, whenever it arrives, replaces it.

import type { ThemeChoice } from '../lib/types';

export const themeStorageKey = 'brivel-theme';
export type ResolvedTheme = 'light' | 'dark';

const cycleOrder: readonly ThemeChoice[] = ['light', 'dark', 'system'];
const darkQuery = '(prefers-color-scheme: dark)';

export function isThemeChoice(value: unknown): value is ThemeChoice {
  return value === 'light' || value === 'dark' || value === 'system';
}

export function nextThemeChoice(choice: ThemeChoice): ThemeChoice {
  return cycleOrder[(cycleOrder.indexOf(choice) + 1) % cycleOrder.length] ?? 'light';
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(darkQuery).matches;
}

/** The stored choice; anything else, or storage that cannot be read, counts as "system". */
export function readStoredTheme(): ThemeChoice {
  try {
    const stored = window.localStorage.getItem(themeStorageKey);
    return isThemeChoice(stored) ? stored : 'system';
  } catch {
    return 'system';
  }
}

export class ThemeStore {
  choice = $state<ThemeChoice>('system');
  resolved = $state<ResolvedTheme>('light');

  /** Reads the stored choice and applies it; run before the first paint. */
  init(): void {
    this.choice = readStoredTheme();
    this.#apply();
  }

  /** Follows the system preference while the choice is "system"; returns the undo. */
  followSystem(): () => void {
    if (typeof window.matchMedia !== 'function') return () => undefined;
    const query = window.matchMedia(darkQuery);
    const onChange = () => {
      if (this.choice === 'system') this.resolved = systemPrefersDark() ? 'dark' : 'light';
    };
    query.addEventListener('change', onChange);
    return () => {
      query.removeEventListener('change', onChange);
    };
  }

  set(choice: ThemeChoice): void {
    this.choice = choice;
    this.#apply();
    try {
      window.localStorage.setItem(themeStorageKey, choice);
    } catch {
      // Not remembered: the theme stays applied until the page closes.
    }
  }

  hydrate(choice: ThemeChoice): void {
    if (choice === this.choice) this.#apply();
    else this.set(choice);
  }

  cycle(): void {
    this.set(nextThemeChoice(this.choice));
  }

  #apply(): void {
    this.resolved =
      this.choice === 'system' ? (systemPrefersDark() ? 'dark' : 'light') : this.choice;
    const root = document.documentElement;
    if (this.choice === 'system') root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', this.choice);
  }
}

export const theme = new ThemeStore();
