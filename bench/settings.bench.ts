// The repair every start runs on the stored settings, timed against parsing the same text:
// a heavy but plausible document (many profiles, favourites, own positions and NPC records).
// Figures are printed, never asserted: the machines running this are shared and noisy.
import { expect, test } from 'vitest';
import { repairSettings } from '../ui/settings/document';
import { median } from './support/stats';

const RUNS = 40;

function heavyDocument(): unknown {
  const profiles = Array.from({ length: 20 }, (_, p) => ({
    id: `p${p.toString(36)}`,
    name: `  Profil ${p} `,
    favorites: Array.from({ length: 300 }, (_, f) => (f % 3 === 0 ? `c${f}` : f + 1)),
  }));
  const customs = Array.from({ length: 500 }, (_, c) => ({
    id: `c${c}`,
    kind: 'position',
    name: `Position ${c}`,
    x: c - 250,
    y: 250 - c,
    icon: c % 7 === 0 ? c % 16 : 'gem',
    color: c % 2 ? '#ABC' : '#efb504',
    zaap: c % 5 ? null : { x: 1, y: 2 },
  }));
  const record = <T,>(count: number, value: (i: number) => T) =>
    Object.fromEntries(Array.from({ length: count }, (_, i) => [String(i + 1), value(i)]));
  return {
    schemaVersion: 2,
    language: 'fr',
    opacity: 0.9,
    theme: 'standard',
    header: 'banner',
    profiles,
    profile: 'p3',
    zaapDefault: true,
    antiLag: 3,
    zaapOn: record(2000, (i) => i % 2 === 0),
    zaapFor: record(1000, (i) => ({ x: i, y: -i })),
    fixes: record(1000, (i) => ({ x: -i, y: i })),
    customs,
  };
}

function timeRuns(run: () => unknown): number {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i += 1) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return median(times);
}

test('settings repair at start, against parsing the same document', () => {
  const text = JSON.stringify(heavyDocument());
  const parsed = JSON.parse(text);
  const parseMs = timeRuns(() => JSON.parse(text));
  const repairMs = timeRuns(() => repairSettings(parsed, 'fr'));
  console.log(
    `settings repair: ${(text.length / 1024).toFixed(0)} KiB document, parse ${parseMs.toFixed(2)} ms, ` +
      `repair ${repairMs.toFixed(2)} ms, ratio repair/parse ${(repairMs / parseMs).toFixed(2)}`,
  );
  expect(repairSettings(parsed, 'fr').customs).toHaveLength(500);
});

test('settings repair of names holding long inner runs of blanks, against parsing them', () => {
  // Trimming must stay linear: a stored name with tens of thousands of inner blanks once froze the start.
  const blanks = 80_000;
  const text = JSON.stringify({
    profiles: [{ id: 'p1', name: `a${' '.repeat(blanks)}b` }],
    customs: [{ id: 'c1', kind: 'position', name: ` x${'\u3000'.repeat(blanks)}y `, x: 0, y: 0 }],
  });
  const parsed = JSON.parse(text);
  const parseMs = timeRuns(() => JSON.parse(text));
  const repairMs = timeRuns(() => repairSettings(parsed, 'fr'));
  console.log(
    `settings repair, names with ${blanks} inner blanks: parse ${parseMs.toFixed(2)} ms, ` +
      `repair ${repairMs.toFixed(2)} ms, ratio repair/parse ${(repairMs / parseMs).toFixed(2)} (goal: under 1)`,
  );
  expect(repairSettings(parsed, 'fr').profiles[0].name).toBe('Profil');
});
