// Run by the overlay's shell in its own page before its bridge and the page's scripts (development builds,
// PNJ_WEBVIEW_PROBE), with the console written to stdout (PNJ_WEBVIEW_CONSOLE). It prints lines
// "pnj-probe <what> ..." with wall-clock times in milliseconds since the epoch, so a benchmark can
// place them against the moment it started the process.
(() => {
  'use strict';
  const now = () => performance.timeOrigin + performance.now();
  // Numbered, because the console folds repeated identical messages into one.
  let line = 0;
  const say = (...words) => console.log(['pnj-probe', ...words, `#${++line}`].join(' '));
  say('navigation', performance.timeOrigin.toFixed(1));

  // Each read: asked, and body received, whether the page takes it whole (the stored catalog the
  // bridge script reads at once) or as a stream (game-data answers, read up to a size cap).
  const fetchNow = window.fetch;
  window.fetch = function probedFetch(input, init) {
    const url = String(input);
    const asked = now();
    const received = (length) => say('fetch', new URL(url, location.href).pathname, asked.toFixed(1), now().toFixed(1), length);
    return fetchNow.call(this, input, init).then((response) => {
      const text = response.text.bind(response);
      response.text = () =>
        text().then((body) => {
          received(body.length);
          return body;
        });
      const body = response.body;
      if (body) {
        const getReader = body.getReader.bind(body);
        body.getReader = (...options) => {
          const reader = getReader(...options);
          const read = reader.read.bind(reader);
          let bytes = 0;
          reader.read = () =>
            read().then((chunk) => {
              if (chunk.done) received(bytes);
              else bytes += chunk.value.byteLength;
              return chunk;
            });
          return reader;
        };
      }
      return response;
    });
  };

  // Each command's round trip, from the request leaving the page to its reply reaching it.
  const commands = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pnj;
  if (commands) {
    const post = commands.postMessage.bind(commands);
    commands.postMessage = (request) => {
      const name = String(request).split('\n', 1)[0];
      const asked = now();
      return post(request).then((reply) => {
        say('command', name, asked.toFixed(1), now().toFixed(1), String(reply).length);
        return reply;
      });
    };
  }

  // The page's own User Timing marks.
  new PerformanceObserver((list) => {
    for (const mark of list.getEntries()) say('mark', mark.name, (performance.timeOrigin + mark.startTime).toFixed(1));
  }).observe({ type: 'mark', buffered: true });

  // The launcher's first interactive frame: its search field holds the focus and its tiles are
  // laid out. The frame that shows them is presented before the next animation frame begins. The
  // line ends with the number of tiles that frame shows, so a run can tell which case it measured.
  const interactive = () => {
    const field = document.activeElement;
    return field instanceof HTMLInputElement && field.closest('.launcher') !== null && document.querySelector('.launcher [role="listbox"]') !== null;
  };
  const tiles = () => document.querySelectorAll('.launcher [role="listbox"] [role="option"]').length;
  const watch = () =>
    requestAnimationFrame(() => {
      if (interactive()) {
        const shown = tiles();
        requestAnimationFrame(() => say('interactive', now().toFixed(1), shown));
      } else watch();
    });
  watch();

  // Keystroke to painted results: from the input to the second animation frame after it.
  window.addEventListener(
    'beforeinput',
    (event) => {
      const start = performance.now();
      const kind = event.inputType;
      requestAnimationFrame(() => requestAnimationFrame(() => say('keystroke', kind, (performance.now() - start).toFixed(2))));
    },
    true,
  );
})();
