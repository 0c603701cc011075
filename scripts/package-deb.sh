#!/usr/bin/env bash
# Builds the Debian package dist/quorvel_<version>_<arch>.deb from the working tree with
# debhelper (debian/), checks it with lintian (no errors allowed) and prints its path.
# The build takes place in a copy of the sources in build-deb/, never in the tree itself.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(debhelper dpkg-dev fakeroot lintian git cmake g++ make pkg-config
          liballegro4-dev libcap-dev libgtest-dev libbenchmark-dev libx11-dev)
source scripts/lib/packages.sh
install_missing_packages "${packages[@]}"

version=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "No version in CMakeLists.txt's project() line." >&2; exit 1; }
work=build-deb
source_dir=$work/quorvel-$version
rm -rf "$work"
mkdir -p "$source_dir" dist

# The files of the working tree that git keeps or would keep (changes not yet committed
# included, build folders and other ignored files left out).
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$source_dir"

# The package's version is the project's; its date that of the last commit, so that two
# builds of one commit agree.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
cat > "$source_dir/debian/changelog" <<CHANGELOG
quorvel ($version) unstable; urgency=medium

  * Built from the Quorvel sources.

 -- Quorvel developers <quorvel@example.org>  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
CHANGELOG

# The whole build log goes to a file; it is shown when the build fails.
echo "Building the package (log: $work/build.log)"
if ! (cd "$source_dir" &&
      DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
      dpkg-buildpackage -b -us -uc --build=binary) > "$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  echo "The package build failed; the whole log is $work/build.log." >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
deb=dist/quorvel_${version}_${arch}.deb
mv "$work/quorvel_${version}_${arch}.deb" "$deb"

echo "lintian:"
lintian --fail-on error --info "$deb"
echo "Built $deb"
