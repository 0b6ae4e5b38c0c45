// Staging a self-update on the simulator: a newer executable, signed, offered by the feed.
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Simulator } from '../../../tools/veltra-sim/simulator';

export const offeredVersion = '99.0.0';

/** The base64 text of the minisign signature file, as the manifest carries it. Signed the way the
 * release tooling signs: the trusted comment names the version, which the overlay checks against
 * the announced one. */
export async function signatureOf(file: string, secretKey: string, version: string): Promise<string> {
  execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-x', `${file}.minisig`, '-t', `version:${version} file:pnj-veltra`], {
    stdio: 'ignore',
  });
  return (await readFile(`${file}.minisig`)).toString('base64');
}

/** Puts `bytes` on the simulator as version 99.0.0's Linux executable, signed with `secretKey`
 * as `signedVersion` (99.0.0 unless a test replays another version's signature; the signing copy
 * is written in `folder`), and has the feed offer it. */
export async function offerExecutable(
  simulator: Simulator,
  folder: string,
  bytes: string,
  secretKey: string,
  signedVersion = offeredVersion,
): Promise<void> {
  const name = `pnj-veltra-${offeredVersion}`;
  const file = join(folder, name);
  await writeFile(file, bytes);
  await simulator.putFile(name, bytes);
  await simulator.setUpdateManifest({
    version: offeredVersion,
    notes: 'e2e',
    pub_date: '2024-05-01T12:00:00Z',
    platforms: { 'windows-x86_64': { url: `${simulator.baseUrl}/files/setup.msi`, signature: 'c2ln' } },
    executables: {
      'linux-x86_64': { url: `${simulator.baseUrl}/files/${name}`, signature: await signatureOf(file, secretKey, signedVersion) },
    },
  });
}
