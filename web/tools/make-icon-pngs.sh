#!/usr/bin/env bash
# Renders the app icon (web/art/icon/app.svg) to the PNG sizes the manifest
# lists; Chromium wants PNG icons of 192 and 512 px to offer installing the
# app. Needs rsvg-convert (librsvg2-bin, installed by scripts/setup.sh).
set -euo pipefail
icon_dir="$(cd "$(dirname "$0")/../art/icon" && pwd)"
for size in 192 512; do
  rsvg-convert --width "$size" --height "$size" "$icon_dir/app.svg" --output "$icon_dir/app-$size.png"
done
echo "wrote $icon_dir/app-192.png and app-512.png"
