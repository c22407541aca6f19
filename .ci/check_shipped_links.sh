#!/usr/bin/env bash
# Checks that every relative link of every Markdown document in a folder
# (an unpacked zip, a package's doc folder) leads to a file inside that
# folder, and a link to a heading (#name, as GitHub names headings) to a
# heading of that document.  Web and mail links are left alone.
#   .ci/check_shipped_links.sh FOLDER [WHAT]
set -euo pipefail
folder=$(cd "$1" && pwd)
what=${2:-$folder}
broken=0 links=0

# The names GitHub gives the headings of a Markdown document, one a line:
# lower case, spaces as hyphens, punctuation other than - and _ dropped.
heading_names() {
  sed -n 's/^#\{1,6\} \{1,\}//p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# The links of a document, one a line: the target of each ](target).
links_of() {
  grep -o '\]([^)]*)' "$1" | sed 's/^](//; s/)$//; s/ .*//' || true
}

while IFS= read -r -d '' doc; do
  dir=$(dirname "$doc")
  while IFS= read -r link; do
    case "$link" in http://* | https://* | mailto:* | '') continue ;; esac
    links=$((links + 1))
    path=${link%%#*}
    anchor=${link#"$path"}
    anchor=${anchor#\#}
    target=$doc
    if [ -n "$path" ]; then
      target=$(realpath -m "$dir/$path")
      case "$target" in
        "$folder"/*) ;;
        *) echo "${doc#"$folder"/}: $link leads out of $what"; broken=$((broken + 1)); continue ;;
      esac
      if [ ! -f "$target" ]; then
        echo "${doc#"$folder"/}: $link: $what has no ${target#"$folder"/}"
        broken=$((broken + 1))
        continue
      fi
    fi
    if [ -n "$anchor" ] && [[ "$target" == *.md ]] && ! heading_names "$target" | grep -qxF -- "$anchor"; then
      echo "${doc#"$folder"/}: $link: no heading #$anchor in ${target#"$folder"/}"
      broken=$((broken + 1))
    fi
  done < <(links_of "$doc")
done < <(find "$folder" -name '*.md' -type f -print0)

[ "$broken" -eq 0 ] || { echo "shipped links: $broken of $links links in $what do not resolve there" >&2; exit 1; }
echo "shipped links: all $links links in $what resolve there"
