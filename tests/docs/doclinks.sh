#!/usr/bin/env bash
# Every relative link and picture in the README and the pages of docs/ names a file or folder
# that exists in the tree, so a page moved or renamed cannot leave a dead link behind.
set -euo pipefail
top=${1:?usage: doclinks.sh <source tree>}
dead=0
while IFS= read -r page; do
    dir=$(dirname "$page")
    # The targets of [text](target) and ![alt](target), without a #fragment or a title.
    while IFS= read -r target; do
        case "$target" in
            http://* | https://* | mailto:* | '#'* | '') continue ;;
        esac
        path=${target%%#*}
        if [ ! -e "$dir/$path" ]; then
            echo "${page#"$top"/}: dead link to $target"
            dead=1
        fi
    done < <(grep -o '\]([^)]*)' "$page" | sed -e 's/^](//' -e 's/)$//' -e 's/ .*//')
done < <(find "$top/README.md" "$top/docs" "$top/src" -name '*.md')
exit "$dead"
