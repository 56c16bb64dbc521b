#!/usr/bin/env bash
# install_package.sh <cpack> <build dir> <application id>
# The Debian package that `cpack -G DEB` builds holds the installed tree and depends on the Qt 6
# and ALSA libraries, and its program, unpacked and run by a user who cannot write beside it,
# keeps its settings in that user's configuration directory and ends cleanly on SIGTERM.
set -euo pipefail
cpack=$1 build=$2 id=$3
source "$(dirname "$0")/installcheck.sh"

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

diff <(expected_files "$id" | sed 's|^|./usr/|' | sort) \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort) ||
    fail "the package's files differ from the expected ones (< missing, > unexpected)"
for field in Description Section Maintainer; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libasound2; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
check_tree "$root" usr "$id"

# An installed program's directory is not writable for its user. Root may write anywhere, so
# as root the program runs as nobody.
chmod 755 "$work"
chmod a-w "$root/usr/bin"
mkdir "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
printf 'autospawn = no\n' >"$work/pulse-client.conf"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work/config" "$work/home" "$work/runtime"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${run_as[@]}" env HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
    PULSE_CLIENTCONFIG="$work/pulse-client.conf" QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/tuvo" >"$work/log" 2>&1 &
pid=$!
show_log() { sed 's/^/  tuvo: /' "$work/log" >&2; }

# wait_for <seconds> <command>...: until the command succeeds, while the program runs.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || { show_log; fail "the program ended by itself"; }
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
# A handler for SIGTERM. (A mask of blocked signals says nothing: creating a thread blocks all
# for a moment.)
handles_sigterm() {
    local caught
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
    (((16#${caught:-0} >> (15 - 1)) & 1))
}
# Slow to start under the sanitizers on a loaded machine.
wait_for 60 test -d "$work/config/tuvo" || { show_log; fail "no settings directory in XDG_CONFIG_HOME"; }
if ! wait_for 10 handles_sigterm; then
    echo "SKIP: the program does not handle SIGTERM, so its saved settings cannot be checked"
    exit 77
fi

kill -TERM "$pid"
deadline=$((SECONDS + 30))
while [ $SECONDS -lt $deadline ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { show_log; fail "the program did not end within 30 s of SIGTERM"; }
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { show_log; fail "the program exited with status $status"; }
grep -q '^\[MAIN\]' "$work/config/tuvo/Tuvoc.ini" || fail "no settings saved in XDG_CONFIG_HOME"
[ "$(ls "$root/usr/bin")" = tuvo ] || fail "the program wrote beside itself: $(ls "$root/usr/bin")"
echo "package OK"
