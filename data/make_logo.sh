#!/usr/bin/env bash
# Draws the header logo, data/logo.bmp: a 191 x 80, 24-bit BMP (a "Q" ring beside three
# stacked bars). The BMP is committed; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 191x80 xc:white \
  -fill none -stroke '#1f4e79' -strokewidth 9 -draw "circle 40,38 40,12" \
  -stroke '#1f4e79' -strokewidth 10 -draw "line 54,52 70,70" \
  -stroke none -fill '#2e75b6' -draw "roundrectangle 86,14 180,28 7,7" \
  -fill '#5b9bd5' -draw "roundrectangle 86,33 170,47 7,7" \
  -fill '#9dc3e6' -draw "roundrectangle 86,52 160,66 7,7" \
  -type TrueColor BMP3:logo.bmp
