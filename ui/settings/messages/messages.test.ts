import { describe, expect, it, test } from 'vitest';
import { LANGUAGES } from '../language';
import { CHOOSING_KEYS, GROUP_KEYS, MESSAGE_PARAMETERS, MESSAGE_TABLES, PLAIN_KEYS, messagesFor, placeholdersOf, pluralForm } from '.';
import type { MessageTable } from './types';

/** Every text of a table by its path, the choosing entries' forms included. */
function textsOf(table: MessageTable): Map<string, string> {
  const texts = new Map<string, string>();
  const walk = (value: unknown, path: string) => {
    if (typeof value === 'string') texts.set(path, value);
    else for (const [key, inner] of Object.entries(value as object)) walk(inner, path ? `${path}.${key}` : key);
  };
  walk(table, '');
  return texts;
}

describe('message catalogs', () => {
  test.each(LANGUAGES)('%s has 136 top-level entries and 47 in groups, with the French keys in the same order', (lang) => {
    const table = MESSAGE_TABLES[lang];
    const groups = Object.keys(GROUP_KEYS);
    const topLevel = Object.keys(table).filter((key) => !groups.includes(key));
    expect(topLevel).toHaveLength(136);
    expect(groups.reduce((count, group) => count + Object.keys(table[group as keyof typeof GROUP_KEYS]).length, 0)).toBe(47);
    expect([...textsOf(table).keys()]).toEqual([...textsOf(MESSAGE_TABLES.fr).keys()]);
  });

  it('lists every top-level key once as fixed, with parameters or choosing', () => {
    const listed = [...PLAIN_KEYS, ...Object.keys(MESSAGE_PARAMETERS), ...CHOOSING_KEYS].sort();
    const groups = Object.keys(GROUP_KEYS);
    expect(listed).toEqual(Object.keys(MESSAGE_TABLES.fr).filter((key) => !groups.includes(key)).sort());
  });

  test.each(LANGUAGES)('%s uses the same placeholders as French in every text', (lang) => {
    const french = textsOf(MESSAGE_TABLES.fr);
    for (const [path, text] of textsOf(MESSAGE_TABLES[lang])) {
      expect(placeholdersOf(text).sort(), path).toEqual(placeholdersOf(french.get(path) ?? '').sort());
    }
  });

  test.each(LANGUAGES)('%s declares exactly the placeholders its texts use', (lang) => {
    const table = MESSAGE_TABLES[lang];
    for (const [key, names] of Object.entries(MESSAGE_PARAMETERS)) {
      expect(placeholdersOf(table[key as keyof typeof MESSAGE_PARAMETERS]).sort(), key).toEqual([...names].sort());
    }
    for (const key of PLAIN_KEYS) expect(placeholdersOf(table[key]), key).toEqual([]);
  });

  test.each(LANGUAGES)('%s writes typographic apostrophes and ellipses and ordinary spaces only', (lang) => {
    for (const [path, text] of textsOf(MESSAGE_TABLES[lang])) {
      expect(text, path).not.toMatch(/'|\.\.\.|[\u00a0\u202f\u2009]/);
      expect(text, path).toBe(text.trim());
    }
  });
});

describe('messagesFor', () => {
  test.each([
    ['fr', '12 %', 'PNJ 7', 'Position 4,-18', 'Profil Chasse : 3 favoris'],
    ['en', '12%', 'NPC 7', 'Position 4,-18', 'Profile Chasse: 3 favourites'],
    ['de', '12 %', 'NPC 7', 'Position 4,-18', 'Profil Chasse: 3 Favoriten'],
    ['es', '12 %', 'PNJ 7', 'Posición 4,-18', 'Perfil Chasse: 3 favoritos'],
  ] as const)('fills the parameters in %s', (lang, percent, npc, position, summary) => {
    const t = messagesFor(lang);
    expect(t.percent({ n: 12 })).toBe(percent);
    expect(t.npcFallback({ id: 7 })).toBe(npc);
    expect(t.positionAt({ x: 4, y: -18 })).toBe(position);
    expect(t.profileSummary({ name: 'Chasse', count: 3 })).toBe(summary);
  });

  test.each([
    ['fr', 0, 'Profil A : 0 favori'],
    ['fr', 1, 'Profil A : 1 favori'],
    ['fr', 2, 'Profil A : 2 favoris'],
    ['en', 0, 'Profile A: 0 favourites'],
    ['en', 1, 'Profile A: 1 favourite'],
    ['en', 2, 'Profile A: 2 favourites'],
    ['de', 0, 'Profil A: 0 Favoriten'],
    ['de', 1, 'Profil A: 1 Favorit'],
    ['es', 0, 'Perfil A: 0 favoritos'],
    ['es', 1, 'Perfil A: 1 favorito'],
  ] as const)('profileSummary in %s with %i', (lang, count, expected) => {
    expect(messagesFor(lang).profileSummary({ name: 'A', count })).toBe(expected);
  });

  test.each([
    ['fr', 0, 'one'],
    ['fr', 1, 'one'],
    ['fr', 2, 'other'],
    ['en', 0, 'other'],
    ['en', 1, 'one'],
    ['de', 2, 'other'],
    ['es', 1, 'one'],
  ] as const)('the plural form in %s for %i is %s', (lang, count, form) => {
    expect(pluralForm(lang, count)).toBe(form);
  });

  test.each([
    ['fr', { kind: 'timeout' }, 'VeltraDB ne répond pas : réessayez dans quelques minutes.'],
    ['en', { kind: 'pages', pages: 1501 }, 'VeltraDB reports 1501 pages of data instead of about 300: loading stopped.'],
    ['de', { kind: 'pages', pages: 2000 }, 'VeltraDB meldet 2000 Datenseiten statt etwa 300: Laden abgebrochen.'],
    ['es', { kind: 'timeout' }, 'VeltraDB no responde: vuelve a intentarlo en unos minutos.'],
    ['fr', { kind: 'unreadable' }, 'La réponse de VeltraDB est illisible : réessayez dans quelques minutes.'],
    ['en', { kind: 'unreadable' }, 'VeltraDB’s answer cannot be read: try again in a few minutes.'],
    ['de', { kind: 'unreadable' }, 'Die Antwort von VeltraDB ist unlesbar: Versuche es in ein paar Minuten erneut.'],
    ['es', { kind: 'unreadable' }, 'La respuesta de VeltraDB es ilegible: vuelve a intentarlo en unos minutos.'],
  ] as const)('veltraDbError in %s chooses by failure kind', (lang, reason, expected) => {
    expect(messagesFor(lang).veltraDbError(reason)).toBe(expected);
  });

  test.each([
    ['fr', '', 'Origine inconnue'],
    ['en', '', 'Origin unknown'],
    ['de', '', 'Ursprung unbekannt'],
    ['es', '', 'Origen desconocido'],
    ['fr', '[4,-18]', 'Origine [4,-18]'],
  ] as const)('origin in %s of %j', (lang, position, expected) => {
    expect(messagesFor(lang).origin({ position })).toBe(expected);
  });

  it('inserts parameters as text, never as further placeholders', () => {
    expect(messagesFor('en').copyPreview({ name: '{text}', text: '/travel 1,2' })).toBe('{text}: /travel 1,2');
    expect(messagesFor('en').favoriteAdded({ name: '$&' })).toBe('$& added to favourites');
  });

  test.each([
    ['fr', 'defaultProfile', 'Principal'],
    ['en', 'defaultProfile', 'Main'],
    ['de', 'defaultProfile', 'Hauptprofil'],
    ['es', 'defaultProfile', 'Principal'],
    ['fr', 'noFavorites', 'Aucun favori : tape un nom, puis clic droit pour l’ajouter.'],
    ['en', 'searchPlaceholder', 'Search…'],
    ['de', 'closeSettings', 'Einstellungen schließen'],
    ['es', 'fixesHint', '¿Posición o zaap incorrectos? Corrígelos aquí o con clic derecho en el PNJ.'],
    ['fr', 'settingsDamaged', 'Réglages illisibles : valeurs par défaut rétablies. L’ancien fichier est gardé ici :'],
    ['en', 'settingsNotSaved', 'Settings not saved: trying again at the next change'],
  ] as const)('%s %s is %j', (lang, key, expected) => {
    expect(messagesFor(lang)[key]).toBe(expected);
  });

  test.each([
    ['fr', 'Cœur', 'Vert clair', 'Trajet', 'Position copiée', 'Apparence'],
    ['en', 'Heart', 'Light green', 'Route', 'Position copied', 'Appearance'],
    ['de', 'Herz', 'Hellgrün', 'Route', 'Position kopiert', 'Aussehen'],
    ['es', 'Corazón', 'Verde claro', 'Ruta', 'Posición copiada', 'Apariencia'],
  ] as const)('%s has its groups', (lang, heart, lightGreen, go, pos, look) => {
    const t = messagesFor(lang);
    expect([t.placeIcons.heart, t.colors.lightGreen, t.actions.go, t.copied.pos, t.sections.look]).toEqual([
      heart,
      lightGreen,
      go,
      pos,
      look,
    ]);
  });
});
