#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one: first every seed of its corpus in
# fuzz/corpus/<target>/, then fresh inputs grown from them.
#
#   bash scripts/fuzz.sh [target...]       all targets when none is named
#
# QUORVEL_FUZZ_SECONDS     fuzzing time per target (default 60)
# QUORVEL_FUZZ_MIN_RUNS    executions each target has at least (default 1000000): a target
#                          that has had fewer when its time is up goes on until it has
# QUORVEL_FUZZ_BUILD_DIR   build directory (default build-fuzz)
# QUORVEL_FUZZ_CORPUS_DIR  where new inputs found are kept, one folder a target (default
#                          <build dir>/corpus); the committed seeds stay as they are
#
# The test command runs it briefly (10 s a target, no minimum). An input that breaks a
# target is saved as <build dir>/artifacts/<target>-*; each failure is printed with the
# target, the property or sanitizer error, and the input. Exits non-zero when a target
# breaks one of its properties or crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${QUORVEL_FUZZ_SECONDS:-60}
min_runs=${QUORVEL_FUZZ_MIN_RUNS:-1000000}
build=${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}
found=${QUORVEL_FUZZ_CORPUS_DIR:-$build/corpus}

targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_app_log fuzz_command_line fuzz_config fuzz_drive_path fuzz_rsync_arguments
           fuzz_special_folders fuzz_status_box fuzz_text)
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DQUORVEL_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The targets that read files make their scratch directories here, in memory when the
# system offers a memory file system.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/quorvel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

# Runs the target with the options and inputs given into the log; false when it failed.
run_target() {
  local target=$1 log=$2
  shift 2
  TMPDIR="$scratch" "$build/fuzz/$target" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$@" >"$log" 2>&1
}

# The executions a session's log reports.
executions() {
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" 2>/dev/null | tail -n1)
  echo "${runs:-0}"
}

# Says on standard error what broke and where the input that broke it is.
report_failure() {
  local target=$1 log=$2 what input
  what=$(sed -n 's/^property broken: /property: /p' "$log" | head -n1)
  [ -n "$what" ] ||
    what=$(grep -m1 -E 'ERROR: |runtime error:|deadly signal|ALARM:' "$log" || echo "see $log")
  input=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n1)
  # A seed that breaks the target is kept already: it is the seed itself.
  [ -n "$input" ] || input=$(sed -n 's/^Running: //p' "$log" | tail -n1)
  {
    echo "FAILED $target: $what"
    echo "  input kept in ${input:-(none: see $log)}"
    echo "  replay: $build/fuzz/$target ${input:-<input>}  (whole log: $log)"
    # A property says what broke; any other failure shows the sanitizer's report.
    grep -q '^property broken: ' "$log" ||
      grep -h -A 30 -E 'ERROR: |runtime error:|deadly signal|ALARM:' "$log" |
        head -n 40 | sed 's/^/  | /' || true
  } >&2
}

summary=()
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$found/$target"
  log="$build/$target.log"
  rm -f "$log" "$log.seeds" "$log.more"
  echo "== $target: every seed, then $seconds s"
  verdict=clean
  started=$SECONDS
  runs=0
  if ! run_target "$target" "$log.seeds" fuzz/corpus/"$target"/*; then
    verdict=FAILED
    report_failure "$target" "$log.seeds"
  else
    run_target "$target" "$log" -max_total_time="$seconds" "$found/$target" "fuzz/corpus/$target" ||
      { verdict=FAILED; report_failure "$target" "$log"; }
    runs=$(executions "$log")
  fi
  if [ "$verdict" = clean ] && ((runs < min_runs)); then
    # A slow target goes on from the corpus it has grown until it has had its minimum.
    echo "   $runs executions so far; going on to $min_runs"
    run_target "$target" "$log.more" -runs=$((min_runs - runs)) "$found/$target" \
      "fuzz/corpus/$target" || { verdict=FAILED; report_failure "$target" "$log.more"; }
    runs=$((runs + $(executions "$log.more")))
  fi
  [ "$verdict" = clean ] || failed=1
  summary+=("$(printf '%-22s %12s executions in %4d s  %s' "$target" "$runs" \
    $((SECONDS - started)) "$verdict")")
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
