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

/**
 * The keystroke floor: a search field over a list of 50 plain entries that is drawn anew on every
 * input, in the overlay's colours, timing each keystroke as the overlay's page probe does.
 */
export function writeKeystrokeFloorPage(folder: string): string {
  const page = join(folder, 'keystroke-floor.html');
  writeFileSync(
    page,
    `<!doctype html><body style="margin:0;background:#26283A;color:#fff;font:13px sans-serif">
<input id="field" autofocus autocomplete="off" spellcheck="false" style="width:90%"><ul id="list"></ul><script>
const post = (text) => webkit.messageHandlers.probe.postMessage(text);
const words = Array.from({ length: 2000 }, (_, i) => 'entry ' + i.toString(36) + ' ' + (i * 7919).toString(36));
const field = document.getElementById('field');
const list = document.getElementById('list');
const draw = () => {
  const query = field.value.toLowerCase();
  const shown = words.filter((word) => word.includes(query)).slice(0, 50);
  while (shown.length < 50) shown.push(query + ' ' + shown.length);
  list.replaceChildren(...shown.map((word) => Object.assign(document.createElement('li'), { textContent: word })));
};
field.addEventListener('input', draw);
window.addEventListener('beforeinput', (event) => {
  const start = performance.now();
  requestAnimationFrame(() => requestAnimationFrame(() => post('keystroke ' + event.inputType + ' ' + (performance.now() - start).toFixed(2))));
}, true);
draw();
field.focus();
requestAnimationFrame(() => requestAnimationFrame(() => post('interactive ' + (performance.timeOrigin + performance.now()).toFixed(1))));
</script></body>`,
  );
  return page;
}
