// A small game world for the browser tests of the menu, the editors and the sheet, stored in the
// page's catalog database before the page starts so every scenario has the NPCs it needs.
import type { Catalog, LocalizedNames, MapPosition } from '../../gamedata/catalog';

const names = (fr: string): LocalizedNames => ({ fr, en: fr, de: fr, es: fr, pt: fr });
const at = (x: number, y: number, mapId: number, subAreaId: number, worldMap = 1): MapPosition => ({
  x, y, mapId, worldMap, subAreaId,
});

const ZAAP_CELLS: [number, number, string][] = [
  [5, -18, 'Cité d’Astrub'],
  [-2, 0, 'Village des Éleveurs'],
  [-26, -36, 'Bonta'],
  [10, 10, 'Plaine des Scarafeuilles'],
  [-10, 10, 'Forêt Sombre'],
  [20, -20, 'Port de Madrestam'],
  [0, -30, 'Montagne des Craqueleurs'],
  [15, 5, 'Champs de Cania'],
  [-15, -15, 'Marais Noir'],
  [25, 25, 'Baie de Sufokia'],
];

export const BROWSER_WORLD: Catalog = {
  format: 1,
  version: 'browser-world-1',
  fetchedAt: '2024-01-01T00:00:00.000Z',
  npcs: [
    { id: 101, names: names('Garde Errant'), positions: [] },
    { id: 102, names: names('Marchande Voyageuse'), positions: [at(4, -16, 2001, 10), at(-1, 1, 2002, 11), at(-25, -36, 2003, 12)] },
    { id: 103, names: names('Forgeron Tullio'), positions: [at(4, -16, 2004, 10)] },
    { id: 104, names: names('Pêcheuse Ondine'), positions: [at(-1, 2, 2005, 11)] },
  ],
  zaaps: ZAAP_CELLS.map(([x, y], index) => at(x, y, 1000 + index, 10 + index))
    .concat([at(-78, -41, 1100, 90, 2)]),
  subAreas: ZAAP_CELLS.map(([, , name], index) => ({ id: 10 + index, areaId: index + 1, zaapMapId: null, name: names(name) }))
    .concat([{ id: 90, areaId: 90, zaapMapId: null, name: names('Frigost') }]),
  areas: ZAAP_CELLS.map(([, , name], index) => ({ id: index + 1, name: names(name) }))
    .concat([{ id: 90, name: names('Île de Frigost') }]),
};

/** Runs inside the page: puts a catalog where the browser host reads it at start. */
export function putCatalogInPage(catalog: Catalog): Promise<void> {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('pnj-veltra', 1);
    opening.onupgradeneeded = () => {
      if (!opening.result.objectStoreNames.contains('catalog')) opening.result.createObjectStore('catalog');
    };
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const transaction = opening.result.transaction('catalog', 'readwrite');
      transaction.objectStore('catalog').put(catalog, 'current');
      transaction.oncomplete = () => {
        opening.result.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}
