#!/usr/bin/env node
// Start-up of the window: the time from starting the program to the page's first command, and
// the memory (PSS) of the program and its WebKit processes together once the page is up. The
// program always renders in software (hardware acceleration off), so that is what is measured.
//
//   node bench/window_startup.mjs [runs]      (default 7; needs the built program and Xvfb)
//
// Each run starts `brivel` with a fresh data directory (so the database is created as on a
// first start) and waits for its log record "first command served": the placeholder page (or
// the front end) calls a command as soon as its script runs. Memory is read 2 s later from
// /proc/PID/smaps_rollup of the program and every process below it. Beside the wall-clock time
// it reports the CPU time all those processes used until the first command, which other load on
// the machine distorts much less. The first run pays for a cold file cache and is reported apart.
// Figures are reported, never asserted. The environment passes through (e.g. NO_AT_BRIDGE=1 to
// leave out the accessibility bus, which a fresh session bus has to start).

import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = process.env.BUILD_DIR ?? 'build';
const binary =
  process.env.BRIVEL_BINARY ?? join(isAbsolute(buildDir) ? buildDir : join(root, buildDir), 'brivel');
const runs = Number(process.argv[2] ?? 7);

function children() {
  const byParent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(entry));
    } catch {
      // ended while we looked
    }
  }
  return byParent;
}

function processTree(pid) {
  const byParent = children();
  const tree = [pid];
  for (let i = 0; i < tree.length; i += 1) tree.push(...(byParent.get(tree[i]) ?? []));
  return tree;
}

function name(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

// User plus system CPU time of a process so far, in milliseconds.
const ticksPerSecond = 100;
function cpuMs(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond;
  } catch {
    return 0;
  }
}

function pssKiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

async function once() {
  const dataDir = mkdtempSync(join(tmpdir(), 'brivel-bench-'));
  const started = performance.now();
  const app = spawn(binary, ['--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, NO_COLOR: '1', BRIVEL_LOG: 'info,brivel_lib=debug' },
  });
  let output = '';
  const firstCommand = new Promise((resolveFirst, rejectFirst) => {
    app.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('first command served')) resolveFirst(performance.now());
    });
    app.stderr.on('data', (chunk) => (output += chunk));
    app.on('exit', (code) => rejectFirst(new Error(`brivel ended (${code}):\n${output}`)));
  });
  const timeout = sleep(30000).then(() => {
    throw new Error(`no command within 30 s:\n${output}`);
  });
  try {
    const ready = await Promise.race([firstCommand, timeout]);
    const cpu = processTree(app.pid).reduce((sum, pid) => sum + cpuMs(pid), 0);
    await sleep(2000);
    const tree = processTree(app.pid);
    const memory = tree.map((pid) => ({ pid, name: name(pid), pssKiB: pssKiB(pid) }));
    return { startupMs: ready - started, cpuMs: cpu, memory };
  } finally {
    const tree = processTree(app.pid);
    for (const pid of tree) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    rmSync(dataDir, { recursive: true, force: true });
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  console.log(`window start-up, ${runs} runs of ${binary} (hardware acceleration off)`);
  const results = [];
  for (let i = 0; i < runs; i += 1) {
    const result = await once();
    const totalMiB = result.memory.reduce((sum, p) => sum + p.pssKiB, 0) / 1024;
    const parts = result.memory
      .map((p) => `${p.name} ${(p.pssKiB / 1024).toFixed(1)}`)
      .join(', ');
    console.log(
      `run ${i + 1}${i === 0 ? ' (cold)' : ''}: first command after ${result.startupMs.toFixed(0)} ms ` +
        `(CPU ${result.cpuMs.toFixed(0)} ms); ` +
        `PSS ${totalMiB.toFixed(1)} MiB (${parts})`,
    );
    results.push({ startupMs: result.startupMs, cpuMs: result.cpuMs, totalMiB });
    await sleep(500);
  }
  const warm = results.length > 1 ? results.slice(1) : results;
  const times = warm.map((r) => r.startupMs);
  const memory = warm.map((r) => r.totalMiB);
  const cpu = warm.map((r) => r.cpuMs);
  console.log(
    `warm runs: first command median ${median(times).toFixed(0)} ms ` +
      `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}); ` +
      `CPU until then median ${median(cpu).toFixed(0)} ms; ` +
      `PSS median ${median(memory).toFixed(1)} MiB ` +
      `(min ${Math.min(...memory).toFixed(1)}, max ${Math.max(...memory).toFixed(1)})`,
  );
}

// Run inside a private X server and session bus, like the end-to-end tests.
if (!process.env.BRIVEL_BENCH_INSIDE) {
  const child = spawn(
    'dbus-run-session',
    ['--', 'xvfb-run', '-a', '-s', '-screen 0 1280x1024x24', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, BRIVEL_BENCH_INSIDE: '1', BRIVEL_BINARY: binary } },
  );
  child.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
