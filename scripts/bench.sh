#!/usr/bin/env bash
# `make bench`: every benchmark prints its figures; none of them fails the run.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"
for program in $(find build/bench -type f -executable -name "bench_*" 2>/dev/null); do
  [ -x "$program" ] && [ -f "$program" ] && { echo "== $program"; "$program" || true; }
done
for script in bench/*.sh; do
  [ -f "$script" ] && { echo "== $script"; bash "$script" || true; }
done
npx vitest run --project bench --reporter=dot || true
