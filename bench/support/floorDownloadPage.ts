// The page the floor program loads to time a download in a bare web view: the same requests as
// the overlay's first download, on the same schedule (the first batch together, then a pool of
// workers each asking its next page as soon as one arrives), each answer read and parsed, and
// nothing else: no progress, no catalog build, no store.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

export interface FloorDownload {
  /** Asked together first. */
  firstBatch: string[];
  /** Then through the pool, in this order. */
  pooled: string[];
  workers: number;
}

/** Writes the page into `folder` and gives its path. It posts "download <first asked> <last received> <answers>" to the floor's probe. */
export function writeFloorDownloadPage(folder: string, download: FloorDownload): string {
  const page = join(folder, 'floor-download.html');
  writeFileSync(
    page,
    `<!doctype html><body style="background:#26283A;color:#fff">floor download<script>
const plan = ${JSON.stringify(download)};
const now = () => performance.timeOrigin + performance.now();
const say = (text) => webkit.messageHandlers.probe.postMessage(text);
const get = async (url) => JSON.parse(await (await fetch(url, { headers: { Accept: 'application/json' } })).text());
(async () => {
  const firstAsked = now();
  await Promise.all(plan.firstBatch.map(get));
  let next = 0;
  const worker = async () => {
    while (next < plan.pooled.length) await get(plan.pooled[next++]);
  };
  await Promise.all(Array.from({ length: plan.workers }, worker));
  say('download ' + firstAsked.toFixed(1) + ' ' + now().toFixed(1) + ' ' + (plan.firstBatch.length + plan.pooled.length));
})().catch((error) => say('download-failed ' + String(error).replace(/\\s+/g, ' ')));
</script></body>`,
  );
  return page;
}
