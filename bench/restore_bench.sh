#!/usr/bin/env bash
# Times `quorvel --restore` of a directory of 20000 files against a bare rsync pull of the
# same mirror, and `quorvel --verify` of it against a bare `rsync -n -c` of the same source,
# two rounds each taken in turns, and prints both times and their ratios. Then restores
# the directory as of a time before ten dated copies and counts the rsync runs it took.
# Usage: bench/restore_bench.sh [build dir]   (needs root for the daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${1:-build}
. scripts/lib/fixtures.sh

make_work_folder quorvel-restore-bench

start_rsync_daemon "$work/server" bench bench bench-password
pids+=("$rsync_daemon_pid")
server=bench@$rsync_daemon_address::bench
export RSYNC_PASSWORD=bench-password

home="$work/home"
make_home "$home"
mkdir -p "$work/server/module/actual" "$work/data/many"
printf '[default]\nhost = %s\nshare = bench\nlogin = bench\npassword = bench-password\n[dir0]\npath = %s\nlabel = many\nbackup = true\n' \
  "$rsync_daemon_address" "$work/data/many" > "$config_file"

# 20000 files of 2000 bytes that no compression shrinks, mirrored as a run leaves them.
head -c $((20000 * 2000)) /dev/urandom > "$work/many.bin"
(cd "$work/data/many" && split -b 2000 -a 5 "$work/many.bin" file)
rm "$work/many.bin"
rsync -a "$work/data/many/" "$server/actual/many/"

now() { date +%s.%N; }
quorvel() { (cd "$home" && "$repo/$build/quorvel" "$@"); }

# Times the two commands in turns (quorvel, bare, bare, quorvel), each after its set-up,
# and prints the sums and their ratio.
compare() {
  local what=$1 setup=$2 ours=$3 bare=$4 start ours_time=0 bare_time=0
  time_it() {
    eval "$setup"
    start=$(now)
    eval "$1" >/dev/null </dev/null
    echo "$(now) - $start" | bc
  }
  ours_time=$(echo "$ours_time + $(time_it "$ours")" | bc)
  bare_time=$(echo "$bare_time + $(time_it "$bare")" | bc)
  bare_time=$(echo "$bare_time + $(time_it "$bare")" | bc)
  ours_time=$(echo "$ours_time + $(time_it "$ours")" | bc)
  printf '%s: quorvel %.3f s, bare rsync %.3f s, ratio %.3f (target <= 1.05)\n' \
    "$what" "$ours_time" "$bare_time" "$(echo "$ours_time / $bare_time" | bc -l)"
}

compare "restore of 20000 files" 'rm -rf "$work/back"' \
  'quorvel --restore many --to "$work/back"' \
  'rsync -a "$server/actual/many/" "$work/back/"'
diff -r "$work/data/many" "$work/back" >/dev/null || { echo "the restored copy differs" >&2; exit 1; }

compare "verify of 20000 files" ':' \
  'quorvel --verify many' \
  'rsync -n -c -a --delete "$work/data/many/" "$server/actual/many/"'

# Ten dated copies, each holding the ten files its run replaced; then the whole directory
# as of a time before all of them: one listing of the dated copies, one of what the copies
# and the mirror hold, and one pull for each dated copy and the mirror.
names=($(ls "$work/data/many" | sed -n 1,100p))
for i in $(seq 1 10); do
  for f in $(seq 0 9); do head -c 2000 /dev/urandom > "$work/data/many/${names[$(((i - 1) * 10 + f))]}"; done
  rsync -a --delete --backup --backup-dir="/backup/many/2026-01-$(printf %02d "$i")_000000/" \
    "$work/data/many/" "$server/actual/many/"
done
rm -rf "$work/back"
# Each rsync run the restore starts is counted by a stand-in that hands it on.
rm "$home/bin/rsync"
printf '#!/bin/sh\necho "$*" >> "%s/rsync-runs"\nexec %s "$@"\n' "$work" "$(command -v rsync)" > "$home/bin/rsync"
chmod +x "$home/bin/rsync"
start=$(now)
quorvel --restore many --as-of 2026-01-01 --to "$work/back" >"$work/as-of.out"
seconds=$(echo "$(now) - $start" | bc)
printf 'restore as of a time before ten dated copies: %.3f s, %s rsync runs (%s with a list of entries), %s files\n' \
  "$seconds" "$(wc -l < "$work/rsync-runs")" "$(grep -c -- '--files-from' "$work/rsync-runs" || true)" \
  "$(grep -c '^restoring ' "$work/as-of.out" || true)"
