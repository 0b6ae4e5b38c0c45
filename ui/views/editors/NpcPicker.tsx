import { useMemo } from 'react';
import { Button, Input, Label, TextField } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { bracketCoords } from '../../travel/coords';
import type { ListItem } from '../../travel/items';
import { NPC_CHOOSER_LIMIT, searchItems } from '../../travel/search';
import { useItems } from '../overlay/items';
import { Portrait } from '../portrait/Portrait';
import { originDetail } from './editorModel';

interface ChosenNpcProps {
  npc: ListItem;
  onChange: () => void;
}

/** The NPC a correction is about, with the way back to the search. */
export function ChosenNpc({ npc, onChange }: ChosenNpcProps) {
  const { t } = useI18n();
  return (
    <div className="row row--target">
      <Portrait item={npc} className="row__portrait" />
      <div className="row__text">
        <div className="row__name">{npc.name}</div>
        <div className="row__detail">{originDetail(npc, t)}</div>
      </div>
      <Button className="button button--plain button--sm" onPress={onChange}>
        {t.change}
      </Button>
    </div>
  );
}

interface NpcSearchProps {
  query: string;
  onQuery: (query: string) => void;
  onPick: (npc: ListItem) => void;
}

/** Searches NPCs only and offers the first few as rows to pick. */
export function NpcSearch({ query, onQuery, onPick }: NpcSearchProps) {
  const { t } = useI18n();
  const catalog = useItems();
  const npcs = useMemo(() => catalog.items.filter((item) => item.kind === 'npc'), [catalog]);
  const found = useMemo(
    () => (query.trim() === '' ? [] : searchItems(npcs, query, catalog.lang).slice(0, NPC_CHOOSER_LIMIT)),
    [npcs, query, catalog.lang],
  );
  return (
    <div className="npc-picker">
      <TextField className="field" value={query} onChange={onQuery} autoFocus>
        <Label className="field__label">{t.npcToFix}</Label>
        <Input className="field__input" placeholder={t.npcName} spellCheck={false} autoComplete="off" />
      </TextField>
      {found.map((npc) => (
        <Button key={String(npc.id)} className="row row--pick" onPress={() => onPick(npc)}>
          <Portrait item={npc} className="row__portrait" />
          <span className="row__text">
            <span className="row__name">{npc.name}</span>
            <span className="row__detail">{bracketCoords(npc.positions[0]) || t.unknownPosition}</span>
          </span>
        </Button>
      ))}
    </div>
  );
}
