import { createMemo, createSignal, Show } from 'solid-js';
import { defaultPositionName } from '../../settings/changes';
import { canSave, coordinatesError, withName, withoutNpc, withPickedNpc, withZaapChoice, zaapChoiceValue } from '../editors/draft';
import { editorView } from '../editors/editorModel';
import type { Draft, FixDraft, PositionDraft } from '../overlay/sheetState';
import { HIDDEN_INPUT } from '../kit/hiddenInput';
import { TextField } from '../kit/TextField';
import { useItems } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { ColorPicker } from './ColorPicker';
import { hasOwnCorrection } from '../editors/draftWrites';
import { createDraftActions } from './draftActions';
import { IconChoices } from './IconChoices';
import { ChosenNpc, NpcSearch } from './NpcPicker';
import { ZaapSelect } from './ZaapSelect';
import '../editors/editors.css';

interface DraftEditorProps {
  draft: Draft;
  /** Replaces the draft held by the overlay controller. */
  onChange(draft: Draft): void;
  /** Drops the draft, back to the sheet's section. */
  onEnd(): void;
}

/** The own-position editor and the NPC correction editor, on a draft saved only by its save button. */
export function DraftEditor(props: DraftEditorProps) {
  const { t } = useI18n();
  const { settings } = useStore();
  const catalog = useItems();
  const { save, restore } = createDraftActions();
  const view = createMemo(() => editorView(props.draft, { settings: settings(), catalog: catalog(), t: t() }));
  const position = () => (props.draft.kind === 'position' ? props.draft : null);
  const fix = () => (props.draft.kind === 'fix' ? props.draft : null);
  // Read at the moment of the change: the draft may have changed in the same key press (Enter in the colour code).
  const changePosition = (change: Partial<PositionDraft>) => {
    const draft = position();
    if (draft) props.onChange({ ...draft, ...change });
  };
  const restorable = () => {
    const draft = fix();
    return draft !== null && draft.id !== null && hasOwnCorrection(settings(), draft.id) ? draft.id : null;
  };

  const submit = (event: SubmitEvent) => {
    event.preventDefault();
    if (canSave(props.draft)) save(props.draft);
  };

  return (
    <form class="pane pane--form" onSubmit={submit} novalidate>
      <Show when={fix()}>{(draft) => <FixTarget draft={draft()} onChange={props.onChange} />}</Show>
      <Show when={position()}>
        {(draft) => (
          <TextField
            class="field"
            label={t().name}
            value={draft().name}
            onInput={(name) => props.onChange(withName(draft(), name))}
            placeholder={view().coordinates ? defaultPositionName(catalog(), view().coordinates!) : t().namePlaceholder}
          />
        )}
      </Show>
      <Show when={view().showsPlace}>
        <TextField
          class="field"
          label={t().coordinates}
          value={props.draft.coords}
          onInput={(coords) => props.onChange({ ...props.draft, coords })}
          placeholder="4,-18"
          error={coordinatesError(props.draft.coords) ? t().coordinatesError : null}
          autofocus={props.draft.kind === 'position' && props.draft.id === null}
        />
        <ZaapSelect
          sections={view().zaapSections}
          value={zaapChoiceValue(props.draft)}
          disabled={view().coordinates === null}
          onChoose={(value) => props.onChange(withZaapChoice(props.draft, value))}
        />
        <ZaapSwitch
          label={t().goThroughZaap}
          checked={props.draft.useZaap}
          disabled={view().effectiveZaap === null}
          onChange={(useZaap) => props.onChange({ ...props.draft, useZaap })}
        />
      </Show>
      <Show when={position()}>
        {(draft) => (
          <>
            <IconChoices icon={draft().icon} color={draft().color} onChange={(icon) => changePosition({ icon })} />
            <ColorPicker color={draft().color} onChange={(color) => changePosition({ color })} />
          </>
        )}
      </Show>
      <p class="form__preview" aria-live="polite">
        <Show when={view().preview} fallback={t().previewHint}>
          {(preview) => (
            <>
              {t().willCopy} <code>{preview()}</code>
            </>
          )}
        </Show>
      </p>
      <div class="form__actions">
        <Show when={restorable()}>
          {(npcId) => (
            <button type="button" class="button button--plain button--sm" onClick={() => restore(npcId())}>
              {t().restoreOriginal}
            </button>
          )}
        </Show>
        <button type="button" class="button button--secondary button--sm" onClick={() => props.onEnd()}>
          {t().cancel}
        </button>
        <button type="submit" class="button button--primary button--sm" disabled={!canSave(props.draft)} data-disabled={!canSave(props.draft) || undefined}>
          {t().save}
        </button>
      </div>
    </form>
  );
}

function FixTarget(props: { draft: FixDraft; onChange(draft: Draft): void }) {
  const { settings } = useStore();
  const catalog = useItems();
  const npc = () => (props.draft.id === null ? undefined : catalog().byId.get(props.draft.id));
  return (
    <Show
      when={npc()}
      fallback={
        <NpcSearch
          query={props.draft.query}
          onQuery={(query) => props.onChange({ ...props.draft, query })}
          onPick={(picked) => props.onChange(withPickedNpc(props.draft, picked, settings()))}
        />
      }
    >
      {(chosen) => <ChosenNpc npc={chosen()} onChange={() => props.onChange(withoutNpc(props.draft))} />}
    </Show>
  );
}

/** The draft's own "go through the zaap" switch, off and unreachable while no zaap applies. */
function ZaapSwitch(props: { label: string; checked: boolean; disabled: boolean; onChange(on: boolean): void }) {
  const [ring, setRing] = createSignal(false);
  return (
    <label
      class="switch switch--spread"
      data-selected={props.checked || undefined}
      data-disabled={props.disabled || undefined}
      data-focus-visible={ring() || undefined}
    >
      <input
        type="checkbox"
        role="switch"
        style={HIDDEN_INPUT}
        checked={props.checked}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.currentTarget.checked)}
        onFocus={(event) => setRing(event.currentTarget.matches(':focus-visible'))}
        onBlur={() => setRing(false)}
      />
      <span class="switch__label">{props.label}</span>
      <span class="switch__track" aria-hidden="true">
        <span class="switch__handle" />
      </span>
    </label>
  );
}
