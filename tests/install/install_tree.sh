#!/usr/bin/env bash
# install_tree.sh <cmake> <build dir> <application id>
# `cmake --install` into a temporary DESTDIR under /usr puts everything where a desktop and
# man look for it, and nothing else.
set -euo pipefail
cmake=$1 build=$2 id=$3
source "$(dirname "$0")/installcheck.sh"

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir "$cmake" --install "$build" --prefix /usr >/dev/null
check_tree "$destdir" usr "$id"

diff <(expected_files "$id" | sort) <(cd "$destdir/usr" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected ones (< missing, > unexpected)"
echo "install tree OK"
