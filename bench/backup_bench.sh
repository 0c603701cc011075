#!/usr/bin/env bash
# Times backups through Quorvel against the same rsync commands run by a plain shell
# loop, and prints both times and their ratio: 50 small directories, and one directory
# of 20000 files whose progress the window shows while rsync runs.
# Usage: bench/backup_bench.sh [build dir]   (needs root for the daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
start_bench "${1:-build}" quorvel-bench daemon display
config=$config_file
defaults=$(printf '[default]\nhost = %s\nshare = bench\nlogin = bench\npassword = bench-password\n' \
  "$rsync_daemon_address")

now() { date +%s.%N; }
export RSYNC_PASSWORD=bench-password

# Times Quorvel over the configured directories (from start to exit, silent, on the
# virtual display; the running box reads rsync's output as it goes) and the same rsync
# commands, taken from its log, in a shell loop; three rounds, taken in turns (the order
# reversed every other round) so that neither side always runs on a warmer cache. Prints
# both sums and their ratio, and the processor time of each side, children included:
# what Quorvel's side takes beyond the loop's is Quorvel's own.
measure() {
  local what=$1 start quorvel_time=0 loop_time=0 failures=0 round
  rm -f "$work/quorvel-cpu" "$work/loop-cpu"
  run_quorvel() {
    rm -f "$home/log/quorvel.log"
    rm -rf "$work/server/module/actual"/*
    start=$(now)
    (cd "$home" && DISPLAY=$virtual_display /usr/bin/time -a -o "$work/quorvel-cpu" -f "%U %S" \
      "$repo/$build/quorvel" --silent)
    quorvel_time=$(echo "$quorvel_time + $(now) - $start" | bc)
    failures=$((failures + $(grep -c 'Errorcode: [^0]' "$home/log/quorvel.log" || true)))
    grep -o 'Command: rsync; Vars: .*; Dir: ' "$home/log/quorvel.log" |
      sed -e 's/^Command: rsync; Vars: //' -e 's/; Dir: $//' > "$work/commands"
  }
  run_loop() {
    rm -rf "$work/server/module/actual"/*
    start=$(now)
    /usr/bin/time -a -o "$work/loop-cpu" -f "%U %S" bash -c '
      while IFS= read -r arguments; do
        eval "rsync $arguments" >/dev/null </dev/null
      done < "$1"' loop "$work/commands"
    loop_time=$(echo "$loop_time + $(now) - $start" | bc)
  }
  for round in 1 2 3; do
    if [ $((round % 2)) = 1 ]; then run_quorvel; run_loop; else run_loop; run_quorvel; fi
  done

  local quorvel_cpu loop_cpu
  quorvel_cpu=$(awk '{sum += $1 + $2} END {print sum}' "$work/quorvel-cpu")
  loop_cpu=$(awk '{sum += $1 + $2} END {print sum}' "$work/loop-cpu")
  printf '%s: quorvel %.3f s, shell loop %.3f s, ratio %.3f (target <= 1.02), failed jobs %s\n' \
    "$what" "$quorvel_time" "$loop_time" "$(echo "$quorvel_time / $loop_time" | bc -l)" "$failures"
  printf '  processor time: quorvel %.2f s, shell loop %.2f s: %.2f s a run beyond the loop'"'"'s\n' \
    "$quorvel_cpu" "$loop_cpu" "$(echo "($quorvel_cpu - $loop_cpu) / 3" | bc -l)"
}

# Many short rsync runs: the runner's overhead per directory.
printf '%s\n' "$defaults" > "$config"
for i in $(seq 0 49); do
  mkdir -p "$work/data/d$i"
  for f in 1 2 3; do head -c 2000 /dev/urandom > "$work/data/d$i/file$f"; done
  printf '[dir%d]\npath = %s\nlabel = d%d\n' "$i" "$work/data/d$i" "$i" >> "$config"
done
measure "backup of 50 directories"

# One long rsync run of many files: the progress is read and painted all along.
mkdir -p "$work/data/many"
head -c $((20000 * 2000)) /dev/urandom > "$work/many.bin"
(cd "$work/data/many" && split -b 2000 -a 5 "$work/many.bin" file)
rm "$work/many.bin"
printf '%s\n[dir0]\npath = %s\nlabel = many\n' "$defaults" "$work/data/many" > "$config"
measure "backup of 20000 files in one directory"
