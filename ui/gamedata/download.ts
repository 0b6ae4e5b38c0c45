import { apiBaseUrl } from '../host/endpoints';
import { buildCatalog, type EndpointLists } from './buildCatalog';
import { isJsonInteger, isPlainObject, type Catalog } from './catalog';
import { VeltraDbError, type FetchJson } from './request';

export type EndpointKey = keyof EndpointLists;

/** Fixed order: it fixes the order of the requests and of each endpoint's records. */
export const ENDPOINTS: readonly { key: EndpointKey; path: string }[] = [
  { key: 'npcs', path: 'npcs?$select[]=id&$select[]=name' },
  {
    key: 'objectives',
    path:
      'quest-objectives?typeId[$in][]=1&typeId[$in][]=2&typeId[$in][]=3&typeId[$in][]=9&typeId[$in][]=12' +
      '&$select[]=id&$select[]=mapId&$select[]=parameters',
  },
  {
    key: 'subAreas',
    path: 'subareas?$select[]=id&$select[]=areaId&$select[]=associatedZaapMapId&$select[]=name',
  },
  { key: 'areas', path: 'areas?$select[]=id&$select[]=name' },
  {
    key: 'zaaps',
    path: 'hints?gfx=410&$select[]=id&$select[]=x&$select[]=y&$select[]=mapId&$select[]=subareaId&$select[]=worldMapId',
  },
];

export const PAGE_SIZE = 50;
/** About five times a real download; more means the API is answering something else. */
export const PAGE_CAP = 1500;
export const REQUESTS_IN_FLIGHT = 6;

export type ProgressCallback = (done: number, total: number) => void;

export interface DownloadOptions {
  /** The game-data API base URL, ending in "/". */
  baseUrl?: string;
  now?: () => Date;
}

export function pageUrl(baseUrl: string, endpoint: EndpointKey, offset: number): string {
  const path = ENDPOINTS.find((candidate) => candidate.key === endpoint)?.path;
  return `${baseUrl}${path}&$sort[id]=1&$limit=${PAGE_SIZE}&$skip=${offset}`;
}

export function versionUrl(baseUrl: string): string {
  return `${baseUrl}version`;
}

interface Page {
  total: number;
  data: unknown[];
}

/** A page of another shape means the API changed: fail at once, no retry. */
function readPage(value: unknown, url: string): Page {
  if (!isPlainObject(value) || !isJsonInteger(value.total) || value.total < 0 || !Array.isArray(value.data)) {
    throw new Error(`unexpected page shape from ${url}`);
  }
  return { total: value.total, data: value.data };
}

function readVersion(value: unknown, url: string): string {
  if (typeof value !== 'string' || value.length === 0) throw new Error(`unexpected data version from ${url}`);
  return value;
}

export async function fetchDataVersion(request: FetchJson, baseUrl: string = apiBaseUrl): Promise<string> {
  const url = versionUrl(baseUrl);
  return readVersion(await request(url), url);
}

export interface PlannedPage {
  endpoint: EndpointKey;
  offset: number;
}

/** The pages a download needs and, within the cap, those still to fetch after the first ones, endpoint by endpoint. */
export type PagePlan =
  | { readonly withinCap: true; readonly countedPages: number; readonly pages: PlannedPage[] }
  | { readonly withinCap: false; readonly countedPages: number };

/** Pages of the whole download, first pages included; an empty endpoint counts as one. */
function countPages(totals: Readonly<Record<EndpointKey, number>>): number {
  let counted = 0;
  for (const { key } of ENDPOINTS) counted += Math.max(1, Math.ceil(totals[key] / PAGE_SIZE));
  return counted;
}

/**
 * Counts before listing: an announced total near 2^53 would otherwise list pages until the
 * page runs out of memory. A count that is no number at all is refused like a huge one.
 */
export function planPages(totals: Readonly<Record<EndpointKey, number>>): PagePlan {
  const countedPages = countPages(totals);
  if (!(countedPages <= PAGE_CAP)) return { withinCap: false, countedPages };
  const pages: PlannedPage[] = [];
  for (const { key } of ENDPOINTS) {
    const total = totals[key];
    for (let offset = PAGE_SIZE; offset < total; offset += PAGE_SIZE) pages.push({ endpoint: key, offset });
  }
  return { withinCap: true, countedPages, pages };
}

function appendAll(list: unknown[], items: readonly unknown[]): void {
  for (const item of items) list.push(item);
}

/**
 * Downloads the whole catalog: the version and every endpoint's first page together,
 * then the remaining pages through a pool, never more than six requests in flight.
 */
export async function downloadCatalog(
  request: FetchJson,
  onProgress: ProgressCallback,
  options: DownloadOptions = {},
): Promise<Catalog> {
  const baseUrl = options.baseUrl ?? apiBaseUrl;
  const now = options.now ?? (() => new Date());

  onProgress(0, 1);
  const [version, firstPages] = await Promise.all([
    fetchDataVersion(request, baseUrl),
    Promise.all(
      ENDPOINTS.map(async ({ key }) => {
        const url = pageUrl(baseUrl, key, 0);
        return readPage(await request(url), url);
      }),
    ),
  ]);

  const lists = {} as Record<EndpointKey, unknown[]>;
  const totals = {} as Record<EndpointKey, number>;
  ENDPOINTS.forEach(({ key }, i) => {
    lists[key] = [...firstPages[i].data];
    totals[key] = firstPages[i].total;
  });

  const plan = planPages(totals);
  if (!plan.withinCap) throw new VeltraDbError({ kind: 'pages', pages: plan.countedPages });

  const steps = 1 + ENDPOINTS.length + plan.pages.length;
  let done = 1 + ENDPOINTS.length;
  onProgress(done, steps);

  const pageData: unknown[][] = new Array(plan.pages.length);
  let nextPage = 0;
  let failed = false;
  const worker = async (): Promise<void> => {
    while (!failed && nextPage < plan.pages.length) {
      const taken = nextPage++;
      const { endpoint, offset } = plan.pages[taken];
      const url = pageUrl(baseUrl, endpoint, offset);
      try {
        const page = readPage(await request(url), url);
        if (failed) return;
        pageData[taken] = page.data;
        done += 1;
        onProgress(done, steps);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(REQUESTS_IN_FLIGHT, plan.pages.length) }, worker));

  plan.pages.forEach(({ endpoint }, i) => appendAll(lists[endpoint], pageData[i]));
  // Marked so a benchmark can set the build apart from the requests in the page's own timeline.
  performance.mark('pnj:catalog-build-start');
  const catalog = buildCatalog(lists, version, now());
  performance.mark('pnj:catalog-built');
  return catalog;
}
