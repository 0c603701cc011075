#!/usr/bin/env bash
# Times a whole run with the largest configuration whose entries all fail fast (1024
# directory sections whose paths are missing) in silent mode on a virtual display, and
# prints its wall time and peak memory. Also times the same with 1024 pre-run and 1024
# post-run commands that do nothing.
# Usage: bench/largest_run_bench.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
start_bench "${1:-build}" quorvel-bench display
config=$config_file
write_dirs() {
  printf '[default]\nhost = 127.0.0.1\nshare = s\nlogin = l\npassword = p\n'
  for i in $(seq 0 1023); do
    printf '[dir%d]\npath = %s/missing/%d\nlabel = l%d\nhost = h\nshare = s\nhostpath = /p\nlogin = l\npassword = p\nbackup = true\n' \
      "$i" "$work" "$i" "$i"
  done
}
write_commands() {
  for section in prerun postrun; do
    printf '[%s]\n' "$section"
    for i in $(seq 0 1023); do printf 'cmd%d = true\n' "$i"; done
  done
}

measure() {
  local name=$1 target=$2
  rm -rf "$home/log"
  /usr/bin/time -f '%e %M' -o "$work/time" \
    env DISPLAY="$virtual_display" bash -c "cd '$home' && exec '$repo/$build/quorvel' --silent"
  read -r seconds kib < "$work/time"
  printf '%s: wall %.3f s%s, peak memory %.1f MiB (target < 32 MiB), %s boxes\n' \
    "$name" "$seconds" "$target" "$(echo "$kib / 1024" | bc -l)" \
    "$(grep -c 'Trying directory' "$home/log/quorvel.log")"
}

write_dirs > "$config"
measure "largest run, 1024 failing directories" " (target < 0.3 s)"
{ write_dirs; write_commands; } > "$config"
measure "largest run, 1024 failing directories and 2 x 1024 commands" ""
