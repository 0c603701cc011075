#!/usr/bin/env bash
# Times 50 small directories backed up through Quorvel against the same 50 rsync
# commands run by a plain shell loop, and prints both times and their ratio.
# Usage: bench/backup_bench.sh [build dir]   (needs root for the daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${1:-build}
. scripts/lib/fixtures.sh

make_work_folder quorvel-bench

start_rsync_daemon "$work/server" bench bench bench-password
pids+=("$rsync_daemon_pid")
start_virtual_display "$work/display"
pids+=("$virtual_display_pid")

home="$work/home"
make_home "$home"
config=$config_file
mkdir -p "$work/server/module/actual"
printf '[default]\nhost = %s\nshare = bench\nlogin = bench\npassword = bench-password\n' \
  "$rsync_daemon_address" > "$config"
for i in $(seq 0 49); do
  mkdir -p "$work/data/d$i"
  for f in 1 2 3; do head -c 2000 /dev/urandom > "$work/data/d$i/file$f"; done
  printf '[dir%d]\npath = %s\nlabel = d%d\n' "$i" "$work/data/d$i" "$i" >> "$config"
done

now() { date +%s.%N; }

# Quorvel: the whole run, from start to exit, in silent mode on the virtual display.
rm -rf "$work/server/module/actual"/*
start=$(now)
(cd "$home" && DISPLAY=$virtual_display "$repo/$build/quorvel" --silent)
quorvel_time=$(echo "$(now) - $start" | bc)
failures=$(grep -c 'Errorcode: [^0]' "$home/log/quorvel.log" || true)

# The same rsync commands, taken from the application log, in a shell loop.
grep -o 'Command: rsync; Vars: .*; Dir: ' "$home/log/quorvel.log" |
  sed -e 's/^Command: rsync; Vars: //' -e 's/; Dir: $//' > "$work/commands"
rm -rf "$work/server/module/actual"/*
export RSYNC_PASSWORD=bench-password
start=$(now)
while IFS= read -r arguments; do
  eval "rsync $arguments" >/dev/null
done < "$work/commands"
loop_time=$(echo "$(now) - $start" | bc)

printf 'backup of 50 directories: quorvel %.3f s, shell loop %.3f s, ratio %.3f (target <= 1.10), failed jobs %s\n' \
  "$quorvel_time" "$loop_time" "$(echo "$quorvel_time / $loop_time" | bc -l)" "$failures"
