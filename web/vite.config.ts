import { svelte } from '@sveltejs/vite-plugin-svelte';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';

// The desktop shell embeds web/dist byte for byte and serves it under a strict content security
// policy: relative URLs (base './'), fixed file names so the embedded set only changes when the
// code does, plain module files (no inline script, no eval), and the chart library in a chunk of
// its own that loads on first use.
export default defineConfig({
  base: './',
  // svelteTesting acts only under Vitest: the browser build of Svelte and cleanup after each test.
  plugins: [svelte(), svelteTesting()],
  build: {
    target: 'es2022',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: true,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/[name].js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: 'assets/[name][extname]',
        codeSplitting: {
          // The library's script only: its stylesheet's URL belongs to the page that asks for it,
          // and would otherwise pull the chunk in with the first script.
          groups: [{ name: 'uplot', test: /node_modules[\\/]uplot[\\/].*\.js$/ }],
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
    setupFiles: ['tests/support/setup.ts'],
    // Date helpers must hold in a zone with daylight-saving changes.
    env: { TZ: 'Europe/Madrid' },
    restoreMocks: true,
    // The machine is shared with C++ builds: generous limits, so that load never fails a test.
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
