# Sourced: a Wine prefix of the build's own (given build folder) for the Windows tests, made once
# and kept, quiet, and never asking to install the .NET or HTML engines Wine offers on first start.
wine_build_dir=${1:?wine-env.sh needs the Windows build folder}
export WINEPREFIX="$(cd "$wine_build_dir" && pwd)/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
