#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need, and builds the libraries
# no Debian package ships for mingw-w64 into one prefix (PNJ_WINDOWS_DEPS, by default
# build-windows/deps): libsodium and brotli from Debian's own source packages, the WebView2 SDK
# from its NuGet package. Everything lands in the build folder, never in the repository; a
# second run finds the prefix complete and returns at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${PNJ_WINDOWS_DEPS:-$root/build-windows/deps}
# The SDK version the Windows shell is written against; a newer one is taken only on purpose.
webview2_version=1.0.2903.40
# Bump when what this script puts in the prefix changes, so older prefixes are rebuilt.
prefix_layout=2
stamp="$deps/.complete-$prefix_layout-$webview2_version"
host=x86_64-w64-mingw32

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 nsis icoutils librsvg2-bin dpkg-dev autoconf automake libtool
  nlohmann-json3-dev libcpp-httplib-dev googletest cmake ninja-build xvfb xdotool
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
command -v dotnet >/dev/null 2>&1 || missing+=(dotnet-sdk-8.0)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-windows: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ -f "$stamp" ] && exit 0
echo "setup-windows: building the cross-compiled libraries into $deps"
mkdir -p "$deps/src" "$deps/include" "$deps/lib"

# Debian's source packages of the same suites as the binary ones.
if ! apt-get source --print-uris libsodium >/dev/null 2>&1; then
  sources=/etc/apt/sources.list.d/pnj-deb-src.sources
  sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | sed 's/^Types: deb$/Types: deb-src/' \
    | "${sudo_cmd[@]}" tee "$sources" >/dev/null
  if [ ! -s "$sources" ]; then
    grep -h '^deb ' /etc/apt/sources.list | grep -v cloud.google | sed 's/^deb /deb-src /' \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/pnj-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
fi

# The suite's own source when an update's is not served (the security archive keeps few sources).
fetch_source() {
  local package=$1 suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  (
    cd "$deps/src"
    [ -n "$(ls -d "$package"-*/ 2>/dev/null)" ] && exit 0
    apt-get source -qq "$package" >/dev/null 2>&1 || apt-get source -qq "$package/$suite" >/dev/null 2>&1 ||
      { echo "setup-windows: no source package $package" >&2; exit 1; }
  )
  ls -d "$deps/src/$package"-*/ | head -n1
}

sodium_src=$(fetch_source libsodium)
if [ ! -f "$deps/lib/libsodium.a" ]; then
  # Debian's source carries no generated configure script.
  ( cd "$sodium_src" && { [ -x configure ] || ./autogen.sh -s >/dev/null 2>&1; } && ./configure -q --host=$host --prefix="$deps" --enable-minimal --disable-shared --enable-static \
      CC=$host-gcc-posix >/dev/null && make -s -j"$(nproc)" >/dev/null && make -s install >/dev/null )
fi

brotli_src=$(fetch_source brotli)
if [ ! -f "$deps/lib/libbrotlidec.a" ]; then
  cmake -S "$brotli_src" -B "$deps/src/brotli-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DPNJ_WINDOWS_DEPS="$deps" \
    -DBUILD_SHARED_LIBS=OFF -DBROTLI_DISABLE_TESTS=ON -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  ninja -C "$deps/src/brotli-build" install >/dev/null
  # Brotli names its static libraries *-static.a; the build links the plain names.
  for part in common dec enc; do
    [ -f "$deps/lib/libbrotli$part-static.a" ] && cp "$deps/lib/libbrotli$part-static.a" "$deps/lib/libbrotli$part.a"
  done
fi

# Header-only libraries: only their own folder is put on the cross compiler's path, never /usr/include.
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
# Debian's httplib.h only declares what its shared library holds; the test servers take the
# whole single-file header from the source package.
httplib_src=$(fetch_source cpp-httplib)
rm -f "$deps/include/httplib.h"
cp "$httplib_src/httplib.h" "$deps/include/httplib.h"

# The WebView2 SDK from its registry package, restored by a throwaway project.
if [ ! -f "$deps/webview2/include/WebView2.h" ]; then
  restore="$deps/src/webview2-restore"
  mkdir -p "$restore"
  cat >"$restore/restore.csproj" <<EOF
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net$(dotnet --version | cut -d. -f1).0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include="Microsoft.Web.WebView2" Version="$webview2_version" /></ItemGroup>
</Project>
EOF
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$restore/restore.csproj" --packages "$deps/src/nuget" >/dev/null
  package=$(ls -d "$deps/src/nuget/microsoft.web.webview2/$webview2_version")
  mkdir -p "$deps/webview2/include" "$deps/webview2/x64"
  cp "$package"/build/native/include/*.h "$deps/webview2/include/"
  cp "$package"/build/native/x64/WebView2Loader.dll "$package"/build/native/x64/WebView2Loader.dll.lib "$deps/webview2/x64/"
  # The SDK header names mingw-w64's eventtoken.h with another case; the file system here tells them apart.
  printf '#pragma once\n#include <eventtoken.h>\n' >"$deps/webview2/include/EventToken.h"
fi

touch "$stamp"
echo "setup-windows: done"
