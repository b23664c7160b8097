import { flushSync, mount } from 'svelte';

import './app.css';
import App from './App.svelte';
import { toasts, type ToastSeverity } from './stores/toasts.svelte';
import { updates } from './stores/updates.svelte';

const target = document.getElementById('app');
if (target === null) throw new Error('the page has no #app element');

// First of all: an "update-check" from the backend is heard for the whole life of the page.
void updates.init();

mount(App, { target });
// Run the frame's mount effects now rather than with the first frame: they start loading the
// settings and the first view's data, which then travel while the page is laid out and painted
// (in the window that saves about a fifth of a second of start-up).
flushSync();

// Only while WebDriver drives the window: lets the end-to-end tests raise a toast through the
// real toast queue before any view of the foundation raises one of its own.
if (navigator.webdriver) {
  Object.defineProperty(window, '__BRIVEL_E2E__', {
    value: Object.freeze({
      toast: (severity: ToastSeverity, message: string) => toasts[severity](message),
    }),
  });
}
