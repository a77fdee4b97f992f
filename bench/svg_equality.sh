#!/usr/bin/env bash
# Pixel equality of SVG sources: each SVG exported by vantelo-export (all 37 sizes) against
# rsvg-convert of the same file at each size, placed the same way (fitted for icons, covered
# and cut for launch images), compared premultiplied within one step per channel.
#   bench/svg_equality.sh [SVG...]   by default the SVGs of the tests and the fuzz seeds
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
"$root/dev.sh" install librsvg2-bin python3-pil >&2
"$root/dev.sh" build vantelo-export >/dev/null
export="$root/build/cli/vantelo-export"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- "$root"/tests/vector/svg/*.svg "$root"/tests/fuzz/corpus/svg/*.svg

mkdir -p "$work/sizes"
icons=$("$export" icons "$root/tests/vector/svg/badge.svg" "$work/sizes" | sed 's|.*/||; s|\.png$||' | paste -sd';')
launch=$("$export" launch "$root/tests/vector/svg/badge.svg" "$work/sizes" | sed 's|.*/||; s|\.png$||' | paste -sd';')
status=0
for svg in "$@"; do
  rm -rf "$work/ours" "$work/ref"
  mkdir -p "$work/ours" "$work/ref"
  if ! "$export" all "$svg" "$work/ours" --quiet 2>"$work/err"; then
    echo "$(basename "$svg"): $(cat "$work/err")"
    continue
  fi
  /usr/bin/python3 "$here/svg_reference.py" commands "$svg" "$work/ref" "$icons" "$launch" | bash
  printf '%s: ' "$(basename "$svg")"
  /usr/bin/python3 "$here/svg_reference.py" compare "$work/ref" "$work/ours" "$icons" "$launch" || status=1
done
exit $status
