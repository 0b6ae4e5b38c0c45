import { createEffect, createSignal, For, on, onCleanup, onMount, Show, type JSX } from 'solid-js';
import { addProfile, deleteProfile, renameProfile, switchProfile } from '../../settings/changes';
import { MAX_PROFILE_NAME_LENGTH, type Profile } from '../../settings/document';
import type { ListItem } from '../../travel/items';
import { newProfileId } from '../../settings/ids';
import { currentProfile, favoriteCount } from '../../settings/reads';
import { profileFaces } from '../header/profileFaces';
import { CrossIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { initialPortraitState } from '../portrait/portraitState';
import { Portrait } from '../portrait/Portrait';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { createArming } from '../sheet/arming';
import { CheckIcon, PencilIcon, PlusIcon } from './headerIcons';

interface ProfileListProps {
  /** The header switcher's form: one-line cards, no tools, no faces. */
  compact?: boolean;
  /** Told after a pick made a profile the active one. */
  onPicked?: () => void;
  /** Placed after the add button. */
  footer?: JSX.Element;
}

/** The profiles as cards: pick, rename, delete (full form) and add. */
export function ProfileList(props: ProfileListProps) {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  // The card in rename mode, by its place in the list: two profiles may share an id.
  const [renaming, setRenaming] = createSignal<number | null>(null);
  // Of profiles sharing the current id, only the first is the current one.
  const active = () => currentProfile(settings());

  const add = () => {
    const id = newProfileId();
    update((current) => addProfile(current, id, lang()));
    setRenaming(settings().profiles.length - 1);
  };

  return (
    <div class={props.compact ? 'plist plist--compact' : 'plist'}>
      <div class="plist__cards" role="radiogroup" aria-label={t().activeProfile}>
        <For each={settings().profiles}>
          {(profile, index) => (
            <ProfileCard
              profile={profile}
              active={profile === active()}
              compact={props.compact ?? false}
              deletable={settings().profiles.length > 1}
              renaming={renaming() === index()}
              onRename={(next) => setRenaming(next ? index() : null)}
              onPick={() => {
                update((current) => switchProfile(current, profile.id));
                props.onPicked?.();
              }}
              onCommitName={(name) => update((current) => renameProfile(current, profile.id, name, lang()))}
              onDelete={() => update((current) => deleteProfile(current, profile.id))}
            />
          )}
        </For>
      </div>
      <div class="plist__foot">
        <button type="button" class="plist__add" onClick={add}>
          <PlusIcon />
          {props.compact ? t().newProfileShort : t().newProfile}
        </button>
        {props.footer}
      </div>
    </div>
  );
}

interface ProfileCardProps {
  profile: Profile;
  active: boolean;
  compact: boolean;
  deletable: boolean;
  renaming: boolean;
  onRename(renaming: boolean): void;
  onPick(): void;
  onCommitName(name: string): void;
  onDelete(): void;
}

function ProfileCard(props: ProfileCardProps) {
  const { t } = useI18n();
  const tips = useTips();
  const catalog = useItems();
  let pick: HTMLButtonElement | undefined;

  // A rename ended by Enter or Escape leaves the focus on nothing, where the Escape of the switcher
  // or the sheet no longer reaches; the card's pick button takes it back.
  createEffect(
    on(
      () => props.renaming,
      (renaming, was) => {
        if (was && !renaming && (document.activeElement === null || document.activeElement === document.body)) pick?.focus();
      },
      { defer: true },
    ),
  );

  return (
    <div class={props.active ? 'pcard is-active' : 'pcard'}>
      <Show
        when={!props.renaming}
        fallback={<RenameField name={props.profile.name} onCommit={props.onCommitName} onEnd={() => props.onRename(false)} />}
      >
        <button
          ref={(button) => {
            pick = button;
            tips.trigger(button, () => (props.active ? t().activeProfile : t().useProfile({ name: props.profile.name })));
          }}
          type="button"
          class="pcard__pick"
          role="radio"
          aria-checked={props.active}
          onClick={() => props.onPick()}
          onDblClick={() => {
            if (!props.compact) props.onRename(true);
          }}
        >
          <Show when={props.compact}>
            <span class="pcard__mark">
              <Show when={props.active}>
                <CheckIcon />
              </Show>
            </span>
          </Show>
          <span class="pcard__name">{props.profile.name}</span>
          <span class="pcard__count">{favoriteCount(props.profile, catalog())}</span>
          <Show when={!props.compact}>
            <span class="pcard__faces" aria-hidden="true">
              <For each={profileFaces(props.profile, catalog().byId)}>
                {(item) =>
                  item ? (
                    <span class="pcard__face">
                      <Face item={item} />
                    </span>
                  ) : (
                    <span class="pcard__face is-empty" />
                  )
                }
              </For>
            </span>
          </Show>
        </button>
      </Show>
      <Show when={!props.compact && !props.renaming}>
        <CardTools profile={props.profile} deletable={props.deletable} onRename={props.onRename} onDelete={props.onDelete} />
      </Show>
    </div>
  );
}

/** A favourite's portrait on a card, keeping its own load state. */
function Face(props: { item: ListItem }) {
  const [state, setState] = createSignal(initialPortraitState(props.item));
  return <Portrait item={props.item} state={state()} setState={setState} />;
}

interface CardToolsProps {
  profile: Profile;
  deletable: boolean;
  onRename(renaming: boolean): void;
  onDelete(): void;
}

function CardTools(props: CardToolsProps) {
  const { t } = useI18n();
  const tips = useTips();
  const ui = useUi();
  const { armed, press } = createArming(() => {
    const name = props.profile.name;
    props.onDelete();
    ui.notify((t) => t.profileDeleted({ name }));
  });
  let cross: HTMLButtonElement | undefined;

  // Armed or disarmed under the pointer or the focus, the cross tells at once what its next press does.
  createEffect(
    on(
      armed,
      () => {
        if (cross && (cross.matches(':hover') || cross === document.activeElement)) tips.showNow(cross);
      },
      { defer: true },
    ),
  );

  return (
    <div class="pcard__tools">
      <button
        ref={(button) => tips.trigger(button, () => t().rename)}
        type="button"
        class="pcard__tool"
        aria-label={t().renameName({ name: props.profile.name })}
        onClick={() => props.onRename(true)}
      >
        <PencilIcon />
      </button>
      <Show when={props.deletable}>
        <button
          ref={(button) => {
            cross = button;
            tips.trigger(button, () => (armed() ? t().clickAgainToDelete : t().delete));
          }}
          type="button"
          class={armed() ? 'pcard__tool is-armed' : 'pcard__tool'}
          aria-label={armed() ? t().confirmDeleteName({ name: props.profile.name }) : t().deleteName({ name: props.profile.name })}
          onClick={press}
        >
          <CrossIcon />
        </button>
      </Show>
    </div>
  );
}

function RenameField(props: { name: string; onCommit(name: string): void; onEnd(): void }) {
  const { t } = useI18n();
  let field!: HTMLInputElement;
  // Set once the rename is applied or given up, so no road applies it twice.
  let ended = false;

  const end = (apply: boolean) => {
    if (ended) return;
    ended = true;
    if (apply) props.onCommit(field.value);
    props.onEnd();
  };

  onMount(() => {
    field.focus();
    field.select();
  });
  // A panel or sheet that closes takes the field away without a blur; that road applies the rename too.
  onCleanup(() => end(true));

  return (
    <input
      ref={field}
      class="pcard__rename"
      // The field follows the stored name when it changes while shown.
      value={props.name}
      maxLength={MAX_PROFILE_NAME_LENGTH}
      spellcheck={false}
      aria-label={t().profileName}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          event.currentTarget.blur();
        } else if (event.key === 'Escape') {
          // Ends the rename only: neither the switcher nor the sheet hears this Escape.
          event.preventDefault();
          event.stopPropagation();
          end(false);
        }
      }}
      onBlur={() => end(true)}
    />
  );
}
