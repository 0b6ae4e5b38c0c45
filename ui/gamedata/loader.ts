import type { HostServices } from '../host/types';
import { validateCatalog, type Catalog } from './catalog';
import { buildIndex, startIndexBuild, type CatalogIndex } from './catalogIndex';
import { downloadCatalog, fetchDataVersion, type DownloadOptions, type ProgressCallback } from './download';
import type { FetchJson } from './request';
import { slicedWork, type SlicedWork } from './slices';

export { buildCatalog, type EndpointLists } from './buildCatalog';
export {
  downloadCatalog,
  fetchDataVersion,
  planPages,
  type DownloadOptions,
  type PagePlan,
  type PlannedPage,
  type ProgressCallback,
} from './download';
export { fetchJson, veltraDbReasonOf, VeltraDbError, type FetchJson, type VeltraDbReason } from './request';

/** The index to show now, and a later one when the API's data changed since the stored catalog. */
export interface GameDataStart {
  /** Whole after a download; from a stored catalog, every zaap but only the NPCs asked for first. */
  base: CatalogIndex;
  /** The whole index, built in slices once run, when `base` is not whole yet. */
  whole?: SlicedWork<CatalogIndex>;
  /** Completes with a newer index, or with null (same version, or the refresh failed); never fails. */
  refresh: Promise<CatalogIndex | null>;
}

/** The stored catalog when the host has one that passes validation; anything else counts as none. */
export async function readStoredCatalog(host: HostServices): Promise<Catalog | null> {
  try {
    return validateCatalog(await host.loadCatalog());
  } catch {
    return null;
  }
}

/**
 * The host, except that its first loadCatalog() answers with `read`, a reading of the stored
 * catalog started earlier (at page start, alongside the settings); later calls read again.
 */
export function withStoredCatalogRead(services: HostServices, read: Promise<unknown>): HostServices {
  let early: Promise<unknown> | null = read;
  // Nobody may ever ask (a page that fails first); its failure is then of no interest.
  read.catch(() => undefined);
  return {
    ...services,
    loadCatalog: () => {
      const answer = early ?? services.loadCatalog();
      early = null;
      return answer;
    },
  };
}

/** A failure to store only means the next start downloads again. */
async function storeQuietly(host: HostServices, catalog: Catalog): Promise<void> {
  try {
    await host.saveCatalog(catalog);
  } catch {
    // Ignored on purpose: the catalog in memory is what matters now.
  }
}

async function refreshInBackground(
  host: HostServices,
  request: FetchJson,
  storedVersion: string,
  options: DownloadOptions,
): Promise<CatalogIndex | null> {
  try {
    const version = await fetchDataVersion(request, options.baseUrl);
    if (version === storedVersion) return null;
    const catalog = await downloadCatalog(request, () => undefined, options);
    await storeQuietly(host, catalog);
    // Built behind the main view in use, a slice at a time like the start's whole index.
    return await wholeIndexInSlices(catalog).run();
  } catch {
    return null;
  }
}

/**
 * Gives the index to start with: from the stored catalog at once (refreshing it in the
 * background), or from a full download with progress when nothing valid is stored.
 * From the stored catalog, the first index holds of the NPCs only `firstNpcIds` (what the
 * launcher shows before anyone searches), and `whole` builds the rest when run.
 * Fails only when that download fails.
 */
export async function startGameData(
  host: HostServices,
  request: FetchJson,
  onProgress: ProgressCallback,
  options: DownloadOptions = {},
  firstNpcIds: ReadonlySet<number> = new Set(),
): Promise<GameDataStart> {
  const stored = await readStoredCatalog(host);
  if (stored === null) {
    const catalog = await downloadCatalog(request, onProgress, options);
    await storeQuietly(host, catalog);
    const base = buildIndex(catalog);
    performance.mark('pnj:index-built');
    return { base, refresh: Promise.resolve(null) };
  }
  performance.mark('pnj:stored-catalog-checked');
  const build = startIndexBuild(stored);
  const base = build.first(firstNpcIds);
  const whole = slicedWork((goOn) => {
    const index = build.advance(goOn);
    if (index) performance.mark('pnj:index-built');
    return index;
  });
  // Only the version: the stored catalog's objects may go once its index is built.
  return { base, whole, refresh: refreshInBackground(host, request, stored.version, options) };
}

function wholeIndexInSlices(catalog: Catalog): SlicedWork<CatalogIndex> {
  const build = startIndexBuild(catalog);
  return slicedWork((goOn) => build.advance(goOn));
}
