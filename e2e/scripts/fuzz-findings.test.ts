// What `make fuzz` does with a finding, on the two planted faults of fuzz/self-test: the run fails,
// the input that found the fault is kept under the build folder's findings/, and the message names
// that file, how to reproduce the fault from it and how to keep it as a regression input; for a
// fault the address sanitizer reports and for one the undefined-behaviour sanitizer reports.
import { execFile } from 'node:child_process';
import { existsSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../native/support/desktop';

const run = promisify(execFile);
const buildDir = join(repoRoot, 'build', 'fuzz-self-test');

let output = '';
let status = 0;

beforeAll(async () => {
  // Findings and scratch corpora of an earlier run would be taken for this one's.
  rmSync(join(buildDir, 'findings'), { recursive: true, force: true });
  rmSync(join(buildDir, 'corpus'), { recursive: true, force: true });
  try {
    const done = await run('scripts/fuzz.sh', ['planted_heap_overflow', 'planted_undefined_behaviour'], {
      cwd: repoRoot,
      env: { ...process.env, FUZZ_BUILD_DIR: buildDir, FUZZ_SEEDS_DIR: 'fuzz/self-test/corpus', FUZZ_SECONDS: '30', UBSAN_OPTIONS: '' },
      timeout: 600_000,
      maxBuffer: 16 << 20,
    });
    output = done.stdout + done.stderr;
  } catch (error) {
    const failed = error as { stdout?: string; stderr?: string; code?: number };
    output = (failed.stdout ?? '') + (failed.stderr ?? '');
    status = failed.code ?? -1;
  }
}, 600_000);

describe('a fuzz run that finds a fault', () => {
  it('fails, and reports each target as failed in its table', () => {
    expect(status, output).not.toBe(0);
    expect(output).toMatch(/^planted_heap_overflow\s+FAIL/m);
    expect(output).toMatch(/^planted_undefined_behaviour\s+FAIL/m);
  });

  it.each([
    ['planted_heap_overflow', /AddressSanitizer: heap-buffer-overflow/],
    ['planted_undefined_behaviour', /runtime error: signed integer overflow/],
  ])('%s: keeps the input under findings/, names it, and it reproduces the fault', async (target, report) => {
    const findings = join(buildDir, 'findings', target);
    const kept = existsSync(findings) ? readdirSync(findings).filter((name) => name.startsWith('crash-')) : [];
    expect(kept, output).toHaveLength(1);
    const input = join(findings, kept[0]);

    const section = output.slice(output.indexOf(`fuzz: ${target} found a fault:`));
    expect(section).toContain(`the input: ${input}`);
    expect(section).toContain(`reproduce: ${join(buildDir, target)} ${input}`);
    expect(section).toContain(`keep it as a regression input: cp ${input} fuzz/regressions/${target}/`);

    const replay = await run(join(buildDir, target), [input], { env: { ...process.env, UBSAN_OPTIONS: '' } }).then(
      () => ({ failed: false, text: '' }),
      (error: { stderr?: string }) => ({ failed: true, text: error.stderr ?? '' }),
    );
    expect(replay.failed).toBe(true);
    expect(replay.text).toMatch(report);
  });
});
