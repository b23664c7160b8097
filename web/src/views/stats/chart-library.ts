// The chart library and its stylesheet, fetched the first time a chart is drawn and kept for the
// life of the page. The library is a chunk of its own (vite.config.ts) and the stylesheet a file
// of its own, so neither weighs on the start of the page or on the other views.

import type uPlot from 'uplot';
import stylesheetUrl from 'uplot/dist/uPlot.min.css?url';

export type ChartLibrary = typeof uPlot;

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

/**
 * The chart library, ready to draw once its stylesheet applies. A failure is passed on and
 * forgotten, so that the next chart asks again.
 */
export function loadChartLibrary(): Promise<ChartLibrary> {
  library ??= Promise.all([import('uplot'), addStylesheet()]).then(
    ([module]) => module.default,
    (error: unknown) => {
      library = null;
      throw error;
    },
  );
  return library;
}
