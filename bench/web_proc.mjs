// What the browser benchmarks share: figures (quantiles, milliseconds,
// MiB) and the browser's processes read from /proc: its renderers, the one
// that runs a page, each thread's processor time and a process's resident
// memory; Chromium as puppeteer-core drives it, whose DevTools protocol
// figures (a page's metrics, its processes, its CPU slowed) only it has.
import { readdirSync, readFileSync } from 'node:fs';
import { launchEngine } from '../tests/web/driver/index.mjs';

// The tests' Chromium (tests/web/driver/chromium.mjs), as puppeteer-core's own browser.
export const launchChromium = async (nodeModules, options) =>
  (await launchEngine('chromium', nodeModules, options)).browser;

export const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
};
export const ms = (x) => `${x.toFixed(2)} ms`;
export const sleep = (t) => new Promise((r) => setTimeout(r, t));

// The browser's renderer processes (its descendants started as renderers),
// the nanoseconds all their threads have run (schedstat's first field), and
// the one that runs a page: the one whose threads ran through the page's
// 300 ms of busy work.
export function rendererPids(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* gone */ }
  }
  const found = [], queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    for (const child of children.get(pid) || []) {
      queue.push(child);
      try {
        if (readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) found.push(child);
      } catch { /* gone */ }
    }
  }
  return found;
}
export async function rendererOf(page, root) {
  const pids = rendererPids(root);
  const before = pids.map((pid) => threadsNs([pid]));
  await page.evaluate(() => { for (const t = performance.now(); performance.now() - t < 300;); });
  const ran = pids.map((pid, i) => threadsNs([pid]) - before[i]);
  const busiest = ran.indexOf(Math.max(...ran));
  if (ran[busiest] < 250e6) throw new Error('no renderer ran the page\'s busy work');
  return pids[busiest];
}
// Each thread of a process: its name and the nanoseconds it has run.
export function threadTimes(pid) {
  const times = new Map();
  let tasks = [];
  try { tasks = readdirSync(`/proc/${pid}/task`); } catch { return times; }
  for (const task of tasks) {
    try {
      times.set(task, { name: readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim(),
                        ns: Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) });
    } catch { /* gone */ }
  }
  return times;
}
export function threadsNs(pids) {
  let ns = 0;
  for (const pid of pids) for (const t of threadTimes(pid).values()) ns += t.ns;
  return ns;
}
// The thread that ran most between two readings of threadTimes, and its share of a core.
export function busiest(before, after, wallNs) {
  let top = { name: 'none', ns: 0 };
  for (const [task, t] of after) {
    const ran = t.ns - (before.get(task)?.ns ?? 0);
    if (ran > top.ns) top = { name: t.name, ns: ran };
  }
  return `${top.name} ${((100 * top.ns) / wallNs).toFixed(3)}%`;
}
export const mib = (x) => `${(x / 1048576).toFixed(1)} MiB`;

// A process's memory, in bytes, from /proc/PID/smaps_rollup: `private`, its
// own pages (clean and dirty; what ending it would give back), and `resident`,
// every page it has in memory, those it shares with the browser's other
// processes included.
export function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kib = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text) || [0, NaN])[1]);
  return { private: 1024 * (kib('Private_Clean') + kib('Private_Dirty')), resident: 1024 * kib('Rss') };
}
