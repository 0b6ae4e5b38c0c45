import type { PlaceIcon } from '../../settings/document';

/** One place shape in a 32 × 32 box: the filled outline and its detail strokes. */
export interface PlaceShape {
  outline: string;
  details: readonly { d: string; width?: number }[];
}

export const PLACE_SHAPES: Readonly<Record<PlaceIcon, PlaceShape>> = {
  orb: {
    outline: 'M16 4a12 12 0 1 1 0 24a12 12 0 1 1 0-24z',
    details: [{ d: 'M9 19a8 8 0 0 0 9 5' }],
  },
  house: {
    outline: 'M4 15L16 4l12 11h-3v12H7V15z',
    details: [{ d: 'M13 27v-7h6v7' }, { d: 'M10 16h3M19 16h3' }],
  },
  anvil: {
    outline: 'M4 9h20c2 0 4 1.5 4 4h-6c-1.5 0-3 1-3 3v3h3v5H10v-5h3v-3c0-2-1.5-3-3-3H7c-2 0-3-2-3-4z',
    details: [{ d: 'M10 12h9' }],
  },
  skull: {
    outline: 'M16 4c-6.6 0-11 4.4-11 10.5c0 3.6 1.7 6 4 7.3V27h14v-5.2c2.3-1.3 4-3.7 4-7.3C27 8.4 22.6 4 16 4z',
    details: [
      { d: 'M10.5 14.5a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0M16.5 14.5a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0' },
      { d: 'M13 27v-3M16 27v-3M19 27v-3' },
    ],
  },
  chest: {
    outline: 'M4 13c0-4 3-6 6-6h12c3 0 6 2 6 6v13H4z',
    details: [{ d: 'M4 14h24' }, { d: 'M14 14v4h4v-4' }, { d: 'M10 7v19M22 7v19', width: 1 }],
  },
  leaf: {
    outline: 'M6 26C5 15 11 6 27 5c0 15-8 22-21 21z',
    details: [{ d: 'M6 26L21 11' }, { d: 'M12 20h6M15 17v-5', width: 1.1 }],
  },
  tree: {
    outline: 'M16 3c5 0 9 4 9 9c2 1 3 3 3 5c0 4-3 6-7 6h-3v6h-4v-6h-3c-4 0-7-2-7-6c0-2 1-4 3-5c0-5 4-9 9-9z',
    details: [{ d: 'M16 23v-8M16 18l-4-3M16 16l4-3' }],
  },
  gem: {
    outline: 'M9 5h14l6 8l-13 15L3 13z',
    details: [{ d: 'M3 13h26' }, { d: 'M12 5l-2 8l6 15l6-15l-2-8', width: 1.1 }],
  },
  fish: {
    outline: 'M3 16c4-6 10-8 16-6c3 1 5 3 6 4l4-5v14l-4-5c-1 1-3 3-6 4c-6 2-12 0-16-6z',
    details: [{ d: 'M9.5 14.5a1 1 0 1 0 0.1 0' }, { d: 'M15 11c1.5 3 1.5 7 0 10' }],
  },
  sword: {
    outline: 'M25 3h4v4L15 21l2 2l-2 2l-2-2l-4 4l-3-3l4-4l-2-2l2-2l2 2z',
    details: [{ d: 'M27 5L13.5 18.5' }],
  },
  flag: {
    outline: 'M6 3h3v1h17l-4 6l4 6H9v13H6z',
    details: [{ d: 'M9 4v12' }, { d: 'M13 8l4 2l-4 2', width: 1.1 }],
  },
  egg: {
    outline: 'M16 3c5.5 0 10 8 10 14c0 6-4.5 11-10 11S6 23 6 17C6 11 10.5 3 16 3z',
    details: [{ d: 'M9 17l3-2l3 3l3-3l3 3l3-2' }],
  },
  quest: {
    outline: 'M16 3a13 13 0 1 1 0 26a13 13 0 1 1 0-26z',
    details: [{ d: 'M12 12.5c0-2.5 2-4 4.2-4c2.4 0 4 1.5 4 3.6c0 3.4-4.2 3.4-4.2 6.9', width: 2.2 }, { d: 'M16 22.6v0.4', width: 2.6 }],
  },
  potion: {
    outline: 'M12 3h8v3h-1v5c4 1.5 7 5 7 9c0 5-4.5 9-10 9s-10-4-10-9c0-4 3-7.5 7-9V6h-1z',
    details: [{ d: 'M7 19h18' }, { d: 'M13 6h6' }],
  },
  heart: {
    outline: 'M16 28C9 22 3 17.5 3 11.5C3 7.5 6 5 9.5 5c2.8 0 5 1.6 6.5 4c1.5-2.4 3.7-4 6.5-4C26 5 29 7.5 29 11.5C29 17.5 23 22 16 28z',
    details: [],
  },
  pouch: {
    outline: 'M11 4h10l-3 5c5 2 9 7 9 12c0 4-3 7-7 7h-8c-4 0-7-3-7-7c0-5 4-10 9-12z',
    details: [{ d: 'M12 9h8' }, { d: 'M14 17h4M16 15v7', width: 1.2 }],
  },
  zaap: {
    outline: 'M5 28V15C5 8 10 3.5 16 3.5S27 8 27 15v13h-5V15.5c0-3.5-2.7-6.5-6-6.5s-6 3-6 6.5V28z',
    details: [{ d: 'M3 28h26' }, { d: 'M16 4v5M8 9l3 3M24 9l-3 3', width: 1.2 }],
  },
};

/** The shape of an icon name; unknown names draw the orb. */
export function placeShape(icon: string): PlaceShape {
  return Object.hasOwn(PLACE_SHAPES, icon) ? PLACE_SHAPES[icon as PlaceIcon] : PLACE_SHAPES.orb;
}
