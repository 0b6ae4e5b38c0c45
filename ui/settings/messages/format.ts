import type { Language } from '../language';
import { MESSAGE_PARAMETERS, PLAIN_KEYS } from './keys';
import type { MessageArgument, MessageTable, Messages, ParameterKey } from './types';

const PLACEHOLDER = /\{(\w+)\}/g;

/** The placeholder names of a template, in order of appearance. */
export function placeholdersOf(template: string): string[] {
  return [...template.matchAll(PLACEHOLDER)].map((match) => match[1]);
}

/** Inserts each parameter as text; a placeholder without a parameter is left as written. */
export function fillTemplate(template: string, parameters: Readonly<Record<string, MessageArgument>>): string {
  return template.replace(PLACEHOLDER, (placeholder, name: string) =>
    Object.hasOwn(parameters, name) ? String(parameters[name]) : placeholder,
  );
}

/** French puts 0 and 1 in the singular; English, German and Spanish only 1. */
export function pluralForm(language: Language, count: number): 'one' | 'other' {
  if (language === 'fr') return count > 1 ? 'other' : 'one';
  return count === 1 ? 'one' : 'other';
}

export function compileMessages(language: Language, table: MessageTable): Messages {
  const plain = Object.fromEntries(PLAIN_KEYS.map((key) => [key, table[key]]));
  const withParameters = Object.fromEntries(
    (Object.keys(MESSAGE_PARAMETERS) as ParameterKey[]).map((key) => [
      key,
      (parameters: Readonly<Record<string, MessageArgument>>) => fillTemplate(table[key], parameters),
    ]),
  );
  return {
    ...plain,
    ...withParameters,
    veltraDbError: (reason) =>
      reason.kind === 'pages' ? fillTemplate(table.veltraDbError.pages, { pages: reason.pages }) : table.veltraDbError[reason.kind],
    profileSummary: ({ name, count }) =>
      fillTemplate(table.profileSummary[pluralForm(language, count)], { name, count }),
    origin: ({ position }) => fillTemplate(table.origin.template, { position: position === '' ? table.origin.unknown : position }),
    actions: table.actions,
    copied: table.copied,
    sections: table.sections,
    colors: table.colors,
    placeIcons: table.placeIcons,
  } as Messages;
}
