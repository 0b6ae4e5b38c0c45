# Shared helpers for the run and test scripts.
repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# True when something accepts connections on 127.0.0.1:$1.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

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
