// Before every test: an empty page and storage, the hash cleared, fake-free timers.

import { afterEach, beforeEach, vi } from 'vitest';

beforeEach(() => {
  window.localStorage.clear();
  window.history.replaceState(null, '', '/');
  document.documentElement.removeAttribute('data-theme');
  document.title = '';
});

afterEach(() => {
  vi.useRealTimers();
});
