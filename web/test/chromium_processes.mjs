// The processes of one chromium (found by its profile folder) and of all its
// descendants, read from /proc: CPU time and resident memory, by process kind
// (browser, renderer, gpu-process, utility, zygote).
import fs from 'node:fs';

const ticksPerSecond = 100; // USER_HZ on Linux
const pageBytes = 4096;

function readProcesses() {
  const processes = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processes.set(Number(entry), {
        parent: Number(fields[1]),
        cpuSeconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond,
        residentBytes: Number(fields[21]) * pageBytes,
        cmd: fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8'),
      });
    } catch {
      // the process ended meanwhile
    }
  }
  return processes;
}

// { kind: { cpuSeconds, residentBytes, pids } } for the browser whose
// profile is `profile`; resident memory counts pages shared between the
// processes once per process.
export function chromiumProcesses(profile) {
  const processes = readProcesses();
  let root = null;
  for (const [pid, p] of processes) {
    if (p.cmd.includes(`--user-data-dir=${profile}`) && !p.cmd.includes('--type=')) root = pid;
  }
  const kinds = {};
  if (root === null) return kinds;
  for (const [pid, p] of processes) {
    let ancestor = pid;
    while (ancestor && ancestor !== root) ancestor = processes.get(ancestor)?.parent;
    if (ancestor !== root) continue;
    const kind = (p.cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
    const sum = (kinds[kind] ||= { cpuSeconds: 0, residentBytes: 0, pids: [] });
    sum.cpuSeconds += p.cpuSeconds;
    sum.residentBytes += p.residentBytes;
    sum.pids.push(pid);
  }
  return kinds;
}

export function totalOf(kinds, field) {
  return Object.values(kinds).reduce((sum, kind) => sum + kind[field], 0);
}
