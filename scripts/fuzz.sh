#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one from its seed corpus in fuzz/corpus/.
#
#   bash scripts/fuzz.sh [target...]       all targets when none is named
#
# QUORVEL_FUZZ_SECONDS    run time per target (default 60)
# QUORVEL_FUZZ_MIN_RUNS   executions each target has at least (default 1000000): a target
#                         that has had fewer when its time is up goes on until it has
# QUORVEL_FUZZ_BUILD_DIR  build directory (default build-fuzz)
#
# New inputs found are kept in <build dir>/corpus/<target>/ (the committed seeds stay as
# they are); an input that breaks a target is saved as <build dir>/artifacts/<target>-*.
# Exits non-zero when a target breaks one of its properties or crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${QUORVEL_FUZZ_SECONDS:-60}
min_runs=${QUORVEL_FUZZ_MIN_RUNS:-1000000}
build=${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}

targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_app_log fuzz_command_line fuzz_config fuzz_drive_path fuzz_rsync_arguments
           fuzz_special_folders fuzz_status_line fuzz_text)
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DQUORVEL_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The targets that read files make their scratch directories here, in memory when the
# system offers a memory file system.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/quorvel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

# Runs one fuzzing session of the target into the log; false when the target failed.
fuzz_session() {
  local target=$1 log=$2
  shift 2
  TMPDIR="$scratch" "$build/fuzz/$target" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$@" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1
}

# The executions a session's log reports.
executions() {
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" 2>/dev/null | tail -n1)
  echo "${runs:-0}"
}

summary=()
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  log="$build/$target.log"
  rm -f "$log" "$log.more"
  echo "== $target: $seconds s"
  verdict=clean
  started=$SECONDS
  fuzz_session "$target" "$log" -max_total_time="$seconds" || verdict="FAILED (see $log)"
  runs=$(executions "$log")
  if [ "$verdict" = clean ] && ((runs < min_runs)); then
    # A slow target goes on from the corpus it has grown until it has had its minimum.
    echo "   $runs executions so far; going on to $min_runs"
    fuzz_session "$target" "$log.more" -runs=$((min_runs - runs)) ||
      verdict="FAILED (see $log.more)"
    runs=$((runs + $(executions "$log.more")))
  fi
  if [ "$verdict" != clean ]; then
    grep -h -A 30 -E 'ERROR: |property broken|deadly signal' "$log" "$log.more" 2>/dev/null |
      head -n 40 >&2 || true
    failed=1
  fi
  summary+=("$(printf '%-22s %12s executions in %4d s  %s' "$target" "$runs" \
    $((SECONDS - started)) "$verdict")")
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
