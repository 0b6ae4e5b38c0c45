// The page the floor program loads: as many bytes as the overlay's page, the same background,
// and a report of its first presented frame through the floor's "probe" message handler.
import { readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot } from '../../e2e/native/support/desktop';

/** The built page's size in bytes, every file of ui/dist counted. */
export function overlayPageBytes(): number {
  const dist = join(repoRoot, 'ui/dist');
  return readdirSync(dist, { recursive: true })
    .map((name) => join(dist, String(name)))
    .filter((path) => statSync(path).isFile())
    .reduce((sum, path) => sum + statSync(path).size, 0);
}

/** Writes the floor page into `folder` and gives its path. */
export function writeFloorPage(folder: string, bytes = overlayPageBytes()): string {
  const page = join(folder, 'floor.html');
  writeFileSync(
    page,
    `<!doctype html><body style="background:#26283A;color:#fff">floor page<script>
requestAnimationFrame(() => requestAnimationFrame(() => webkit.messageHandlers.probe.postMessage('interactive ' + (performance.timeOrigin + performance.now()).toFixed(1))));
</script><!--${'x'.repeat(bytes)}--></body>`,
  );
  return page;
}
