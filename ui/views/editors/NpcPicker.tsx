import { createMemo, For } from 'solid-js';
import { bracketCoords } from '../../travel/coords';
import type { ListItem } from '../../travel/items';
import { NPC_CHOOSER_LIMIT, searchItems } from '../../travel/search';
import { originDetail } from '../editors/editorModel';
import { TextField } from '../kit/TextField';
import { useItems } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { RowPortrait } from './RowPortrait';

/** The NPC a correction is about, with the way back to the search. */
export function ChosenNpc(props: { npc: ListItem; onChange(): void }) {
  const { t } = useI18n();
  return (
    <div class="row row--target">
      <RowPortrait item={props.npc} />
      <div class="row__text">
        <div class="row__name">{props.npc.name}</div>
        <div class="row__detail">{originDetail(props.npc, t())}</div>
      </div>
      <button type="button" class="button button--plain button--sm" onClick={() => props.onChange()}>
        {t().change}
      </button>
    </div>
  );
}

interface NpcSearchProps {
  query: string;
  onQuery(query: string): void;
  onPick(npc: ListItem): void;
}

/** Searches NPCs only and offers the first few as rows to pick. */
export function NpcSearch(props: NpcSearchProps) {
  const { t } = useI18n();
  const catalog = useItems();
  const npcs = createMemo(() => catalog().items.filter((item) => item.kind === 'npc'));
  const found = createMemo(() =>
    props.query.trim() === '' ? [] : searchItems(npcs(), props.query, catalog().lang).slice(0, NPC_CHOOSER_LIMIT),
  );
  return (
    <div class="npc-picker">
      <TextField class="field" label={t().npcToFix} value={props.query} onInput={props.onQuery} placeholder={t().npcName} autofocus />
      <For each={found()}>
        {(npc) => (
          <button type="button" class="row row--pick" onClick={() => props.onPick(npc)}>
            <RowPortrait item={npc} />
            <span class="row__text">
              <span class="row__name">{npc.name}</span>
              <span class="row__detail">{bracketCoords(npc.positions[0]) || t().unknownPosition}</span>
            </span>
          </button>
        )}
      </For>
    </div>
  );
}
