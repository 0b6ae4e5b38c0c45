#!/usr/bin/env bash
# `make run-browser`: the page in a plain browser against the local simulator.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"
[ -x build/veltra-sim ] || { cmake -S . -B build -G Ninja >/dev/null && ninja -C build veltra-sim; }
if ! port_in_use 47801; then
  build/veltra-sim --port 47801 >build/veltra-sim.log 2>&1 &
  trap 'kill $!' EXIT
fi
echo "Open http://127.0.0.1:47810/ in a browser (the simulator answers on http://127.0.0.1:47801)."
npx vite preview --outDir dist --host 127.0.0.1 --port 47810 --strictPort
