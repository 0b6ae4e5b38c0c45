# Shared helpers for the run and test scripts.
repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# True when something accepts connections on 127.0.0.1:$1.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# True when what answers on 127.0.0.1:$1 is our simulator (its admin route lists the faults).
is_simulator() {
  local reply
  reply=$(timeout 3 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
    printf "GET /__admin/faults HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3 && head -c 65536 <&3' _ "$1" 2>/dev/null) || return 1
  [[ $reply == "HTTP/1."?" 200 "* && $reply == *'"latencyMs"'* && $reply == *'"rules"'* ]]
}

# Starts the simulator on 127.0.0.1:$1 in the background, logging to $2, and waits until it
# listens. Prints its pid; fails with the simulator's own message when it could not listen.
start_simulator() {
  local port=$1 log=$2
  build/veltra-sim --port "$port" >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 100); do
    if grep -q '^listening on ' "$log" 2>/dev/null; then
      echo "$pid"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  cat "$log" >&2
  return 1
}

# Environment under which WebKitGTK renders without a GPU (tests and virtual displays only).
software_rendering_env() {
  export WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1
}

# Waits until the window's picture shows more than the plain background, i.e. the page painted.
wait_for_paint() {
  local window=$1 output=$2
  for _ in $(seq 1 150); do
    if import -window "$window" "$output" 2>/dev/null; then
      colours=$(convert "$output" -format %k info: 2>/dev/null || echo 0)
      [ "${colours:-0}" -gt 4 ] && return 0
    fi
    sleep 0.2
  done
  return 1
}
