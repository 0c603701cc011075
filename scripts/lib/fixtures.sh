# Fixtures of the demo and the benchmarks (sourced, not run): a work folder whose
# background processes end with the script, a private rsync daemon, a virtual display.

# make_work_folder PREFIX [keep]: sets work to a new folder below the temporary
# directory; background processes added to pids are stopped when the script ends, and
# the folder is removed then unless "keep" is given.
make_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  keep_work_folder=${2:-}
  pids=()
  trap stop_work_folder EXIT
}
stop_work_folder() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "$keep_work_folder" ] || rm -rf "$work"
}

# make_home HOME: lays out a home directory for the current user; sets config_file.
make_home() {
  local home=$1
  mkdir -p "$home/bin" "$home/config/$(id -un)"
  chmod 700 "$home/config/$(id -un)"
  ln -s "$(command -v rsync)" "$home/bin/rsync"
  config_file="$home/config/$(id -un)/config.txt"
}

#
# start_rsync_daemon DIR MODULE USER PASSWORD
#   Writes DIR/rsyncd.conf, DIR/secrets and serves DIR/module as MODULE on a free
#   127.0.0.N, port 873, for USER with PASSWORD. Sets rsync_daemon_address and
#   rsync_daemon_pid. Port 873 needs root (or a private user and network namespace).
start_rsync_daemon() {
  local dir=$1 module=$2 user=$3 password=$4 n candidate pid
  mkdir -p "$dir/module"
  printf '%s:%s\n' "$user" "$password" > "$dir/secrets"
  chmod 600 "$dir/secrets"
  cat > "$dir/rsyncd.conf" <<CONF
use chroot = no
log file = $dir/rsyncd.log
[$module]
  path = $dir/module
  read only = false
  auth users = $user
  secrets file = $dir/secrets
  uid = $(id -u)
  gid = $(id -g)
CONF
  rsync_daemon_address=""
  for n in $(seq 77 120); do
    candidate="127.0.0.$n"
    rsync --list-only "rsync://$candidate/" >/dev/null 2>&1 && continue  # taken
    rsync --daemon --no-detach --config="$dir/rsyncd.conf" --address="$candidate" --port=873 &
    pid=$!
    for _ in $(seq 50); do
      # Our module in the listing: another daemon that took the address meanwhile is not ours.
      if rsync --list-only "rsync://$candidate/" 2>/dev/null | grep -q "^$module[[:space:]]" &&
         kill -0 "$pid" 2>/dev/null; then
        rsync_daemon_address=$candidate
        rsync_daemon_pid=$pid
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "Could not start an rsync daemon on port 873 of any 127.0.0.N." >&2
  return 1
}

# start_virtual_display FILE: starts Xvfb on a free display, writes its number to FILE,
# sets virtual_display (":N") and virtual_display_pid.
start_virtual_display() {
  local file=$1
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$file" 2>/dev/null &
  virtual_display_pid=$!
  for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.1; done
  virtual_display=":$(head -n1 "$file")"
}
