#!/usr/bin/env bash
# The fidelity kit: real flat-colour icons from a Debian icon theme, converted to drawings by
# svg_to_drawing.py --pinned, exported by vantelo-export all, and compared with rsvg-convert
# rendering each SVG at the same sizes. Prints a Markdown table of the share of pixels that
# differ by more than 8/255, per icon and size, for bench/README.md.
# The package is fetched with apt-get download and unpacked with dpkg -x into bench/inputs
# (not committed); nothing is installed from it. VANTELO_BENCH_INPUTS overrides the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
inputs=${VANTELO_BENCH_INPUTS:-$here/inputs}
package=papirus-icon-theme
icons=usr/share/icons/Papirus/64x64/apps
sizes="180 180;96 96;48 48;29 29;320 480;1024 748;2208 1242"

"$root/dev.sh" install librsvg2-bin python3-pil >&2
mkdir -p "$inputs/debs" "$inputs/$package"
if [ ! -d "$inputs/$package/$icons" ]; then
  ls "$inputs/debs/${package}"_*.deb >/dev/null 2>&1 ||
    (cd "$inputs/debs" && apt-get download -qq "$package" 2>&1 | grep -v unsandboxed >&2 || true)
  dpkg -x "$(ls "$inputs/debs/${package}"_*.deb | head -1)" "$inputs/$package"
fi
version=$(dpkg-deb -f "$(ls "$inputs/debs/${package}"_*.deb | head -1)" Version)
"$root/dev.sh" build vantelo-export >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 "$here/svg_exact.cpp" -o "$work/svg_exact" $(pkg-config --cflags --libs librsvg-2.0 cairo)
grep -v '^#' "$here/fidelity_icons.txt" | while read -r icon _; do
  svg="$inputs/$package/$icons/$icon"
  /usr/bin/python3 "$here/svg_to_drawing.py" --pinned "$svg" >"$work/drawing.txt"
  rm -rf "$work/out" && mkdir "$work/out"
  "$root/build/cli/vantelo-export" all "$work/drawing.txt" "$work/out" --quiet
  /usr/bin/python3 "$here/fidelity.py" "$svg" "$work/out" "$sizes" "$work/svg_exact" | paste -sd '|' |
    sed "s/^/${icon%.svg}|/"
done >"$work/shares"

table() {  # column of fidelity.py's output: 2 against rsvg-convert, 3 against the same library
  # flattening curves exactly, 4 against rsvg-convert supersampled
  echo "| icon | 180 | 96 | 48 | 29 | 320 × 480 | 1024 × 748 | 2208 × 1242 | worst |"
  echo "|---|---|---|---|---|---|---|---|---|"
  cut -d'|' -f1,"$1" "$work/shares" | awk -F'[| ]' '{
    row = "| " $1 " |"; worst = 0
    for (i = 2; i <= NF; i++) { row = row sprintf(" %.2f %% |", 100 * $i); if ($i > worst) worst = $i }
    printf "%s %.2f %% |\n", row, 100 * worst }'
}
echo "Icons from Debian $package $version (GPL-3), $icons."
echo
echo "Against rsvg-convert at each size:"
echo
table 2
echo
echo "Against the same library with curves flattened to 0.001 px (svg_exact):"
echo
table 3
echo
echo "Against rsvg-convert at up to 8 times the size (at most 4096 px) averaged down:"
echo
table 4
echo
echo "Both rasterizers against exact area coverage, straight edges only (coverage_check.py):"
echo
/usr/bin/python3 "$here/coverage_check.py" "$root/build/cli/vantelo-export" "$work/svg_exact"
