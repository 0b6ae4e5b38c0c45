import type { EndpointKey } from '../download';
import type { FetchJson } from '../request';

export const FAKE_BASE = 'http://api.test/';

const PATH_TO_ENDPOINT: Record<string, EndpointKey> = {
  npcs: 'npcs',
  'quest-objectives': 'objectives',
  subareas: 'subAreas',
  areas: 'areas',
  hints: 'zaaps',
};

/** A plausible record for position `index` of an endpoint, for tests that only care about counts. */
function fillerRecord(endpoint: EndpointKey, index: number): unknown {
  const id = index + 1;
  switch (endpoint) {
    case 'npcs':
      return { id, name: { fr: `Pnj ${id}` } };
    case 'objectives':
      return { id, mapId: 1 + (index % 40), parameters: { parameter0: 1 + (index % 97) }, map: { posX: index % 40, posY: 0, subAreaId: 1, worldMap: 1 } };
    case 'subAreas':
      return { id, areaId: 1 + (index % 9), associatedZaapMapId: null, name: { fr: `Sous-zone ${id}` } };
    case 'areas':
      return { id, name: { fr: `Zone ${id}` } };
    case 'zaaps':
      return { id, x: index, y: -index, mapId: 5000 + index, subareaId: 1, worldMapId: 1 };
  }
}

export interface FakeApiOptions {
  version?: unknown;
  /** Records served per endpoint; `totals` alone serves filler records. */
  records?: Partial<Record<EndpointKey, unknown[]>>;
  totals?: Partial<Record<EndpointKey, number>>;
  /** Milliseconds before the answer to a URL (setTimeout, so fake timers drive it). */
  latency?: (url: string) => number;
  /** An error to fail a URL with, or a value to answer instead of the page. */
  override?: (url: string) => { error: Error } | { answer: unknown } | undefined;
}

export interface FakeApi {
  request: FetchJson;
  requested: string[];
  inFlight: number;
  maxInFlight: number;
}

/** An in-memory game-data API speaking the paging protocol, counting its requests. */
export function fakeApi(options: FakeApiOptions = {}): FakeApi {
  const api: FakeApi = {
    requested: [],
    inFlight: 0,
    maxInFlight: 0,
    request: async (url) => {
      api.requested.push(url);
      api.inFlight += 1;
      api.maxInFlight = Math.max(api.maxInFlight, api.inFlight);
      try {
        const delay = options.latency?.(url) ?? 0;
        await new Promise((resolve) => setTimeout(resolve, delay));
        const special = options.override?.(url);
        if (special && 'error' in special) throw special.error;
        if (special) return special.answer;
        return answer(url);
      } finally {
        api.inFlight -= 1;
      }
    },
  };

  function answer(url: string): unknown {
    const path = url.slice(FAKE_BASE.length);
    if (path === 'version') return options.version ?? 'v1';
    const endpoint = PATH_TO_ENDPOINT[path.slice(0, path.indexOf('?'))];
    const skip = Number(/\$skip=(\d+)$/.exec(path)?.[1]);
    const records = options.records?.[endpoint];
    const total = options.totals?.[endpoint] ?? records?.length ?? 0;
    const end = Math.min(total, skip + 50);
    const data = [];
    for (let i = skip; i < end; i++) data.push(records ? records[i] : fillerRecord(endpoint, i));
    return { total, data, limit: 50, skip };
  }

  return api;
}
