import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Button } from 'react-aria-components';
import { addProfile, deleteProfile, renameProfile, switchProfile } from '../../settings/changes';
import type { Profile } from '../../settings/document';
import { useI18n } from '../../settings/i18n';
import { newProfileId } from '../../settings/ids';
import { currentProfile, favoriteCount } from '../../settings/reads';
import { useStore } from '../../settings/store';
import type { ListItem } from '../../travel/items';
import { CheckIcon, CrossIcon, PencilIcon, PlusIcon } from '../icons';
import { Tip, usePointedOrFocused } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { Portrait } from '../portrait/Portrait';
import { useArming } from '../sheet/useArming';
import { profileFaces } from './profileFaces';

interface ProfileListProps {
  /** The header switcher's form: one-line cards, no tools, no faces. */
  compact?: boolean;
  /** Told after a pick made a profile the active one. */
  onPicked?: () => void;
  /** Placed after the add button. */
  footer?: ReactNode;
}

/** The profiles as cards: pick, rename, delete (full form) and add. */
export function ProfileList({ compact = false, onPicked, footer }: ProfileListProps) {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  const catalog = useItems();
  // The card in rename mode, by its place in the list: two profiles may share an id.
  const [renaming, setRenaming] = useState<number | null>(null);
  // Of profiles sharing the current id, only the first is the current one.
  const active = currentProfile(settings);

  const add = () => {
    const id = newProfileId();
    update((current) => addProfile(current, id, lang));
    setRenaming(settings.profiles.length);
  };

  return (
    <div className={compact ? 'plist plist--compact' : 'plist'}>
      <div className="plist__cards" role="radiogroup" aria-label={t.activeProfile}>
        {settings.profiles.map((profile, index) => (
          <ProfileCard
            key={`${profile.id}:${index}`}
            profile={profile}
            active={profile === active}
            count={favoriteCount(profile, catalog)}
            faces={compact ? [] : profileFaces(profile, catalog.byId)}
            compact={compact}
            deletable={settings.profiles.length > 1}
            renaming={renaming === index}
            onRename={(next) => setRenaming(next ? index : null)}
            onPick={() => {
              update((current) => switchProfile(current, profile.id));
              onPicked?.();
            }}
            onCommitName={(name) => update((current) => renameProfile(current, profile.id, name, lang))}
            onDelete={() => update((current) => deleteProfile(current, profile.id))}
          />
        ))}
      </div>
      <div className="plist__foot">
        <Button className="plist__add" onPress={add}>
          <PlusIcon />
          {compact ? t.newProfileShort : t.newProfile}
        </Button>
        {footer}
      </div>
    </div>
  );
}

interface ProfileCardProps {
  profile: Profile;
  active: boolean;
  count: number;
  faces: readonly (ListItem | null)[];
  compact: boolean;
  deletable: boolean;
  renaming: boolean;
  onRename(renaming: boolean): void;
  onPick(): void;
  onCommitName(name: string): void;
  onDelete(): void;
}

function ProfileCard(props: ProfileCardProps) {
  const { profile, active, count, faces, compact, renaming, onRename } = props;
  const { t } = useI18n();
  const pick = useRef<HTMLButtonElement>(null);
  const wasRenaming = useRef(renaming);

  // A rename ended by Enter or Escape leaves the focus on nothing, where the Escape of the switcher
  // or the sheet no longer reaches; the card's pick button takes it back.
  useEffect(() => {
    const ended = wasRenaming.current && !renaming;
    wasRenaming.current = renaming;
    if (ended && (document.activeElement === null || document.activeElement === document.body)) pick.current?.focus();
  }, [renaming]);

  return (
    <div className={active ? 'pcard is-active' : 'pcard'}>
      {renaming ? (
        <RenameField name={profile.name} onCommit={props.onCommitName} onEnd={() => onRename(false)} />
      ) : (
        <Tip label={active ? t.activeProfile : t.useProfile({ name: profile.name })}>
          <Button
            ref={pick}
            className="pcard__pick"
            // The kit's Button drops a role and aria-checked given as props, so they go on the element
            // it renders: a radio is what assistive technology should hear.
            render={(domProps) => <button {...domProps} role="radio" aria-checked={active} />}
            onPress={props.onPick}
            onDoubleClick={compact ? undefined : () => onRename(true)}
          >
            {compact && <span className="pcard__mark">{active && <CheckIcon />}</span>}
            <span className="pcard__name">{profile.name}</span>
            <span className="pcard__count">{count}</span>
            {!compact && (
              <span className="pcard__faces" aria-hidden="true">
                {faces.map((item, i) =>
                  item ? (
                    <span key={i} className="pcard__face">
                      <Portrait item={item} />
                    </span>
                  ) : (
                    <span key={i} className="pcard__face is-empty" />
                  ),
                )}
              </span>
            )}
          </Button>
        </Tip>
      )}
      {!compact && !renaming && <CardTools {...props} />}
    </div>
  );
}

function CardTools({ profile, deletable, onRename, onDelete }: ProfileCardProps) {
  const { t } = useI18n();
  const ui = useUi();
  const { armed, press } = useArming(() => {
    onDelete();
    ui.notify((t) => t.profileDeleted({ name: profile.name }));
  });
  const pointed = usePointedOrFocused();

  return (
    <div className="pcard__tools">
      <Tip label={t.rename}>
        <Button className="pcard__tool" aria-label={t.renameName({ name: profile.name })} onPress={() => onRename(true)}>
          <PencilIcon />
        </Button>
      </Tip>
      {deletable && (
        <Tip label={armed ? t.clickAgainToDelete : t.delete} showNow={armed && pointed.active}>
          <Button
            className={armed ? 'pcard__tool is-armed' : 'pcard__tool'}
            aria-label={armed ? t.confirmDeleteName({ name: profile.name }) : t.deleteName({ name: profile.name })}
            onPress={press}
            {...pointed.props}
          >
            <CrossIcon />
          </Button>
        </Tip>
      )}
    </div>
  );
}

function RenameField({ name, onCommit, onEnd }: { name: string; onCommit(name: string): void; onEnd(): void }) {
  const { t } = useI18n();
  const [text, setText] = useState(name);
  const field = useRef<HTMLInputElement>(null);
  // Set once the rename is applied or given up, so no road applies it twice.
  const ended = useRef(false);

  const end = (apply: boolean) => {
    if (ended.current) return;
    ended.current = true;
    if (apply) onCommit(text);
    onEnd();
  };
  const endOnRemoval = useRef(end);
  useLayoutEffect(() => {
    endOnRemoval.current = end;
  });

  // The field follows the stored name when it changes while shown.
  useEffect(() => setText(name), [name]);

  useEffect(() => {
    const input = field.current;
    input?.focus();
    input?.select();
    // A panel or sheet that closes takes the field away without a blur; that road applies the rename too.
    return () => {
      if (input && !input.isConnected) endOnRemoval.current(true);
    };
  }, []);

  return (
    <input
      ref={field}
      className="pcard__rename"
      value={text}
      maxLength={24}
      spellCheck={false}
      aria-label={t.profileName}
      onChange={(event) => setText(event.target.value)}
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
