// The program's processes as /proc shows them, for the window benchmarks: the tree below a
// process, its CPU time (user plus system), the program started on a data directory, and the
// median of a set of figures.

import { readdirSync, readFileSync } from 'node:fs';

export const ticksPerSecond = 100;

/** The fields of /proc/PID/stat after the command name: 1 is the parent, 11 and 12 the CPU ticks. */
export function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** `pid` and every process below it, parents before their children. */
export function processTree(pid) {
  const byParent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const parent = Number(statFields(entry)[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(entry));
    } catch {
      // ended while we looked
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i += 1) tree.push(...(byParent.get(tree[i]) ?? []));
  return tree;
}

/** User plus system CPU time of one process so far, in milliseconds; 0 once it has ended. */
export function cpuMs(pid) {
  try {
    const fields = statFields(pid);
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond;
  } catch {
    return 0;
  }
}

/** The same for `pid` and every process below it. */
export const treeCpuMs = (pid) => processTree(pid).reduce((sum, p) => sum + cpuMs(p), 0);

/** The program the driver started: the process whose command line names the data directory. */
export function programPid(dataDir) {
  for (const entry of readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (cmdline.includes(dataDir) && cmdline.includes('--automation')) return Number(entry);
    } catch {
      // ended while we looked
    }
  }
  throw new Error('the program is not running');
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
