#!/usr/bin/env bash
# Builds everything and runs every test twice: in the normal build, and in the sanitizer
# build (AddressSanitizer with leak checks, UndefinedBehaviorSanitizer), where the
# end-to-end tests drive the sanitized program. Exits non-zero when anything fails.
#
# QUORVEL_BUILD_DIR and QUORVEL_SANITIZE_BUILD_DIR choose the build directories
# (default build and build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${QUORVEL_BUILD_DIR:-build}
sanitized=${QUORVEL_SANITIZE_BUILD_DIR:-build-asan}
failed=0

cmake -S . -B "$build"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure -j2) || failed=1

cmake -S . -B "$sanitized" -DQUORVEL_SANITIZE=ON
cmake --build "$sanitized" -j"$(nproc)"
(cd "$sanitized" && ctest --output-on-failure -j2) || failed=1

if ((failed)); then
  echo "Some tests failed (see above)." >&2
fi
exit "$failed"
