#!/usr/bin/env bash
# Packs the Windows program for its users: dist/quorvel-<version>-windows-x64.zip with
# quorvel.exe, an example config.txt and a short text on rsync.exe and how to start a
# run. Builds the program first (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${QUORVEL_WINDOWS_BUILD_DIR:-build-windows}
QUORVEL_WINDOWS_BUILD_DIR=$windows bash scripts/build-windows.sh

if ! command -v zip >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq zip
fi

version=$(sed -n 's/^constexpr const char\* product_version = "\(.*\)";/\1/p' src/product.h)
name=quorvel-$version-windows-x64
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p "$staging/$name"
cp "$windows/quorvel.exe" "$staging/$name/"

# Windows programs read these files with CR LF line ends.
crlf() { sed 's/$/\r/'; }

crlf > "$staging/$name/config.txt" <<'TEXT'
# Quorvel configuration: copy this file to config\<your user name>\config.txt below the
# home folder (the folder Quorvel starts in).

# Server settings for every directory that does not give its own.
[default]
# rsync daemon host and module (share)
host = backup.example.org
share = homes
# path below the module
hostpath = /ann
# daemon user and password (the password reaches rsync in RSYNC_PASSWORD)
login = ann
password = correct horse battery

# Commands run before and after the backup: cmd0 to cmd1023, in order.
[prerun]
cmd0 = cmd /c echo Backup starts
[postrun]

# One section per directory: dir0 to dir1023. %documents%, %desktop%, %favorites% and
# %profile% stand for your folders; label names the directory on the server.
[dir0]
path = %documents%
label = documents
# keep each replaced or deleted file in a dated folder on the server
backup = true
# remove those dated folders after 30 days (after each good run, all but the newest);
# a removed dated copy is gone for good. Empty or 0 keeps them all.
keepdays = 30

[dir1]
path = D:\Projects
label = projects
TEXT

crlf > "$staging/$name/README.txt" <<'TEXT'
Quorvel for Windows
===================

Quorvel backs up your folders to an rsync daemon. Each start performs one backup run in a
small window and ends.

The home folder
---------------
Make a folder, say C:\Quorvel, and lay it out like this:

  C:\Quorvel\quorvel.exe                 this program (it may also live elsewhere)
  C:\Quorvel\bin\rsync.exe               rsync, with the DLLs it needs beside it
  C:\Quorvel\config\<user>\config.txt    your configuration (see config.txt here)
  C:\Quorvel\log\                        made by Quorvel: quorvel.log and rsync's logs

<user> is your Windows user name. The log folder and your folder below config are made
on the first run; the config folder itself must exist.

Where rsync.exe comes from
--------------------------
Quorvel does not include rsync. Any Cygwin-based rsync works: copy rsync.exe and the
Cygwin DLLs it needs (cygwin1.dll and the libraries it names, for instance from a Cygwin
installation's bin folder, or from a cwRsync package) into the bin folder.

Running it
----------
Quorvel works in the folder it starts in. Make a shortcut to quorvel.exe whose
"Start in" field is the home folder (C:\Quorvel). Add --shutdown to switch the computer
off two minutes after the run (Escape or the close button cancels).

To back up every day, add a task in Task Scheduler: program quorvel.exe, arguments
--silent, "Start in" the home folder. With --silent no message box is shown and nothing
waits for a key; the exit code tells how the run ended (0 done, 1 error, 2 aborted, 3
shutdown cancelled, 11 rights missing).

Quorvel asks Windows for the backup, restore and shutdown privileges; run it as a user
who holds them (an administrator, or a member of Backup Operators).
TEXT

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$staging" && zip -q -r -X "$OLDPWD/dist/$name.zip" "$name")
echo "Made dist/$name.zip"
