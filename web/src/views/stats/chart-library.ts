// The chart library and its stylesheet, fetched the first time a chart is drawn and kept for the
// life of the page. The library is a chunk of its own (vite.config.ts) and the stylesheet a file
// of its own, so neither weighs on the start of the page or on the other views.

import type uPlot from 'uplot';
import stylesheetUrl from 'uplot/dist/uPlot.min.css?url';

export type ChartLibrary = typeof uPlot;

/**
 * Marks on the page's performance timeline: when the library was asked for, and when it was ready
 * (the window's custom scheme leaves no resource entries, so these are what tests and the window
 * benchmark can see of the fetch).
 */
export const chartLibraryMarks = {
  requested: 'chart-library-requested',
  ready: 'chart-library-ready',
} as const;

function mark(name: string): void {
  // The timeline is a diagnostic: a page without one still draws.
  if (typeof performance.mark === 'function') performance.mark(name);
}

let library: Promise<ChartLibrary> | null = null;
let stylesheet: Promise<void> | null = null;

/** Adds the library's stylesheet to the document once; a failed one is taken out again. */
function addStylesheet(): Promise<void> {
  stylesheet ??= new Promise<void>((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = stylesheetUrl;
    link.dataset['chartLibrary'] = '';
    link.addEventListener('load', () => {
      resolve();
    });
    link.addEventListener('error', () => {
      link.remove();
      stylesheet = null;
      reject(new Error(`the chart stylesheet did not load: ${stylesheetUrl}`));
    });
    document.head.append(link);
  });
  return stylesheet;
}

/** Whether the Intl formatters accept `tag`. */
function validLanguage(tag: string): boolean {
  try {
    return Intl.NumberFormat.supportedLocalesOf(tag).length > 0;
  } catch {
    return false;
  }
}

/**
 * Imports the library. It builds a number formatter for the browser's language while it loads,
 * which fails outright when that language is not a valid tag: the web view reports "C" under a
 * POSIX locale. The interface is Spanish, so meanwhile the page's language reads "es-ES".
 */
async function importLibrary(): Promise<ChartLibrary> {
  if (validLanguage(navigator.language)) return (await import('uplot')).default;
  Object.defineProperty(navigator, 'language', { configurable: true, get: () => 'es-ES' });
  try {
    return (await import('uplot')).default;
  } finally {
    // Back to the browser's own value, which lives on the prototype.
    Reflect.deleteProperty(navigator, 'language');
  }
}

/**
 * The chart library, ready to draw once its stylesheet applies. A failure is passed on and
 * forgotten, so that the next chart asks again.
 */
export function loadChartLibrary(): Promise<ChartLibrary> {
  if (library !== null) return library;
  mark(chartLibraryMarks.requested);
  library = Promise.all([importLibrary(), addStylesheet()]).then(
    ([Library]) => {
      mark(chartLibraryMarks.ready);
      return Library;
    },
    (error: unknown) => {
      library = null;
      throw error;
    },
  );
  return library;
}
