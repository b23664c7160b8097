import { mount } from 'svelte';

import './app.css';
import App from './App.svelte';
import { toasts, type ToastSeverity } from './stores/toasts.svelte';

const target = document.getElementById('app');
if (target === null) throw new Error('the page has no #app element');

mount(App, { target });

// Only while WebDriver drives the window: lets the end-to-end tests raise a toast through the
// real toast queue before any view of the foundation raises one of its own.
if (navigator.webdriver) {
  Object.defineProperty(window, '__BRIVEL_E2E__', {
    value: Object.freeze({
      toast: (severity: ToastSeverity, message: string) => toasts[severity](message),
    }),
  });
}
