#!/usr/bin/env bash
# Draws the header logo, data/logo.bmp: a 191 x 80, 24-bit BMP (a "Q" ring beside three
# stacked bars), and the launcher icon, data/quorvel.png: the same picture on a
# transparent 256 x 256 square, and the Windows program's icon, data/quorvel.ico, made
# from it in four sizes. All three are committed; run this only to change the picture.
set -euo pipefail
cd "$(dirname "$0")"
shapes=(
  -fill none -stroke '#1f4e79' -strokewidth 9 -draw "circle 40,38 40,12"
  -stroke '#1f4e79' -strokewidth 10 -draw "line 54,52 70,70"
  -stroke none -fill '#2e75b6' -draw "roundrectangle 86,14 180,28 7,7"
  -fill '#5b9bd5' -draw "roundrectangle 86,33 170,47 7,7"
  -fill '#9dc3e6' -draw "roundrectangle 86,52 160,66 7,7"
)
convert -size 191x80 xc:white "${shapes[@]}" -type TrueColor BMP3:logo.bmp
# Drawn at four times the size and then reduced, so that the edges stay smooth.
convert -size 764x320 xc:none -affine 4,0,0,4,0,0 "${shapes[@]}" \
  -resize 256x -gravity center -background none -extent 256x256 \
  -strip PNG32:quorvel.png
convert quorvel.png -define icon:auto-resize=256,48,32,16 quorvel.ico
