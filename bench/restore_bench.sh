#!/usr/bin/env bash
# Times `quorvel --restore` of a directory of 20000 files against the same rsync pull run
# by itself and against a plain `rsync -a` pull of the same mirror, and `quorvel --verify`
# of it against the same rsync comparison and a plain `rsync -n -c`, in rounds taken in
# turns, and prints the times and their ratios. Then restores
# the directory as of a time before ten dated copies and counts the rsync runs it took.
# Usage: bench/restore_bench.sh [build dir]   (needs root for the daemon's port 873)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
start_bench "${1:-build}" quorvel-restore-bench daemon
server=bench@$rsync_daemon_address::bench
export RSYNC_PASSWORD=bench-password
mkdir -p "$work/data/many"
printf '[default]\nhost = %s\nshare = bench\nlogin = bench\npassword = bench-password\n[dir0]\npath = %s\nlabel = many\nbackup = true\n' \
  "$rsync_daemon_address" "$work/data/many" > "$config_file"

# 20000 files of 2000 bytes that no compression shrinks, mirrored as a run leaves them.
head -c $((20000 * 2000)) /dev/urandom > "$work/many.bin"
(cd "$work/data/many" && split -b 2000 -a 5 "$work/many.bin" file)
rm "$work/many.bin"
rsync -a "$work/data/many/" "$server/actual/many/"

now() { date +%s.%N; }
quorvel() { (cd "$home" && "$repo/$build/quorvel" "$@"); }

# The rsync command a mode starts, kept by a stand-in for bin/rsync that hands every run on:
# its arguments (NUL-separated) in $work/<name>.args and its list of entries in
# $work/<name>.list, so that the same command can be timed without Quorvel.
capture_rsync_command() {
  local name=$1; shift
  rm "$home/bin/rsync"
  cat > "$home/bin/rsync" <<STAND_IN
#!/bin/bash
for argument in "\$@"; do
  case \$argument in --files-from=*) cp "\${argument#--files-from=}" "$work/$name.list" ;; esac
done
printf '%s\\0' "\$@" > "$work/$name.args"
exec $(command -v rsync) "\$@"
STAND_IN
  chmod +x "$home/bin/rsync"
  quorvel "$@" >/dev/null </dev/null
  rm "$home/bin/rsync"
  ln -s "$(command -v rsync)" "$home/bin/rsync"
}
# Runs the captured command, its list of entries where the stand-in kept it.
same_rsync_command() {
  local name=$1 argument arguments=()
  while IFS= read -r -d '' argument; do
    case $argument in --files-from=*) argument=--files-from=$work/$name.list ;; esac
    arguments+=("$argument")
  done < "$work/$name.args"
  rsync "${arguments[@]}"
}

# Times the three commands in turns, the given number of rounds (each command after its
# set-up; the order reversed every other round), and prints the sums and the ratios of Quorvel's time to
# the same rsync command's (what the mode adds) and to the plain rsync command's.
compare() {
  local what=$1 setup=$2 rounds=$4 start round command order
  local -A took=([ours]=0 [same]=0 [plain]=0)
  time_it() {
    eval "$setup"
    start=$(now)
    eval "${!1}" >/dev/null </dev/null
    took[$1]=$(echo "${took[$1]} + $(now) - $start" | bc)
  }
  for round in $(seq "$rounds"); do
    if [ $((round % 2)) = 1 ]; then order="ours same plain"; else order="plain same ours"; fi
    for command in $order; do time_it "$command"; done
  done
  printf '%s: quorvel %.3f s, the same rsync command %.3f s (ratio %.3f, target <= 1.05), plain %s %.3f s (ratio %.3f)\n' \
    "$what" "${took[ours]}" "${took[same]}" "$(echo "${took[ours]} / ${took[same]}" | bc -l)" \
    "$3" "${took[plain]}" "$(echo "${took[ours]} / ${took[plain]}" | bc -l)"
}

rm -rf "$work/back"
capture_rsync_command restore --restore many --to "$work/back"
capture_rsync_command verify --verify many
ours='quorvel --restore many --to "$work/back"'
same='same_rsync_command restore'
plain='rsync -a "$server/actual/many/" "$work/back/"'
compare "restore of 20000 files" 'rm -rf "$work/back"' "'rsync -a'" 4
diff -r "$work/data/many" "$work/back" >/dev/null || { echo "the restored copy differs" >&2; exit 1; }

ours='quorvel --verify many'
same='same_rsync_command verify'
plain='rsync -n -c -a --delete "$work/data/many/" "$server/actual/many/"'
# A comparison takes a quarter of a pull: twice the rounds for the same spread.
compare "verify of 20000 files" ':' "'rsync -n -c -a --delete'" 8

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
