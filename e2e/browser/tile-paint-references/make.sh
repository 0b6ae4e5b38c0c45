#!/bin/sh
# Makes this folder's images again from the page of a given commit (by default HEAD): that commit's
# page is built apart, then the tile scenes of tile-paint.test.ts, as this tree has them, are taken
# from it. Usage, from the repository: e2e/browser/tile-paint-references/make.sh [commit]
set -eu
commit="${1:-HEAD}"
root="$(git rev-parse --show-toplevel)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

git -C "$root" archive "$commit" ui config vite.config.ts package.json tsconfig.json | tar -x -C "$work"
ln -s "$root/node_modules" "$work/node_modules"
(cd "$work" && NODE_ENV=production PNJ_API_BASE_URL=/api/ PNJ_PORTRAIT_CACHE_BASE=/sim \
  npx vite build --outDir "$work/page" --emptyOutDir --logLevel error)

cd "$root"
PNJ_TILE_REFERENCES=write PNJ_TILE_PAGE="$work/page" npx vitest run --project e2e e2e/browser/tile-paint.test.ts
echo "tile references made from $(git rev-parse --short "$commit")"
