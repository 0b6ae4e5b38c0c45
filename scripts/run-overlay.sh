#!/usr/bin/env bash
# `make run`: the local simulator (unless something already listens on its port), then the
# overlay. Without a display: a virtual one, a screenshot once the page has painted.
# PNJ_BUILD_DIR names another build folder for the overlay (default build).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
root=$(repo_root)
cd "$root"
started=()
cleanup() { for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
# Stopped from outside, it still stops what it started.
trap 'exit 130' INT
trap 'exit 143' TERM
build_dir=${PNJ_BUILD_DIR:-build}

sim_port=${PNJ_SIM_PORT:-47801}
if [ "$sim_port" != 47801 ]; then
  # The build's endpoints name port 47801; development builds take these overrides at run
  # time, and the shell hands the API's address on to the page and its security policy.
  export PNJ_API_BASE_URL="http://127.0.0.1:$sim_port/" PNJ_LOOK_RENDERER_BASE="http://127.0.0.1:$sim_port"
  export PNJ_PORTRAIT_CACHE_BASE="http://127.0.0.1:$sim_port" PNJ_UPDATE_FEED_URL="http://127.0.0.1:$sim_port/pnj/latest.json"
fi
if port_in_use "$sim_port"; then
  if ! is_simulator "$sim_port"; then
    echo "port $sim_port is taken by another program, so the simulator cannot listen there; stop that program (or set PNJ_SIM_PORT) and run again" >&2
    exit 1
  fi
  echo "simulator: already running on http://127.0.0.1:$sim_port"
else
  if ! sim_pid=$(start_simulator "$sim_port" "$build_dir/veltra-sim.log"); then
    echo "the simulator could not listen on port $sim_port" >&2
    exit 1
  fi
  started+=("$sim_pid")
  echo "simulator: http://127.0.0.1:$sim_port (log: $build_dir/veltra-sim.log)"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$build_dir/pnj-veltra"
fi

read -r display xvfb wm < <(scripts/virtual-display.sh)
started+=("$xvfb" "$wm")
export DISPLAY=$display
software_rendering_env
"$build_dir/pnj-veltra" &
overlay=$!
started=("$overlay" "${started[@]}")
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^PNJ Veltra$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "the overlay did not open its window" >&2
  exit 1
fi
# The first start downloads the catalog; give the loading screen time to finish.
sleep "${PNJ_SCREENSHOT_DELAY:-8}"
if wait_for_paint "$window" "$build_dir/screenshot.png"; then
  echo "No display here: the overlay ran under a virtual display ($display); its screenshot is $build_dir/screenshot.png"
else
  echo "the overlay's page did not paint" >&2
  exit 1
fi
if [ -n "${PNJ_KEEP_RUNNING:-}" ]; then
  echo "overlay running on $display; Ctrl+C stops it"
  wait "$overlay"
fi
