import { useRef, type FormEvent } from 'react';
import { Button, Input, Label, Switch, Text, TextField } from 'react-aria-components';
import { defaultPositionName } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import type { Draft, FixDraft, PositionDraft } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { ColorPicker } from './ColorPicker';
import { canSave, coordinatesError, withName, withoutNpc, withPickedNpc, withZaapChoice, zaapChoiceValue } from './draft';
import { editorView } from './editorModel';
import { IconChoices } from './IconChoices';
import { ChosenNpc, NpcSearch } from './NpcPicker';
import { hasOwnCorrection } from './draftWrites';
import { useDraftActions } from './useDraftActions';
import { ZaapSelect } from './ZaapSelect';
import './editors.css';

interface DraftEditorProps {
  draft: Draft;
  /** Replaces the draft held by the overlay controller. */
  onChange: (draft: Draft) => void;
  /** Drops the draft, back to the sheet's section. */
  onEnd: () => void;
}

/** The own-position editor and the NPC correction editor, on a draft saved only by its save button. */
export function DraftEditor({ draft, onChange, onEnd }: DraftEditorProps) {
  const { t } = useI18n();
  const { settings } = useStore();
  const catalog = useItems();
  const { save, restore } = useDraftActions();
  // Enter in the colour code reports a colour and submits in the same key press, before a re-render.
  const latest = useRef(draft);
  latest.current = draft;
  const change = (next: Draft) => {
    latest.current = next;
    onChange(next);
  };

  const view = editorView(draft, { settings, catalog, t });
  const savable = canSave(draft);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (canSave(latest.current)) save(latest.current);
  };

  return (
    <form className="pane pane--form" onSubmit={submit} noValidate>
      {draft.kind === 'fix' && <FixTarget draft={draft} onChange={change} />}
      {draft.kind === 'position' && (
        <TextField className="field" value={draft.name} onChange={(name) => change(withName(draft, name))}>
          <Label className="field__label">{t.name}</Label>
          <Input
            className="field__input"
            placeholder={view.coordinates ? defaultPositionName(catalog, view.coordinates) : t.namePlaceholder}
            spellCheck={false}
            autoComplete="off"
          />
        </TextField>
      )}
      {view.showsPlace && (
        <>
          <TextField
            className="field"
            value={draft.coords}
            onChange={(coords) => change({ ...draft, coords })}
            isInvalid={coordinatesError(draft.coords)}
            autoFocus={draft.kind === 'position' && draft.id === null}
          >
            <Label className="field__label">{t.coordinates}</Label>
            <Input className="field__input" placeholder="4,-18" spellCheck={false} autoComplete="off" />
            {coordinatesError(draft.coords) && (
              <Text slot="errorMessage" className="field__error">
                {t.coordinatesError}
              </Text>
            )}
          </TextField>
          <ZaapSelect
            sections={view.zaapSections}
            value={zaapChoiceValue(draft)}
            isDisabled={view.coordinates === null}
            onChoose={(value) => change(withZaapChoice(latest.current, value))}
          />
          <Switch
            className="switch switch--spread"
            isSelected={draft.useZaap}
            isDisabled={view.effectiveZaap === null}
            onChange={(useZaap) => change({ ...latest.current, useZaap })}
          >
            <span className="switch__label">{t.goThroughZaap}</span>
            <span className="switch__track" aria-hidden="true">
              <span className="switch__handle" />
            </span>
          </Switch>
        </>
      )}
      {draft.kind === 'position' && (
        <>
          <IconChoices icon={draft.icon} color={draft.color} onChange={(icon) => change({ ...latest.current, icon } as PositionDraft)} />
          <ColorPicker color={draft.color} onChange={(color) => change({ ...latest.current, color } as PositionDraft)} />
        </>
      )}
      <p className="form__preview" aria-live="polite">
        {view.preview === null ? (
          t.previewHint
        ) : (
          <>
            {t.willCopy} <code>{view.preview}</code>
          </>
        )}
      </p>
      <div className="form__actions">
        {draft.kind === 'fix' && draft.id !== null && hasOwnCorrection(settings, draft.id) && (
          <Button className="button button--plain button--sm" onPress={() => draft.id !== null && restore(draft.id)}>
            {t.restoreOriginal}
          </Button>
        )}
        <Button className="button button--secondary button--sm" onPress={onEnd}>
          {t.cancel}
        </Button>
        <Button type="submit" className="button button--primary button--sm" isDisabled={!savable}>
          {t.save}
        </Button>
      </div>
    </form>
  );
}

function FixTarget({ draft, onChange }: { draft: FixDraft; onChange: (draft: Draft) => void }) {
  const { settings } = useStore();
  const catalog = useItems();
  const npc = draft.id === null ? undefined : catalog.byId.get(draft.id);
  if (npc) return <ChosenNpc npc={npc} onChange={() => onChange(withoutNpc(draft))} />;
  return (
    <NpcSearch
      query={draft.query}
      onQuery={(query) => onChange({ ...draft, query })}
      onPick={(picked) => onChange(withPickedNpc(draft, picked, settings))}
    />
  );
}
