#!/usr/bin/env bash
# Builds everything and runs every test: the Linux suite twice, in the normal build and
# in the sanitizer build (AddressSanitizer with leak checks, UndefinedBehaviorSanitizer),
# where the end-to-end tests drive the sanitized program; the Windows suite, the
# Windows program and its unit tests under Wine; and each fuzz target briefly (every
# seed, then ten seconds of fresh inputs). Prints how long each part took. Exits
# non-zero when anything fails.
#
# QUORVEL_BUILD_DIR, QUORVEL_SANITIZE_BUILD_DIR, QUORVEL_WINDOWS_BUILD_DIR and
# QUORVEL_FUZZ_BUILD_DIR choose the build directories (default build, build-asan,
# build-windows and build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QUORVEL_BUILD_DIR:-build}
sanitized=${QUORVEL_SANITIZE_BUILD_DIR:-build-asan}
windows=${QUORVEL_WINDOWS_BUILD_DIR:-build-windows}
fuzz=${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}
failed=0
timings=()
part_started=$SECONDS
part_done() {
  timings+=("$(printf '%-40s %4d s' "$1" $((SECONDS - part_started)))")
  part_started=$SECONDS
}

# The Windows program first: the normal build's Windows suite tests it.
QUORVEL_WINDOWS_BUILD_DIR=$windows bash scripts/build-windows.sh
part_done "Windows build (Allegro once, quorvel.exe)"

# One private Wine prefix for the Windows suite, removed at the end.
wine_root=$(mktemp -d)
export QUORVEL_WINEPREFIX=$wine_root/prefix
trap 'WINEPREFIX=$QUORVEL_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$wine_root"' EXIT
WINEPREFIX=$QUORVEL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wineboot -i >/dev/null 2>&1
WINEPREFIX=$QUORVEL_WINEPREFIX wineserver -w
part_done "Wine prefix"

(cd "$windows" && WINEPREFIX=$QUORVEL_WINEPREFIX ctest --output-on-failure) || failed=1
part_done "Windows unit tests under Wine"

cmake -S . -B "$build" -DQUORVEL_WINDOWS_BUILD_DIR="$(realpath -m "$windows")"
cmake --build "$build" -j"$(nproc)"
part_done "Linux build"
(cd "$build" && ctest --output-on-failure -j2) || failed=1
part_done "Linux tests and Windows end-to-end tests"

cmake -S . -B "$sanitized" -DQUORVEL_SANITIZE=ON
cmake --build "$sanitized" -j"$(nproc)"
(cd "$sanitized" && ctest --output-on-failure -j2) || failed=1
part_done "Sanitizer build and tests"

# Long fuzzing is scripts/fuzz.sh's own; here the inputs it finds are not kept, so every
# run starts from the committed seeds alone.
fuzz_found=$(mktemp -d)
QUORVEL_FUZZ_BUILD_DIR=$fuzz QUORVEL_FUZZ_SECONDS=10 QUORVEL_FUZZ_MIN_RUNS=0 \
  QUORVEL_FUZZ_CORPUS_DIR=$fuzz_found bash scripts/fuzz.sh || failed=1
rm -rf "$fuzz_found"
part_done "Fuzz targets (build, seeds, 10 s each)"

printf 'Time taken:\n'
printf '  %s\n' "${timings[@]}"

if ((failed)); then
  echo "Some tests failed (see above)." >&2
fi
exit "$failed"
