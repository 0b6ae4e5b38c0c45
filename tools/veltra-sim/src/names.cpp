/*
 * Makes French-style names for NPCs, subareas and areas from fixed word tables. Each result
 * carries one text per language, in the fr, en, de, es, pt order of `Words`. Every choice is drawn
 * from the `Rng` passed in, so the same generator state gives the same names. The number of draws
 * per call depends on the branch taken and on whether a place needs French elision. `placeName`
 * builds place names from syllables; `placed` and the titled NPC branch attach them to translated
 * kinds.
 */
#include "names.hpp"

#include <array>
#include <span>
#include <string_view>

namespace sim {
namespace {

using Words = std::array<std::string_view, 5>; // fr, en, de, es, pt

// Given names are used unchanged in every language; several have accents, hyphens or diaereses.
constexpr std::array<std::string_view, 48> kGiven = {
    "Ébrane",   "Aurèle",    "Maëlis",    "Gontran",  "Ysolde",     "Théobald", "Célestine", "Anselme",
    "Brunehilde", "Corentin", "Sidonie",  "Hugolin",  "Orphée",     "Léocadie", "Baptistin", "Eulalie",
    "Fulbert",  "Ghislaine", "Ignace",    "Josquin",  "Clothilde",  "Mélusine", "Norbert",   "Pétronille",
    "Quentin",  "Rosalinde", "Séraphin",  "Tiphaine", "Ursule",     "Valérien", "Zéphyrin",  "Agathe",
    "Barnabé",  "Capucine",  "Désiré",    "Ermengarde", "Florimond", "Gaëlle",  "Hermance",  "Isaure",
    "Marie-Célestine", "Jean-Fulcran", "Öde", "Aimé", "Noé", "Zoé", "Éloi", "Anaïs"};

// Surnames mix the straight and the curly apostrophe, as well as ligatures.
constexpr std::array<std::string_view, 24> kSurname = {
    "Ferlouche",  "Boisgrimaud", "Tranchebise", "Malvoisin",  "Courtepaille", "Brisefer",
    "Vieuxpont",  "Lancelune",   "Grisemotte",  "Beaucaillou", "Ronceval",    "Pied-Léger",
    "Crochemore", "Fendargent",  "Tournesable", "d'Orvalle",  "d’Hautecombe", "Lebœuf",
    "Mâchefer",   "Chantegrêle", "Lafrênaie",   "Dupré-Vêtu", "Œil-de-Pie",   "Sanscœur"};

// `placeName` joins a start, a middle and an end: "Au"+"be"+"lune" gives "Aubelune". The empty
// middles give shorter names, such as "Au"+""+"val" giving "Auval".
constexpr std::array<std::string_view, 20> kSyllableStart = {
    "Au", "Om", "Bru", "Mi", "Som", "Haut", "Ron", "Val", "Ys", "As",
    "Bour", "Cré", "Dol", "Él", "Fa", "Gri", "Lu", "Mor", "Né", "Ther"};
constexpr std::array<std::string_view, 16> kSyllableMiddle = {
    "be", "bre", "me", "ce", "la", "ri", "go", "", "", "ta", "mé", "ro", "li", "sa", "", "vé"};
constexpr std::array<std::string_view, 16> kSyllableEnd = {
    "lune", "val", "sac", "lande", "feuille", "crêt", "terre", "givre",
    "roc", "mont", "brume", "ville", "garde", "fonds", "mer", "bois"};

// Titles and epithets translated word for word, the way the game's
// translators would.
constexpr std::array<Words, 14> kTitles = {{
    {"Garde", "Guard", "Wache", "Guardia", "Guarda"},
    {"Marchand", "Merchant", "Händler", "Mercader", "Mercador"},
    {"Forgeron", "Blacksmith", "Schmied", "Herrero", "Ferreiro"},
    {"Ermite", "Hermit", "Einsiedler", "Ermitaño", "Eremita"},
    {"Capitaine", "Captain", "Hauptmann", "Capitán", "Capitão"},
    {"Prêtresse", "Priestess", "Priesterin", "Sacerdotisa", "Sacerdotisa"},
    {"Pêcheur", "Fisherman", "Fischer", "Pescador", "Pescador"},
    {"Alchimiste", "Alchemist", "Alchemist", "Alquimista", "Alquimista"},
    {"Bûcheron", "Woodcutter", "Holzfäller", "Leñador", "Lenhador"},
    {"Aubergiste", "Innkeeper", "Wirt", "Posadero", "Estalajadeiro"},
    {"Sage", "Sage", "Weiser", "Sabio", "Sábio"},
    {"Veilleur", "Watcher", "Wächter", "Vigía", "Vigia"},
    {"Maître d'armes", "Weapon Master", "Waffenmeister", "Maestro de armas", "Mestre de armas"},
    {"Gardienne du Zaap", "Zaap Keeper", "Zaap-Hüterin", "Guardiana del Zaap", "Guardiã do Zaap"},
}};

constexpr std::array<Words, 10> kEpithets = {{
    {"l'Ancien", "the Elder", "der Ältere", "el Viejo", "o Velho"},
    {"le Borgne", "the One-Eyed", "der Einäugige", "el Tuerto", "o Caolho"},
    {"la Rousse", "the Red", "die Rote", "la Pelirroja", "a Ruiva"},
    {"l’Intrépide", "the Fearless", "der Furchtlose", "el Intrépido", "o Intrépido"},
    {"Pied-Agile", "Swift-Foot", "Flinkfuß", "Pie-Ligero", "Pé-Ligeiro"},
    {"le Pâle", "the Pale", "der Blasse", "el Pálido", "o Pálido"},
    {"Cœur-de-Chêne", "Oakheart", "Eichenherz", "Corazón de Roble", "Coração de Carvalho"},
    {"la Sournoise", "the Sly", "die Listige", "la Astuta", "a Astuta"},
    {"l'Égaré", "the Lost", "der Verirrte", "el Extraviado", "o Perdido"},
    {"Mange-Rêves", "Dream-Eater", "Traumfresser", "Come-Sueños", "Come-Sonhos"},
}};

constexpr std::array<Words, 12> kSubAreaKinds = {{
    {"Forêt de ", "Forest of ", "Wald von ", "Bosque de ", "Floresta de "},
    {"Plaine de ", "Plains of ", "Ebene von ", "Llanura de ", "Planície de "},
    {"Marais de ", "Swamp of ", "Sumpf von ", "Pantano de ", "Pântano de "},
    {"Port de ", "Port of ", "Hafen von ", "Puerto de ", "Porto de "},
    {"Mines de ", "Mines of ", "Minen von ", "Minas de ", "Minas de "},
    {"Rivage de ", "Shore of ", "Ufer von ", "Orilla de ", "Margem de "},
    {"Col de ", "Pass of ", "Pass von ", "Paso de ", "Passo de "},
    {"Village de ", "Village of ", "Dorf ", "Aldea de ", "Aldeia de "},
    {"Cimetière de ", "Graveyard of ", "Friedhof von ", "Cementerio de ", "Cemitério de "},
    {"Champs de ", "Fields of ", "Felder von ", "Campos de ", "Campos de "},
    {"Gorges de ", "Gorges of ", "Schluchten von ", "Gargantas de ", "Gargantas de "},
    {"Clairière de ", "Glade of ", "Lichtung von ", "Claro de ", "Clareira de "},
}};

constexpr std::array<Words, 6> kAreaKinds = {{
    {"Île de ", "Isle of ", "Insel ", "Isla de ", "Ilha de "},
    {"Royaume de ", "Kingdom of ", "Königreich ", "Reino de ", "Reino de "},
    {"Contrées de ", "Lands of ", "Lande von ", "Tierras de ", "Terras de "},
    {"Baronnie de ", "Barony of ", "Baronie ", "Baronía de ", "Baronia de "},
    {"Landes de ", "Moors of ", "Heide von ", "Páramos de ", "Charnecas de "},
    {"Montagnes de ", "Mountains of ", "Berge von ", "Montañas de ", "Montanhas de "},
}};

template <typename T, std::size_t N> const T &pickFrom(Rng &rng, const std::array<T, N> &items) {
  return rng.pick(std::span<const T>(items));
}

// Compares raw UTF-8 prefixes, capitals only. Every place name begins with a capitalised start
// syllable or with "Castel-" or "Port-".
bool startsWithVowel(std::string_view text) {
  for (std::string_view vowel : {"A", "E", "I", "O", "U", "Y", "É", "È", "Ê", "Œ", "Â", "Î"})
    if (text.starts_with(vowel)) return true;
  return false;
}

// French elides "de" before a vowel, with either apostrophe the game's
// texts use.
std::string frenchOf(std::string_view place, Rng &rng) {
  // "Ronval" becomes "de Ronval". A vowel-initial place uses one more draw to choose the
  // apostrophe: "Auval" becomes "d'Auval" 70% of the time, otherwise "d’Auval".
  if (!startsWithVowel(place)) return "de " + std::string(place);
  return (rng.chance(0.7) ? "d'" : "d’") + std::string(place);
}

std::string join(std::string_view a, std::string_view b) { return std::string(a) + " " + std::string(b); }

// Translated kinds end with a space before the place; French elides.
Names placed(const Words &kind, const std::string &place, Rng &rng) {
  // Every French kind in both tables ends with "de ", so "Forêt de " with "Auval" gives "Forêt
  // d'Auval". The other languages just append the place.
  std::string fr(kind[0]);
  if (fr.ends_with("de ")) fr = fr.substr(0, fr.size() - 3) + frenchOf(place, rng);
  else fr += place;
  return {fr, std::string(kind[1]) + place, std::string(kind[2]) + place, std::string(kind[3]) + place,
          std::string(kind[4]) + place};
}

Names same(const std::string &name) { return {name, name, name, name, name}; }

} // namespace

// One roll chooses the form: below 0.1 "Castel-" is prefixed, up to 0.18 "-sur-" plus a start
// syllable and "mer" is appended, up to 0.24 "Port-" is prefixed, otherwise the bare name is used.
std::string placeName(Rng &rng) {
  std::string name = std::string(pickFrom(rng, kSyllableStart)) + std::string(pickFrom(rng, kSyllableMiddle)) +
                     std::string(pickFrom(rng, kSyllableEnd));
  const auto roll = rng.unit();
  if (roll < 0.1) return "Castel-" + name;
  if (roll < 0.18) return name + "-sur-" + std::string(pickFrom(rng, kSyllableStart)) + "mer";
  if (roll < 0.24) return "Port-" + name;
  return name;
}

// One roll splits the NPCs. Forty percent get given name plus surname, the same in every language.
// Twenty percent get given name plus a translated epithet. Twenty-five percent get a title with a
// place. Ten percent get a given name alone, and the last five percent a bare title.
Names npcName(Rng &rng) {
  const auto roll = rng.unit();
  if (roll < 0.40) return same(join(pickFrom(rng, kGiven), pickFrom(rng, kSurname)));
  if (roll < 0.60) {
    const std::string given(pickFrom(rng, kGiven));
    const auto &epithet = pickFrom(rng, kEpithets);
    return {join(given, epithet[0]), join(given, epithet[1]), join(given, epithet[2]), join(given, epithet[3]),
            join(given, epithet[4])};
  }
  if (roll < 0.85) {
    const auto &title = pickFrom(rng, kTitles);
    const auto place = placeName(rng);
    // Only French elides before the place; the other languages always use "of", "von" or "de".
    return {join(title[0], frenchOf(place, rng)), std::string(title[1]) + " of " + place,
            std::string(title[2]) + " von " + place, std::string(title[3]) + " de " + place,
            std::string(title[4]) + " de " + place};
  }
  if (roll < 0.95) return same(std::string(pickFrom(rng, kGiven)));
  // Bare titles repeat across many NPCs, giving equal sort names.
  const auto &title = pickFrom(rng, kTitles);
  return {std::string(title[0]), std::string(title[1]), std::string(title[2]), std::string(title[3]),
          std::string(title[4])};
}

// The kind is drawn before the place, then French elision may draw once more.
Names subAreaName(Rng &rng) { return placed(pickFrom(rng, kSubAreaKinds), placeName(rng), rng); }

Names areaName(Rng &rng) { return placed(pickFrom(rng, kAreaKinds), placeName(rng), rng); }

} // namespace sim
