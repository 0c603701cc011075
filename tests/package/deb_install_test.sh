#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine over a system home that is
# partly there, backs a directory up with it to a real rsync daemon on loopback, and then
# removes and purges it, checking what each step leaves. Exit code 77: skipped (not a
# Debian-like machine, no root, or Quorvel already installed here for real).
set -euo pipefail
cd "$(dirname "$0")/../.."
skip() { echo "SKIPPED: $*"; exit 77; }

command -v dpkg >/dev/null && command -v apt-get >/dev/null ||
  skip "this machine has no dpkg and apt-get, so the Debian package cannot be built or installed"
[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
home=/var/lib/quorvel
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "installed\|config-files"; then
  skip "the package quorvel is installed here already; the test leaves a real installation alone (apt-get purge quorvel, then run it again)"
fi
[ ! -e "$home" ] || skip "$home exists already; the test leaves it alone (remove it, then run it again)"

source scripts/lib/fixtures.sh
make_work_folder quorvel-deb-test
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
installed=0
dpkg_waiting() {  # dpkg ARGS..., waiting while another package tool holds the lock
  local out
  for _ in $(seq 300); do
    if out=$(dpkg "$@" 2>&1); then echo "$out"; return 0; fi
    grep -qi "lock" <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 2
  done
  echo "$out" >&2
  return 1
}
clean_up() {
  if ((installed)); then dpkg_waiting -P quorvel >/dev/null || true; fi
  rm -rf "$home"
  stop_work_folder
}
trap clean_up EXIT

started=$(date +%s)
bash scripts/package-deb.sh
deb=$(ls dist/quorvel_*_"$(dpkg --print-architecture)".deb)
built=$(date +%s)

# A home that is partly there: a user's configuration, a log folder with other modes,
# no bin folder.
mkdir -p "$home/config/root" "$home/log"
chmod 777 "$home/log"
# A module name of its own: other tests on this machine may serve "backup" on loopback.
module=quorvel-deb-$$
start_rsync_daemon "$work/server" "$module" backup 's3cret-Pass'
pids+=("$rsync_daemon_pid")
mkdir -p "$work/server/module/actual" "$work/docs"
echo "installed and on a schedule" > "$work/docs/a.txt"
cat > "$home/config/root/config.txt" <<CONFIG
[default]
host = $rsync_daemon_address
share = $module
login = backup
password = s3cret-Pass
[dir0]
path = $work/docs
label = docs
CONFIG
chmod 600 "$home/config/root/config.txt"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "./$deb"

# The program: root and the group alone, with its three capabilities.
getent group quorvel >/dev/null || fail "no group quorvel"
[ "$(stat -c '%U:%G %a' /usr/bin/quorvel)" = "root:quorvel 750" ] ||
  fail "/usr/bin/quorvel is $(stat -c '%U:%G %a' /usr/bin/quorvel), not root:quorvel 750"
caps=$(getcap /usr/bin/quorvel)
for cap in cap_dac_override cap_dac_read_search cap_sys_boot; do
  grep -q "$cap" <<<"$caps" || fail "/usr/bin/quorvel lacks $cap: $caps"
done
grep -q "=p$\|+p$" <<<"$caps" || fail "the capabilities are not (only) permitted: $caps"
[ "$(dpkg-statoverride --list /usr/bin/quorvel)" = "root quorvel 750 /usr/bin/quorvel" ] ||
  fail "no statoverride for /usr/bin/quorvel"

# The home, completed and corrected; the user's file untouched.
[ "$(readlink "$home/bin/rsync")" = /usr/bin/rsync ] || fail "bin/rsync is no link to /usr/bin/rsync"
[ "$(stat -c '%U:%G %a' "$home/log")" = "root:quorvel 750" ] ||
  fail "log is $(stat -c '%U:%G %a' "$home/log"), not root:quorvel 750"
grep -q "^label = docs$" "$home/config/root/config.txt" || fail "the configuration was changed"
[ ! -e /etc/systemd/system/timers.target.wants/quorvel.timer ] || fail "the timer was enabled"
man -w quorvel >/dev/null || fail "man quorvel finds no page"
desktop-file-validate /usr/share/applications/quorvel.desktop || fail "desktop entry refused"
if systemd-analyze verify /lib/systemd/system/quorvel.service /lib/systemd/system/quorvel.timer; then
  echo "systemd-analyze verify accepted the installed units"
else
  fail "systemd-analyze verify refused the installed units"
fi

# A user outside the group cannot start it; a member can, with the rights (here the run
# goes as far as the missing configuration of that user).
out=$(cd "$home" && runuser -u nobody -g nogroup -- /usr/bin/quorvel --silent 2>&1) &&
  fail "a user outside the group started the program"
grep -q "Permission denied" <<<"$out" || fail "outside the group: $out"
if capsh --has-b=cap_dac_read_search,cap_dac_override,cap_sys_boot 2>/dev/null; then
  code=0
  out=$(cd "$home" && runuser -u nobody -g nogroup -G quorvel -- /usr/bin/quorvel --silent 2>&1) ||
    code=$?
  [ "$code" = 1 ] && grep -q "Neviem najst konfiguracny subor!" <<<"$out" ||
    fail "a member of the group got exit code $code: $out"
else
  echo "SKIPPED: a member's run: this machine's bounding set lacks the capabilities"
fi

# The service's own command, as the installed unit has it, in the system home: a silent,
# strict run backs the directory up and ends with 0.
unit=$(dpkg -L quorvel | grep '/quorvel\.service$' | head -n 1)
command=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$command" ] || fail "no ExecStart in $unit"
code=0
# The command holds no quotes: its words are split as systemd would split them.
(cd "$home" && $command) || code=$?
[ "$code" = 0 ] || fail "the service's command ($command) in the system home ended with $code"
[ "$(cat "$work/server/module/actual/docs/a.txt" 2>/dev/null)" = "installed and on a schedule" ] ||
  fail "the directory did not arrive on the server"
grep -q "Application exit with errorcode 0" "$home/log/quorvel.log" || fail "no log of the run"
ls "$home"/log/docs-*.log >/dev/null || fail "no dated rsync log"

# The daily clean-up removes dated rsync logs untouched for 90 days, nothing else.
touch -d "100 days ago" "$home/log/old-2026-01-01.log" "$home/log/quorvel.log.12.gz"
touch -d "80 days ago" "$home/log/recent-2026-03-01.log"
systemd-tmpfiles --clean quorvel.conf
[ ! -e "$home/log/old-2026-01-01.log" ] || fail "a dated log of 100 days ago was kept"
[ -e "$home/log/recent-2026-03-01.log" ] || fail "a dated log of 80 days ago was removed"
[ -e "$home/log/quorvel.log.12.gz" ] || fail "tmpfiles removed a rotated application log"
[ -f "$home/config/root/config.txt" ] || fail "tmpfiles removed a configuration"

# Remove: the program goes, the users' configurations and logs stay.
dpkg_waiting -r quorvel
[ ! -e /usr/bin/quorvel ] || fail "dpkg -r left /usr/bin/quorvel"
[ -f "$home/config/root/config.txt" ] || fail "dpkg -r removed a user's configuration"
[ -f "$home/log/quorvel.log" ] || fail "dpkg -r removed the log"

# Purge: the home, the override and the (empty) group go too.
dpkg_waiting -P quorvel
installed=0
[ ! -e "$home" ] || fail "dpkg -P left $home"
! dpkg-statoverride --list /usr/bin/quorvel >/dev/null || fail "dpkg -P left the statoverride"
! getent group quorvel >/dev/null || fail "dpkg -P left the group quorvel"
[ ! -e /etc/logrotate.d/quorvel ] || fail "dpkg -P left /etc/logrotate.d/quorvel"

echo "package build and lintian: $((built - started)) s; install, run, remove, purge: $(($(date +%s) - built)) s"
if ((failed)); then exit 1; fi
echo "The package installs, backs up, removes and purges as it should."
