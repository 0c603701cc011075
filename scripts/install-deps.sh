#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need, when missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  liballegro4-dev          # the window, text, keyboard, timer, config library; dat and exedat
  libx11-dev               # the window library's display, watched for its loss
  libcap-dev               # capabilities
  rsync                    # the transfer program and the test daemon
  libgtest-dev libbenchmark-dev
  xvfb x11-utils xdotool x11-apps imagemagick   # virtual display and window checks
  xfonts-base              # the fonts xmessage shows questions in
  libcap2-bin util-linux   # setcap, setpriv
  desktop-file-utils groff man-db file xauth systemd   # checks of the installed files
  time bc                  # the benchmarks
  clang libclang-rt-14-dev # the fuzz targets (scripts/fuzz.sh)
)

source "$(dirname "$0")/lib/packages.sh"
install_missing_packages "${packages[@]}"
