import type { HostServices } from '../host/types';
import { validateCatalog, type Catalog } from './catalog';
import { buildIndex, startIndexBuild, type CatalogIndex, type IndexBuild } from './catalogIndex';
import { downloadCatalog, fetchDataVersion, type DownloadOptions, type ProgressCallback } from './download';
import type { FetchJson } from './request';
import { slicedWork, slicedWorkAfter, type LaterWork, type SlicedWork } from './slices';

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
  /**
   * Whole after a download; from a stored catalog or the first frame stored beside it, every zaap
   * but only the NPCs asked for first.
   */
  base: CatalogIndex;
  /**
   * The whole index, built in slices once run, when `base` is not whole yet. After a first frame it
   * reads the stored catalog first (or downloads one when none is stored), and fails when that download fails.
   */
  whole?: LaterWork<CatalogIndex>;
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
 * Gives the index to start with: from the first frame (`firstFrame`, the catalog part stored for the
 * NPCs `firstNpcIds` names) at once, from the stored catalog otherwise (refreshing it in the
 * background), or from a full download with progress when nothing valid is stored.
 * From the first frame or the stored catalog, the first index holds of the NPCs only `firstNpcIds`
 * (what the launcher shows before anyone searches), and `whole` builds the rest when run.
 * Fails only when that download fails.
 */
export async function startGameData(
  host: HostServices,
  request: FetchJson,
  onProgress: ProgressCallback,
  options: DownloadOptions = {},
  firstNpcIds: ReadonlySet<number> = new Set(),
  firstFrame: Catalog | null = null,
): Promise<GameDataStart> {
  if (firstFrame !== null) return startFromFirstFrame(host, request, options, firstNpcIds, firstFrame);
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
  // Only the version: the stored catalog's objects may go once its index is built.
  return { base, whole: wholeIndexBuild(build), refresh: refreshInBackground(host, request, stored.version, options) };
}

/**
 * The first index from the first frame; the stored catalog is read only when the whole index is
 * asked for, behind the first frame. A catalog gone since the first frame was stored is downloaded.
 */
function startFromFirstFrame(
  host: HostServices,
  request: FetchJson,
  options: DownloadOptions,
  firstNpcIds: ReadonlySet<number>,
  firstFrame: Catalog,
): GameDataStart {
  const base = startIndexBuild(firstFrame).first(firstNpcIds);
  performance.mark('pnj:first-frame-indexed');
  let storedVersion: (version: string | null) => void = () => undefined;
  const stored = new Promise<string | null>((done) => (storedVersion = done));
  const whole = slicedWorkAfter(
    async () => {
      const catalog = await readStoredCatalog(host);
      storedVersion(catalog?.version ?? null);
      if (catalog !== null) return catalog;
      const downloaded = await downloadCatalog(request, () => undefined, options);
      await storeQuietly(host, downloaded);
      return downloaded;
    },
    (catalog) => wholeIndexBuild(startIndexBuild(catalog)),
  );
  // A downloaded catalog is new: only a stored one is checked against the API's version.
  const refresh = stored.then((version) => (version === null ? null : refreshInBackground(host, request, version, options)));
  return { base, whole, refresh };
}

function wholeIndexBuild(build: IndexBuild): SlicedWork<CatalogIndex> {
  return slicedWork((goOn) => {
    const index = build.advance(goOn);
    if (index) performance.mark('pnj:index-built');
    return index;
  });
}

function wholeIndexInSlices(catalog: Catalog): SlicedWork<CatalogIndex> {
  const build = startIndexBuild(catalog);
  return slicedWork((goOn) => build.advance(goOn));
}
