import type { HostServices } from '../../host/types';
import type { Catalog, CatalogSubArea, LocalizedNames, MapPosition } from '../catalog';

/** Names with French text and, unless given, the same text in the other four languages. */
export function names(fr: string, others: Partial<LocalizedNames> = {}): LocalizedNames {
  return { fr, en: fr, de: fr, es: fr, pt: fr, ...others };
}

export function position(x: number, y: number, extra: Partial<MapPosition> = {}): MapPosition {
  return { x, y, mapId: 1000 + x * 100 + y, worldMap: 1, subAreaId: 1, ...extra };
}

export function subArea(id: number, areaId: number, fr: string, zaapMapId: number | null = null): CatalogSubArea {
  return { id, areaId, zaapMapId, name: names(fr) };
}

export function catalogOf(parts: Partial<Catalog>): Catalog {
  return {
    format: 1,
    version: 'v1',
    fetchedAt: '2026-03-01T18:04:09.512Z',
    npcs: [],
    zaaps: [],
    subAreas: [],
    areas: [],
    ...parts,
  };
}

/** A small but complete document: every record type, negative and zero coordinates. */
export function sampleCatalog(version = 'v1'): Catalog {
  return catalogOf({
    version,
    npcs: [
      { id: 7, names: names('Éléonore'), positions: [position(0, 0), position(-3, 12, { subAreaId: 2 })] },
      { id: 9, names: names('Otomaï'), positions: [] },
    ],
    zaaps: [position(5, -18, { mapId: 501 }), position(-2, 0, { mapId: 502, subAreaId: 2 })],
    subAreas: [subArea(1, 10, 'Port', 501), subArea(2, 11, 'Forêt')],
    areas: [
      { id: 10, name: names('Astrub') },
      { id: 11, name: names('Amakna') },
    ],
  });
}

export interface FakeHost extends HostServices {
  stored: unknown;
  saves: unknown[];
}

/** Keeps the catalog in memory; every other operation does nothing. */
export function fakeHost(stored: unknown = null, behaviour: { loadFails?: boolean; saveFails?: boolean } = {}): FakeHost {
  const nothing = async () => undefined;
  const host: FakeHost = {
    stored,
    saves: [],
    native: false,
    systemLocale: async () => null,
    loadSettings: async () => ({ document: null, damaged: [], firstFrame: null }),
    saveSettings: nothing,
    loadCatalog: async () => {
      if (behaviour.loadFails) throw new Error('store unreadable');
      return host.stored;
    },
    saveCatalog: async (catalog) => {
      host.saves.push(catalog);
      if (behaviour.saveFails) throw new Error('disk full');
      host.stored = catalog;
    },
    copy: nothing,
    setOpacity: nothing,
    minimize: nothing,
    close: nothing,
    portraitUrl: (id) => `portrait://${id}`,
    watchUpdate: () => () => undefined,
    restartToUpdate: nothing,
    openDownloadPage: nothing,
  };
  return host;
}
