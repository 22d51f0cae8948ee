#!/usr/bin/env bash
# Renders the app icon (web/art/icon/app.svg, and its maskable form) to the PNG sizes the manifest
# lists; Chromium wants PNG icons of 192 and 512 px to offer installing the
# app. Needs rsvg-convert (librsvg2-bin, installed by scripts/setup.sh).
set -euo pipefail
icon_dir="$(cd "$(dirname "$0")/../art/icon" && pwd)"
for size in 192 512; do
  rsvg-convert --width "$size" --height "$size" "$icon_dir/app.svg" --output "$icon_dir/app-$size.png"
done
# The maskable icon fills its square; the launcher cuts its own shape.
rsvg-convert --width 512 --height 512 "$icon_dir/app-maskable.svg" --output "$icon_dir/app-maskable-512.png"
echo "wrote $icon_dir/app-192.png, app-512.png and app-maskable-512.png"
