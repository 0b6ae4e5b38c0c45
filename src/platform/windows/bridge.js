// Injected by the overlay's shell into its own page, before any page script runs. Windows: the
// shell and the page exchange text messages over window.chrome.webview.
(() => {
  'use strict';
  const channel = window.chrome && window.chrome.webview;
  if (!channel || typeof channel.postMessage !== 'function') return;
  const listeners = new Map();
  let nextListener = 1;
  const pending = new Map();
  let nextCall = 1;

  // The endpoints the page talks to, put in their place here by the shell: the build's, or in a
  // development build the overrides it was started with.
  const endpoints = Object.freeze(/* page endpoints */ {});

  // The stored catalog, the largest read of the start, travels while the page's scripts load.
  let storedCatalog = fetch('/stored/catalog.json', { cache: 'no-store' }).then(async (response) => {
    const text = await response.text();
    if (!response.ok) throw text;
    return JSON.parse(text);
  });
  storedCatalog.catch(() => undefined);

  const bridge = Object.freeze({
    invoke(command, args) {
      const id = nextCall++;
      // The name, a line break, then the arguments: the shell hands the JSON text on unparsed.
      const request = `${String(command)}\n${JSON.stringify(args === undefined ? {} : args)}`;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        channel.postMessage(`invoke\n${id}\n${request}`);
      });
    },
    listen(event, handler) {
      const id = nextListener++;
      listeners.set(id, { event: String(event), handler });
      return Promise.resolve(() => {
        listeners.delete(id);
      });
    },
    startDrag() {
      channel.postMessage('drag');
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

  const settle = (id, settleWith) => {
    const call = pending.get(Number(id));
    if (!call) return;
    pending.delete(Number(id));
    settleWith(call);
  };

  // The shell asks the page to close: its beforeunload listeners flush what they hold, then the
  // answer goes out after whatever they sent.
  const leave = () => {
    try {
      window.dispatchEvent(new Event('beforeunload', { cancelable: true }));
    } finally {
      channel.postMessage('closed');
    }
  };

  // "<kind>\n<head>\n<rest>": the rest may hold line breaks of its own.
  channel.addEventListener('message', (message) => {
    const text = message.data;
    if (typeof text !== 'string') return;
    if (text === 'close') {
      leave();
      return;
    }
    const first = text.indexOf('\n');
    const second = first < 0 ? -1 : text.indexOf('\n', first + 1);
    if (second < 0) return;
    const kind = text.slice(0, first);
    const head = text.slice(first + 1, second);
    const rest = text.slice(second + 1);
    if (kind === 'resolve') {
      settle(head, (call) => {
        try {
          call.resolve(JSON.parse(rest));
        } catch (error) {
          call.reject(error && typeof error.message === 'string' ? error.message : String(error));
        }
      });
    } else if (kind === 'reject') {
      settle(head, (call) => call.reject(rest));
    } else if (kind === 'event') {
      deliver(head, rest);
    }
  });

  Object.defineProperty(window, '__PNJ_BRIDGE__', { value: bridge, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, '__PNJ_NATIVE__', { value: true, enumerable: false, writable: false, configurable: false });
})();
