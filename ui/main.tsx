import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { host } from './host';
import { App } from './views/app/App';
import { findRoot, readStartup } from './views/app/pageStart';

async function start(): Promise<void> {
  const root = findRoot(document);
  const startup = await readStartup(host);
  createRoot(root).render(
    <StrictMode>
      <App startup={startup} />
    </StrictMode>,
  );
}

void start();
