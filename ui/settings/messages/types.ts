import type { ColorName, PlaceIcon } from '../document';
import type {
  ACTION_KEYS,
  COPIED_KEYS,
  GROUP_KEYS,
  MESSAGE_PARAMETERS,
  PLAIN_KEYS,
  SECTION_KEYS,
} from './keys';

export type PlainKey = (typeof PLAIN_KEYS)[number];
export type ParameterKey = keyof typeof MESSAGE_PARAMETERS;
export type GroupName = keyof typeof GROUP_KEYS;
/** What the item options menu offers to copy. */
export type ActionKind = (typeof ACTION_KEYS)[number];
/** What a copy notice can announce. */
export type CopiedKind = (typeof COPIED_KEYS)[number];
/** The tabs of the settings sheet. */
export type SettingsSection = (typeof SECTION_KEYS)[number];

/** A parameter is inserted as text; numbers are written in decimal. */
export type MessageArgument = string | number;

export type ParametersOf<K extends ParameterKey> = Readonly<
  Record<(typeof MESSAGE_PARAMETERS)[K][number], MessageArgument>
>;

/** Why the game-data download stopped, as far as the loading screen tells it apart. */
export type VeltraDbFailure =
  | { readonly kind: 'timeout' }
  | { readonly kind: 'pages'; readonly pages: number }
  | { readonly kind: 'unreadable' };

export interface MessageGroups {
  readonly actions: Readonly<Record<ActionKind, string>>;
  readonly copied: Readonly<Record<CopiedKind, string>>;
  readonly sections: Readonly<Record<SettingsSection, string>>;
  readonly colors: Readonly<Record<ColorName, string>>;
  readonly placeIcons: Readonly<Record<PlaceIcon, string>>;
}

/** One language's catalog as written: texts with {placeholders}, and the forms of the choosing entries. */
export type MessageTable = Readonly<Record<PlainKey | ParameterKey, string>> &
  MessageGroups & {
    readonly veltraDbError: { readonly timeout: string; readonly pages: string; readonly unreadable: string };
    /** `one` for the singular form of the word for favourites, `other` for the plural. */
    readonly profileSummary: { readonly one: string; readonly other: string };
    /** `unknown` replaces an empty position. */
    readonly origin: { readonly template: string; readonly unknown: string };
  };

/** One language's catalog ready to show: fixed texts, and functions for texts with parameters. */
export type Messages = Readonly<Record<PlainKey, string>> & {
  readonly [K in ParameterKey]: (parameters: ParametersOf<K>) => string;
} & MessageGroups & {
    readonly veltraDbError: (reason: VeltraDbFailure) => string;
    readonly profileSummary: (parameters: { readonly name: string; readonly count: number }) => string;
    readonly origin: (parameters: { readonly position: string }) => string;
  };
