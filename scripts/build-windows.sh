#!/usr/bin/env bash
# Builds the Windows program, build-windows/quorvel.exe (a static GUI program with the
# logo appended), and the Windows test programs, with Debian's MinGW-w64. Installs what
# is missing, and builds Allegro 4.4 for Windows once from Debian's source package into a
# cache outside the source tree, keyed by Allegro's version and the patches applied to it
# (scripts/windows/*.patch, each saying why).
#
# QUORVEL_WINDOWS_BUILD_DIR chooses the build directory (default build-windows);
# QUORVEL_WINDOWS_CACHE the cache (default ~/.cache/quorvel-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=${QUORVEL_WINDOWS_BUILD_DIR:-build-windows}
cache=${QUORVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-windows}
patches=("$source"/scripts/windows/allegro-*.patch)
allegro_package=allegro4.4

packages=(
  cmake make pkg-config
  g++-mingw-w64-x86-64-posix   # the compiler, posix threads variant
  liballegro4-dev              # dat and exedat for the logo datafile
  googletest                   # GoogleTest's sources, built for Windows
  wine wine64                  # runs the Windows tests
  openbox                      # a window manager for the Windows tests of a focused window
  xvfb rsync
)
source "$source/scripts/lib/packages.sh"
install_missing_packages "${packages[@]}"

# Allegro's upstream tarball, from Debian's source package. A private source list and
# package lists serve only this download: the system's apt configuration is untouched.
fetch_allegro_source() {
  local apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$cache/download"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt_dir/sources.list"
  local apt_options=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                     -o Dir::State::Lists="$apt_dir/lists" -o Debug::NoLocking=1
                     -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update -qq
  # Only the .orig tarball is needed; the Debian part may be missing on the mirror.
  (cd "$cache/download" && apt-get "${apt_options[@]}" source --download-only "$allegro_package" ||
     true)
  local dsc
  dsc=$(ls "$cache/download"/"$allegro_package"_*.dsc 2>/dev/null | sort | tail -1)
  [ -n "$dsc" ] || { echo "No source package of $allegro_package found" >&2; exit 1; }
  local tarball
  tarball=$(awk '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on && $3 ~ /\.orig\.tar\./ {print $3}' "$dsc")
  [ -f "$cache/download/$tarball" ] || { echo "Allegro's tarball did not download" >&2; exit 1; }
  # The tarball must be the one the signed source description names.
  local wanted
  wanted=$(awk -v t="$tarball" '/^Checksums-Sha256:/ {on = 1; next} /^[^ ]/ {on = 0} on && $3 == t {print $1}' "$dsc")
  echo "$wanted  $cache/download/$tarball" | sha256sum -c --quiet -
  echo "$cache/download/$tarball"
}

toolchain=$source/cmake/mingw-w64-x86_64.cmake
patch_key=$(cat "${patches[@]}" | sha256sum | cut -c1-12)
allegro_version=$(dpkg-query -W -f='${Version}' liballegro4-dev | sed 's/^[0-9]*://; s/-[^-]*$//')
allegro_prefix=$cache/allegro-$allegro_version-$patch_key
if [ ! -f "$allegro_prefix/lib/liballeg.a" ]; then
  echo "Building Allegro $allegro_version for Windows into $allegro_prefix"
  tarball=$(fetch_allegro_source | tail -1)
  work=$(mktemp -d "$cache/allegro-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tar -xzf "$tarball" -C "$work"
  allegro_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  for patch_file in "${patches[@]}"; do
    patch -d "$allegro_source" -p1 --quiet < "$patch_file"
  done
  # Only the library, static: no add-ons, examples, tools, tests or documentation.
  cmake -S "$allegro_source" -B "$work/build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$work/prefix" -DSHARED=off \
    -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off \
    -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_DOCS=off > "$work/configure.log"
  cmake --build "$work/build" -j"$(nproc)" > "$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
  cmake --install "$work/build" > /dev/null
  # Moved into place whole, so that an interrupted build never counts as cached.
  rm -rf "$allegro_prefix"
  mv "$work/prefix" "$allegro_prefix"
  rm -rf "$work"
  trap - EXIT
fi

cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_ALLEGRO_WINDOWS="$allegro_prefix"
cmake --build "$build" -j"$(nproc)"
echo "Built $build/quorvel.exe"
