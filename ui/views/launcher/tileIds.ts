import type { ListItem } from '../../travel/items';

/**
 * The DOM id of an item's tile under the launcher's prefix. It follows the item, not its place in the
 * grid, so a tile kept from one query to the next keeps its id; numbers and texts never collide, and
 * texts are escaped so the id holds no blank.
 */
export function tileOptionId(prefix: string, id: ListItem['id']): string {
  return typeof id === 'number' ? `${prefix}-n${id}` : `${prefix}-s${encodeURIComponent(id)}`;
}
