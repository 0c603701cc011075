#!/usr/bin/env bash
# Times "quorvel --check" of the largest configuration (1024 existing directories on one
# rsync daemon, and 2 x 1024 commands) and prints its wall time and peak memory; also
# "quorvel --list" of the same configuration.
# Usage: bench/check_bench.sh [build dir]   (needs root for the daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
start_bench "${1:-build}" quorvel-bench daemon
mkdir -p "$work/server/module/backup" "$work/data"
{
  printf '[default]\nhost = %s\nshare = bench\nlogin = bench\npassword = bench-password\n' \
    "$rsync_daemon_address"
  for i in $(seq 0 1023); do
    # A file in each: a run refuses an empty source.
    mkdir -p "$work/data/d$i"
    echo "$i" > "$work/data/d$i/file.txt"
    printf '[dir%d]\npath = %s/data/d%d\nlabel = l%d\nbackup = true\nkeepdays = 30\n' \
      "$i" "$work" "$i" "$i"
  done
  for section in prerun postrun; do
    printf '[%s]\n' "$section"
    for i in $(seq 0 1023); do printf 'cmd%d = true --flag %d\n' "$i" "$i"; done
  done
} > "$config_file"
# A mirror and a dated copy for every label, so that --list has something to show.
for i in $(seq 0 1023); do
  mkdir -p "$work/server/module/actual/l$i" "$work/server/module/backup/l$i/2026-01-01_000000"
done

measure() {
  local name=$1 target=$2
  shift 2
  set +e
  (cd "$home" && /usr/bin/time -f '%e %M %U %S' -o "$work/time" \
    "$repo/$build/quorvel" "$@" > "$work/out" 2> "$work/errors")
  local code=$?
  set -e
  read -r seconds kib user system < "$work/time"
  # Processor time says what the program costs when other work shares the machine.
  printf '%s: wall %.3f s%s, processor %.2f s, peak memory %.1f MiB, exit code %d, last line: %s\n' \
    "$name" "$seconds" "$target" "$(echo "$user + $system" | bc -l)" \
    "$(echo "$kib / 1024" | bc -l)" "$code" \
    "$(tail -n 1 "$work/out")"
}

for round in 1 2 3; do
  measure "--check, 1024 directories on one daemon, 2 x 1024 commands (round $round)" \
    " (target < 1 s)" --check
done
measure "--list, 1024 directories on one daemon" "" --list
