# Checks shared by the install tests: what an install puts under its prefix, and whether the
# desktop's own tools accept it. Sourced; `set -euo pipefail` is the caller's.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files under the prefix, for the application id $1.
expected_files() {
    local id=$1 size
    echo bin/tuvo
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo share/man/man1/tuvo.1
    echo share/doc/tuvo/copyright
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in 16 22 24 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
}

# check_tree <root> <prefix below root> <id>: every file there and sound, the desktop entry
# naming the installed program and icon, the validators and the manual page without a complaint.
check_tree() {
    local root=$1 prefix=$1/$2 id=$3 file size program icon warnings
    while read -r file; do
        [ -f "$prefix/$file" ] || fail "$2/$file was not installed"
    done < <(expected_files "$id")

    [ -x "$prefix/bin/tuvo" ] || fail "bin/tuvo is not executable"
    file -b "$prefix/bin/tuvo" | grep -q '^ELF .*executable' || fail "bin/tuvo: $(file -b "$prefix/bin/tuvo")"
    for file in "$prefix"/share/icons/hicolor/*x*/apps/"$id.png"; do
        size=$(basename "$(dirname "$(dirname "$file")")")
        size=${size%x*}
        file -b "$file" | grep -q "^PNG image data, $size x $size," ||
            fail "$file: $(file -b "$file")"
    done
    rsvg-convert "$prefix/share/icons/hicolor/scalable/apps/$id.svg" >/dev/null ||
        fail "the SVG icon does not render"

    local desktop=$prefix/share/applications/$id.desktop
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$program" ] || fail "Exec=$program is not the installed program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not installed"
    grep -q '^License: GPL-3+$' "$prefix/share/doc/tuvo/copyright" ||
        fail "the copyright file does not give the program's licence"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' \
        "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo names no project licence"
    # The metainfo file, and that it finds the desktop entry it launches.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the tree"

    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tuvo.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
}
