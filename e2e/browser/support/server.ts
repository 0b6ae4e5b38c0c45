// A tiny static server for the built page that forwards the outside services to a simulator
// chosen at run time; with none chosen, those requests fail like a network that is down.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer, request as httpRequest, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';
import { API_PREFIX, PORTRAIT_PREFIX } from './page';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
};

/** An empty page of the same origin, to reach its storage before the overlay's code runs. */
export const BLANK_PATH = '/__blank';

export interface PageServer {
  url: string;
  /** Where "/api/" and "/sim" go from now on; null cuts them off. */
  setUpstream(baseUrl: string | null): void;
  close(): Promise<void>;
}

export async function servePage(root: string): Promise<PageServer> {
  let upstream: string | null = null;

  const server: Server = createServer((req, res) => {
    const path = req.url ?? '/';
    const forwardPath = path.startsWith(API_PREFIX)
      ? path.slice(API_PREFIX.length - 1)
      : path.startsWith(`${PORTRAIT_PREFIX}/`)
        ? path.slice(PORTRAIT_PREFIX.length)
        : null;
    if (forwardPath !== null) {
      if (!upstream) {
        req.socket.destroy();
        return;
      }
      const target = new URL(forwardPath, upstream);
      const outgoing = httpRequest(target, { method: req.method, headers: { accept: req.headers.accept ?? '*/*' } }, (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      });
      outgoing.on('error', () => req.socket.destroy());
      req.on('close', () => outgoing.destroy());
      outgoing.end();
      return;
    }
    if (path === BLANK_PATH) {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end('<!doctype html><title>blank</title>');
      return;
    }
    void serveFile(root, path, res);
  });

  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    setUpstream: (baseUrl) => {
      upstream = baseUrl;
    },
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

async function serveFile(root: string, urlPath: string, res: import('node:http').ServerResponse): Promise<void> {
  const clean = normalize(decodeURIComponent(urlPath.split('?')[0])).replace(/^(\.\.[/\\])+/, '');
  const file = join(root, clean.endsWith('/') ? `${clean}index.html` : clean);
  if (!file.startsWith(root)) {
    res.writeHead(403).end();
    return;
  }
  try {
    const info = await stat(file);
    if (!info.isFile()) throw new Error('not a file');
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    createReadStream(file).pipe(res);
  } catch {
    res.writeHead(404).end();
  }
}
