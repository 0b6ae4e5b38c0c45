/** A new profile id: "p" and the time in milliseconds, in lower-case base 36. */
export function newProfileId(now: number = Date.now()): string {
  return `p${now.toString(36)}`;
}

/** A new custom position id: "c" and the time in milliseconds, in lower-case base 36. */
export function newCustomId(now: number = Date.now()): string {
  return `c${now.toString(36)}`;
}
