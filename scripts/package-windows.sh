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

# The release's version, as --version and the program's version information give it (the
# window's header keeps a version of its own).
version=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "No version in CMakeLists.txt's project() line." >&2; exit 1; }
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

  C:\Quorvel\quorvel.exe                    this program
  C:\Quorvel\bin\rsync.exe                  rsync, with the DLLs it needs beside it
  C:\Quorvel\config\<account>\config.txt    your configuration (see config.txt here)
  C:\Quorvel\log\                           made by Quorvel: quorvel.log and rsync's logs

The home is the folder Quorvel starts in when that folder holds a config folder, else the
folder that holds quorvel.exe (a shortcut or a scheduled task without "Start in" starts
programs in C:\Windows\System32; Quorvel then uses its own folder and creates nothing
where it was started).

Only administrators may change the home
---------------------------------------
Make the home writable by administrators only (its Security tab: Users may read and run,
not write). Quorvel runs with the backup, restore and shutdown rights, and so does every
program it starts: bin\rsync.exe, and the commands of [prerun] and [postrun]. A command
given by its bare name (cmd, robocopy) is looked for in the home first and then on PATH,
so whoever can write to the home could put a program there that runs with those rights.
Each account's folder below config is made for that account, Administrators and SYSTEM
only, because it holds the server password.

Where rsync.exe comes from
--------------------------
Quorvel does not include rsync. Use a Cygwin-based rsync.exe (from a Cygwin installation's
bin folder, or from a cwRsync package) and copy it into bin together with the Cygwin DLLs
it needs (cygwin1.dll and the other cyg*.dll files it names).

On the server
-------------
Each folder goes to <module>/<hostpath>/actual/<label>/ on the rsync daemon. rsync makes
the last part (the label's folder) but not the ones above it: <hostpath>/actual/ must
exist in the module, else every folder ends in red with "Error in file I/O (11)". With
backup = true, replaced and deleted files go to <hostpath>/backup/<label>/<date>/.

The first run
-------------
Make the config folder yourself. The first run makes config\<account>\ in it and ends with "Neviem najst konfiguracny subor!"
("I cannot find the configuration file!"). Put your config.txt there. <account> is the
name of the Windows account Quorvel runs as (the login name, as whoami shows it after the
backslash), not a name from the environment; for a scheduled task it is the task's account.

config.txt may be saved as UTF-8 (with or without a byte-order mark), as "Unicode" (UTF-16,
what Notepad's "Unicode" and PowerShell 5's > write) or in the computer's ANSI code page.
%documents%, %desktop%, %favorites% and %profile% (in any letter case) stand for your
folders; any other %NAME% is the environment variable of that name (%USERPROFILE%,
%OneDrive%). A whole drive (D:\) and a network folder (\\server\share\folder) can be backed
up; a trailing backslash changes nothing. A folder whose name ends in a dot or a blank
is refused, because Windows drops those characters and rsync would not find it.

Running it
----------
Make a shortcut to quorvel.exe. Add --shutdown to switch the computer off two minutes
after the run (Escape or the close button cancels). The power-off closes every other
program without asking: unsaved work in them is lost.

Times in quorvel.log are UTC. rsync writes one log per folder and day into log\; Quorvel
removes those not written for 90 days when a run starts.

When something fails
--------------------
A folder that could not be backed up shows a red or yellow box. After the folders, the
run writes "quorvel: N succeeded, M failed." and one line per failed folder to standard
error, and the [postrun] commands get QUORVEL_SUCCEEDED, QUORVEL_FAILED and
QUORVEL_FAILED_LABELS in their environment, for instance to send a mail. The exit code
tells how the run ended: 0 done, 1 error, 2 aborted, 3 shutdown cancelled, 11 rights
missing. A run in which folders failed still ends with 0, unless it was started with
--strict: then it ends with 4, and Task Scheduler's "Last Run Result" shows (0x4)
instead of "The operation completed successfully".

Every day with Task Scheduler
-----------------------------
1. Task Scheduler, Create Task (not Create Basic Task).
2. General: "Change User or Group..." to the account whose config.txt is to be used
   (an administrator, or a member of Backup Operators); choose "Run whether user is
   logged on or not" and tick "Run with highest privileges" (the backup rights exist
   only in the elevated token).
3. Triggers: New..., Daily, at the time you want.
4. Actions: New..., Start a program. Program: C:\Quorvel\quorvel.exe. Arguments:
   --silent --strict (no message box, nothing waits for a key; a failed folder makes
   the exit code 4, so "Last Run Result" shows it). Start in: C:\Quorvel.
5. Settings: tick "Stop the task if it runs longer than" a few hours, so a stuck server
   never keeps the next day's run from starting.
TEXT

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$staging" && zip -q -r -X "$OLDPWD/dist/$name.zip" "$name")
echo "Made dist/$name.zip"
