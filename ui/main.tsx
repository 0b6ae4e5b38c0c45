import { render } from 'solid-js/web';
import { fetchJson, startGameData, withStoredCatalogRead } from './gamedata/loader';
import { host } from './host';
import { kitThemes } from './theme/kitTheme';
import type { LoadGameData } from './views/app/attempt';
import { findRoot, readStartup } from './views/app/pageStart';
import { App } from './views/app/App';

async function start(): Promise<void> {
  const root = findRoot(document);
  // The stored catalog, the largest read of the start, is read while the settings are.
  const services = withStoredCatalogRead(host, host.loadCatalog());
  const startupRead = readStartup(host);
  // The theme's fonts are settled (a font lookup per family named) while the settings are on their way.
  kitThemes();
  const startup = await startupRead;
  // Before anyone searches, the launcher shows only what the settings name: from the first frame
  // stored for them when there is one, from the stored catalog otherwise.
  let firstFrame = startup.firstFrame?.catalog ?? null;
  const loadGameData: LoadGameData = (onProgress) => {
    // A retry after a failure reads the catalog itself.
    const frame = firstFrame;
    firstFrame = null;
    return startGameData(services, (url) => fetchJson(url), onProgress, {}, startup.firstNpcIds, frame);
  };
  render(() => <App startup={startup} loadGameData={loadGameData} />, root);
}

void start();
