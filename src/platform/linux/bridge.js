// Injected by the overlay's shell into its own page, before any page script runs.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.pnj) return;
  const commands = handlers.pnj;
  const drag = handlers.pnjDrag;
  const listeners = new Map();
  let nextListener = 1;

  // The endpoints the page talks to, put in their place here by the shell: the build's, or in a
  // development build the overrides it was started with.
  const endpoints = Object.freeze(/* page endpoints */ {});

  const toMessage = (error) => (error && typeof error.message === 'string' ? error.message : String(error));

  // The stored catalog, the largest read of the start, travels while the page's scripts load.
  let storedCatalog = fetch('/stored/catalog.json', { cache: 'no-store' }).then(async (response) => {
    const text = await response.text();
    if (!response.ok) throw text;
    return JSON.parse(text);
  });
  storedCatalog.catch(() => undefined);

  const bridge = Object.freeze({
    invoke(command, args) {
      // The name, a line break, then the arguments: the shell hands the JSON text on unparsed.
      const request = `${String(command)}\n${JSON.stringify(args === undefined ? {} : args)}`;
      return commands.postMessage(request).then(
        (reply) => JSON.parse(reply),
        (error) => Promise.reject(toMessage(error)),
      );
    },
    listen(event, handler) {
      const id = nextListener++;
      listeners.set(id, { event: String(event), handler });
      return Promise.resolve(() => {
        listeners.delete(id);
      });
    },
    startDrag() {
      if (drag) drag.postMessage('');
    },
    portraitUrlPrefix: 'portrait://localhost/',
    endpoints,
    takeStoredCatalog() {
      const read = storedCatalog;
      storedCatalog = null;
      return read;
    },
  });

  const deliver = (event, payloadJson) => {
    let payload;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      return;
    }
    for (const { event: name, handler } of [...listeners.values()]) {
      if (name === event) {
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    }
  };

  Object.defineProperty(window, '__PNJ_BRIDGE__', { value: bridge, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, '__PNJ_NATIVE__', { value: true, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, '__PNJ_DELIVER__', { value: deliver, enumerable: false, writable: false, configurable: false });
})();
