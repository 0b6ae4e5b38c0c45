import { render } from 'solid-js/web';
import { fetchJson, startGameData, withStoredCatalogRead } from './gamedata/loader';
import { host } from './host';
import { npcIdsNamedBy } from './settings/reads';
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
  // Before anyone searches, the launcher shows only what the settings name.
  const firstNpcIds = npcIdsNamedBy(startup.settings);
  const loadGameData: LoadGameData = (onProgress) =>
    startGameData(services, (url) => fetchJson(url), onProgress, {}, firstNpcIds);
  render(() => <App startup={startup} loadGameData={loadGameData} />, root);
}

void start();
