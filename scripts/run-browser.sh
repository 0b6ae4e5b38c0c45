#!/usr/bin/env bash
# `make run-browser`: the page in a plain browser against the local simulator.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"
[ -x build/veltra-sim ] || { cmake -S . -B build -G Ninja >/dev/null && ninja -C build veltra-sim; }
if port_in_use 47801; then
  is_simulator 47801 || { echo "port 47801 is taken by another program, so the simulator cannot listen there; stop it and run again" >&2; exit 1; }
else
  sim_pid=$(start_simulator 47801 build/veltra-sim.log) || { echo "the simulator could not listen on port 47801" >&2; exit 1; }
  trap 'kill $sim_pid' EXIT
fi
echo "Open http://127.0.0.1:47810/ in a browser (the simulator answers on http://127.0.0.1:47801)."
npx vite preview --outDir dist --host 127.0.0.1 --port 47810 --strictPort
