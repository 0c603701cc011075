#!/usr/bin/env bash
# `cmake --install` into a staging prefix lays out every installed file, and each one
# passes its own checker: desktop-file-validate, groff and man, systemd-analyze verify.
# Usage: layout_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$stage" >/dev/null

expected=(
  bin/quorvel
  share/man/man1/quorvel.1
  share/applications/quorvel.desktop
  share/icons/hicolor/256x256/apps/quorvel.png
  lib/systemd/system/quorvel.service
  lib/systemd/system/quorvel.timer
  lib/tmpfiles.d/quorvel.conf
  etc/logrotate.d/quorvel
  share/doc/quorvel/examples/config.txt
)
for file in "${expected[@]}"; do
  [ -s "$stage/$file" ] || fail "$file was not installed"
done
[ -x "$stage/bin/quorvel" ] || fail "bin/quorvel is not executable"
unexpected=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort |
  grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"

# The desktop entry: valid, both actions, the icon, the system home.
desktop=$stage/share/applications/quorvel.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
for line in 'Actions=backup;backup-and-power-off;' 'Name=Back up' 'Name=Back up and power off' \
            'Exec=quorvel --shutdown' 'Icon=quorvel' 'Path=/var/lib/quorvel'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
file "$stage/share/icons/hicolor/256x256/apps/quorvel.png" | grep -q "PNG image data, 256 x 256" ||
  fail "the icon is no 256 x 256 PNG"

# The manual page renders without a single warning.
man_page=$stage/share/man/man1/quorvel.1
warnings=$(groff -ww -man -z "$man_page" 2>&1)
[ -z "$warnings" ] || fail "groff -ww warns: $warnings"
rendered=$(MANWIDTH=80 man -l "$man_page" 2>"$stage/man.err")
[ ! -s "$stage/man.err" ] || fail "man -l warns: $(cat "$stage/man.err")"
for section in NAME SYNOPSIS OPTIONS "HOME DIRECTORY" CONFIGURATION "EXIT STATUS" RIGHTS FILES "SEE ALSO"; do
  grep -qx "$section" <<<"$rendered" || fail "manual page lacks the section $section"
done

# The units, as systemd itself reads them.
units=$stage/lib/systemd/system
grep -qx 'Persistent=true' "$units/quorvel.timer" || fail "the timer is not persistent"
grep -q '^RandomizedDelaySec=' "$units/quorvel.timer" || fail "the timer has no randomised delay"
grep -qx 'WorkingDirectory=/var/lib/quorvel' "$units/quorvel.service" ||
  fail "the service does not run in the system home"
grep -q '^ExecStart=/usr/bin/xvfb-run -a .*/quorvel --silent --strict$' "$units/quorvel.service" ||
  fail "the service does not run quorvel --silent --strict through xvfb-run"
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIPPED: systemd-analyze verify: systemd-analyze is not installed here"
elif ! probe=$(printf '[Service]\nType=oneshot\nExecStart=/bin/true\n' > "$stage/probe.service" &&
               systemd-analyze verify "$stage/probe.service" 2>&1); then
  # It reads units the way the running systemd would; some containers do not let it.
  echo "SKIPPED: systemd-analyze verify cannot run here (it refuses even a one-line unit): $probe"
else
  # Documentation=man:quorvel(1) is looked up with man: the staged page answers it.
  MANPATH=$stage/share/man systemd-analyze verify "$units/quorvel.service" "$units/quorvel.timer" ||
    fail "systemd-analyze verify refused the units"
  echo "systemd-analyze verify accepted quorvel.service and quorvel.timer"
fi

# tmpfiles.d: the home, the rsync link, the aged logs, and nothing that ages the user files.
tmpfiles=$stage/lib/tmpfiles.d/quorvel.conf
grep -q '^L /var/lib/quorvel/bin/rsync .* /usr/bin/rsync$' "$tmpfiles" || fail "no rsync link in tmpfiles"
grep -q '^d /var/lib/quorvel/log .*mM:90d$' "$tmpfiles" || fail "dated logs are not aged 90 days"
grep -q '^x /var/lib/quorvel/log/quorvel.log\*$' "$tmpfiles" || fail "the application log is aged"
grep -qF '/var/lib/quorvel/log/quorvel.log {' "$stage/etc/logrotate.d/quorvel" ||
  fail "logrotate does not name quorvel.log"

if ((failed)); then exit 1; fi
echo "Every installed file is in place and valid."
