#!/usr/bin/env bash
# Sets everything up and performs one real backup run on a built-in demo: a local rsync
# daemon on loopback, a sample directory backed up twice (once with dated backups), the
# window on your display or on a virtual one. Everything it makes stays in one
# temporary folder, which it names at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/fixtures.sh

bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

# The daemon must listen on rsync's standard port 873. Without root rights, run the
# whole demo in a private user and network namespace where that port is ours.
if [ "$(id -u)" -ne 0 ] && [ -z "${QUORVEL_DEMO_NAMESPACE:-}" ]; then
  exec env QUORVEL_DEMO_NAMESPACE=1 unshare --user --map-root-user --net bash -c \
    'ip link set lo up 2>/dev/null || true; exec bash "$0"' "$repo/scripts/demo.sh"
fi

make_work_folder quorvel-demo keep
demo=$work
home="$demo/home"
server="$demo/server"
sample="$demo/sample"
password="demo-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"

# A sample directory to back up.
mkdir -p "$sample/letters" "$sample/photos"
printf 'Dear reader,\nthis file was backed up by Quorvel.\n' > "$sample/letters/hello.txt"
printf 'shopping: bread, milk\n' > "$sample/notes.txt"
head -c 200000 /dev/urandom > "$sample/photos/holiday.raw"

# The server: a module "demo" that only the user "demo" may write, with its password in
# a secrets file only the daemon reads.
start_rsync_daemon "$server" demo demo "$password"
address=$rsync_daemon_address
pids+=("$rsync_daemon_pid")
mkdir -p "$server/module/actual"

# The home directory Quorvel runs in.
make_home "$home"
cat > "$config_file" <<CONF
[default]
host = $address
share = demo
login = demo
password = $password

[dir0]
path = $sample
label = sample
backup = true

[dir1]
path = $sample
label = sample-copy
CONF
chmod 600 "$config_file"

echo "Demo folder: $demo"
echo "rsync daemon: $address, module \"demo\""

run_display="${DISPLAY:-}"
if [ -n "$run_display" ] && xdpyinfo -display "$run_display" >/dev/null 2>&1; then
  echo "Quorvel opens its window on $run_display; press a key in it when the run has finished."
  status=0
  (cd "$home" && DISPLAY="$run_display" "$repo/build/quorvel") || status=$?
else
  # No display of your own: a virtual one, and a screenshot of the window.
  start_virtual_display "$demo/display"
  pids+=("$virtual_display_pid")
  run_display=$virtual_display
  (cd "$home" && DISPLAY="$run_display" "$repo/build/quorvel") &
  quorvel=$!
  # The run is over when both directories have reported their outcome.
  for _ in $(seq 600); do
    finished=$(grep -c 'Errorcode: ' "$home/log/quorvel.log" 2>/dev/null) || true
    [ "${finished:-0}" -ge 2 ] && break
    kill -0 "$quorvel" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  window=$(DISPLAY="$run_display" xdotool search --name '^Quorvel$' 2>/dev/null | head -n1 || true)
  import -display "$run_display" -window "${window:-root}" "$demo/quorvel-window.png" 2>/dev/null || true
  [ -n "$window" ] && DISPLAY="$run_display" xdotool key --window "$window" space 2>/dev/null || true
  status=0
  wait "$quorvel" || status=$?
  echo "Screenshot of the window: $demo/quorvel-window.png"
fi

echo "Quorvel ended with exit code $status."
echo
echo "Application log ($home/log/quorvel.log):"
sed 's/^/  /' "$home/log/quorvel.log"
echo
echo "What arrived on the server ($server/module):"
(cd "$server/module" && find . -type f | sort | sed 's/^/  /')
exit "$status"
