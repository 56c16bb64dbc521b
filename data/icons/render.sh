#!/usr/bin/env bash
# Renders the icon's PNG sizes from the SVG (package librsvg2-bin). Run it after changing the
# SVG and commit the PNGs with it; the build only copies them.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.tuvo.tuvo.svg -o "$size.png"
done
