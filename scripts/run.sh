#!/usr/bin/env bash
# Installs what is missing, builds, and starts the oscilloscope.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/tuvo
