// Memory of a process tree as the kernel accounts it: proportional set size (PSS) from
// /proc/PID/smaps_rollup, per process and summed over a process and all its descendants.
import { readdirSync, readFileSync } from 'node:fs';

/** What one process holds, in KiB. */
export interface ProcessMemory {
  pid: number;
  /** The kernel's short name of the process (at most 15 characters). */
  name: string;
  pss: number;
  /** PSS of anonymous memory: heaps, stacks, JavaScript and malloc arenas. */
  pssAnon: number;
  /** PSS of mapped files: code and data of the libraries, fonts, caches. */
  pssFile: number;
  /** PSS of shared memory: buffers shared with other processes, graphics among them. */
  pssShmem: number;
}

/** Reads one field of smaps_rollup ("Pss:", "Pss_Anon:" …) in KiB; 0 when absent. */
export function rollupField(rollup: string, field: string): number {
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup);
  return match ? Number(match[1]) : 0;
}

/** The parent of each running process, from /proc/PID/stat. */
function parentsOfAll(): Map<number, number> {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name may hold spaces and parentheses: the fields after the last ")" are plain.
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  return parents;
}

/** The process and every process below it, the root first. */
export function processTree(root: number): number[] {
  const parents = parentsOfAll();
  const tree = [root];
  for (let next = 0; next < tree.length; next++) {
    for (const [pid, parent] of parents) if (parent === tree[next]) tree.push(pid);
  }
  return tree;
}

function processMemory(pid: number): ProcessMemory | null {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return {
      pid,
      name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
      pss: rollupField(rollup, 'Pss'),
      pssAnon: rollupField(rollup, 'Pss_Anon'),
      pssFile: rollupField(rollup, 'Pss_File'),
      pssShmem: rollupField(rollup, 'Pss_Shmem'),
    };
  } catch {
    return null; // gone meanwhile, or a zombie without mappings
  }
}

/** Whether the process has exited but was not yet reaped by its parent. */
export function isZombie(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
  } catch {
    return true;
  }
}

/** How many WebKit helper processes run on the machine outside `tree`. */
export function otherWebKitProcesses(tree: number[]): number {
  const inside = new Set(tree);
  return readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry) || inside.has(Number(entry)) || isZombie(Number(entry))) return false;
    try {
      return readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKit');
    } catch {
      return false;
    }
  }).length;
}

/** Each live process of the tree under `root` with its memory, the root first. */
export function treeMemory(root: number): ProcessMemory[] {
  return processTree(root)
    .map(processMemory)
    .filter((memory): memory is ProcessMemory => memory !== null);
}

/** The role a process of a WebKitGTK program plays: the program itself, or one of WebKit's helpers. */
export type ProcessRole = 'ui' | 'web' | 'network' | 'other';

export function roleOf(memory: ProcessMemory, root: number): ProcessRole {
  if (memory.pid === root) return 'ui';
  if (memory.name.startsWith('WebKitWebProces')) return 'web';
  if (memory.name.startsWith('WebKitNetworkPr')) return 'network';
  return 'other';
}

/** One sample of a tree: the figures of each role summed (a role may have several processes). */
export type RoleMemory = Record<ProcessRole, ProcessMemory>;

export function memoryByRole(root: number): RoleMemory {
  const zero = (role: ProcessRole): ProcessMemory => ({ pid: 0, name: role, pss: 0, pssAnon: 0, pssFile: 0, pssShmem: 0 });
  const byRole: RoleMemory = { ui: zero('ui'), web: zero('web'), network: zero('network'), other: zero('other') };
  for (const memory of treeMemory(root)) {
    const sum = byRole[roleOf(memory, root)];
    sum.pss += memory.pss;
    sum.pssAnon += memory.pssAnon;
    sum.pssFile += memory.pssFile;
    sum.pssShmem += memory.pssShmem;
  }
  return byRole;
}

export const totalPss = (sample: RoleMemory): number => Object.values(sample).reduce((sum, memory) => sum + memory.pss, 0);

export const mib = (kib: number): string => (kib / 1024).toFixed(1);
