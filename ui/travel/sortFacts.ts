import { fold } from '../gamedata/text';
import type { Language } from '../settings/language';
import { collatorFor } from './collation';

/**
 * What search needs of an item beyond its fields, prepared when the item is built so that
 * a keystroke neither folds names nor calls the collator for every match.
 */
export interface SortFacts {
  /** The language `rank` was computed in. */
  readonly lang: Language;
  readonly foldedName: string;
  /** Position of the name in the language's collation among the items built with it; equal names share a rank. */
  readonly rank: number;
}

const factsByItem = new WeakMap<object, SortFacts>();

export function sortFactsOf(item: object): SortFacts | undefined {
  return factsByItem.get(item);
}

/** For items made one at a time from facts prepared for their whole list. */
export function recordSortFacts(item: object, facts: SortFacts): void {
  factsByItem.set(item, facts);
}

export function shareSortFacts(from: object, to: object): void {
  const facts = factsByItem.get(from);
  if (facts !== undefined) factsByItem.set(to, facts);
}

/** Folds and ranks the names of items that are compared with each other in search. */
export function prepareSortFacts(items: readonly { readonly name: string }[], lang: Language): void {
  const collator = collatorFor(lang);
  const order = items.map((_, index) => index).sort((a, b) => collator.compare(items[a].name, items[b].name));
  let rank = 0;
  order.forEach((itemIndex, position) => {
    if (position > 0 && collator.compare(items[order[position - 1]].name, items[itemIndex].name) !== 0) rank = position;
    const item = items[itemIndex];
    factsByItem.set(item, { lang, foldedName: fold(item.name), rank });
  });
}
