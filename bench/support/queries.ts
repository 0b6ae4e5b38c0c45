// The queries every keystroke measure types, one after the other: short and long names, zones,
// apostrophes, accents and coordinates in each written form. None starts with a digit: a digit
// typed over the favourites copies that favourite's line instead of starting a query.
export const benchQueries: readonly string[] = [
  'ga', 'mar', 'elodie', 'forgeron', 'astrub', 'amakna', "l'ancien", 'bonta', 'brakmar', 'zaap',
  '-4,-18', '-2 5', '[10,-3]', 'pêcheur', 'garde', 'mineur', 'frigost', 'sufokia', 'otomaï', 'cania',
];
