#!/usr/bin/env bash
# Side by side: the same jobs done by vantelo-export and by ImageMagick (convert), libvips
# (vips thumbnail), Pillow and, for the drawing, rsvg-convert, on the same real inputs, in one
# run. Prints the median wall time, CPU time (user + system), peak memory and PNG bytes of each
# tool and job, and Vantelo's ratios.
#   bench/compare.sh            three runs of every job (RUNS=5 for five)
# Installs what is missing (the build's packages, the peers, GNU time) and fetches the inputs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${RUNS:-3}
work=${VANTELO_BENCH_WORK:-$here/results}

"$root/dev.sh" install imagemagick libvips-tools python3-pil librsvg2-bin time >&2
"$root/dev.sh" build vantelo-export >/dev/null
export="$root/build/cli/vantelo-export"
inputs=$("$here/fetch_inputs.sh")
photo="$inputs/photo.jpg" icon="$inputs/icon.png" svg="$inputs/icon.svg"
drawing="$inputs/icon_drawing.txt"
/usr/bin/python3 "$here/svg_to_drawing.py" "$svg" >"$drawing"

rm -rf "$work"
mkdir -p "$work"
results="$work/results.txt"
: >"$results"

# The sizes of each set, in list order, as the program itself writes them ("W H" per line).
sizes_of() {  # icons|launch
  local dir="$work/sizes-$1"
  mkdir -p "$dir"
  "$export" "$1" "$icon" "$dir" | sed 's|.*/||; s|\.png$||'
}
mapfile -t icon_sizes < <(sizes_of icons)
mapfile -t launch_sizes < <(sizes_of launch)

# shellcheck source=bench/measure.sh
. "$here/measure.sh"

# ImageMagick: one process, the source decoded once, each size from a clone of it.
im_args() {  # icons|launch sizes...
  local job=$1 out=$2
  shift 2
  local args=()
  for s in "$@"; do
    local w=${s% *} h=${s#* }
    if [ "$job" = icons ]; then
      args+=(\( +clone -resize "${w}x${h}" -background none -gravity center -extent "${w}x${h}")
    else
      args+=(\( +clone -resize "${w}x${h}^" -gravity center -extent "${w}x${h}")
    fi
    args+=(-write "PNG32:$out/$s.png" +delete \))
  done
  printf '%s\0' "${args[@]}"
}

# libvips: vips thumbnail once per size, as its command line works.
vips_job() {  # icons|launch source out sizes...
  local job=$1 source=$2 out=$3
  shift 3
  for s in "$@"; do
    local w=${s% *} h=${s#* }
    if [ "$job" = icons ]; then
      vips thumbnail "$source" "$out/$s.png" "$w" --height "$h"
    else
      vips thumbnail "$source" "$out/$s.png" "$w" --height "$h" --crop centre
    fi
  done
}

# rsvg-convert: the SVG rendered once per size.
rsvg_job() {  # svg out sizes...
  local source=$1 out=$2
  shift 2
  for s in "$@"; do rsvg-convert -w "${s% *}" -h "${s#* }" -o "$out/$s.png" "$source"; done
}

pillow_sizes() { for s in "$@"; do printf '%sx%s\n' "${s% *}" "${s#* }"; done; }

export -f vips_job rsvg_job
for run in $(seq "$runs"); do
  echo "run $run of $runs" >&2
  for job in icons launch; do
    if [ "$job" = icons ]; then source=$icon sizes=("${icon_sizes[@]}"); else source=$photo sizes=("${launch_sizes[@]}"); fi
    out="$work/out-$job"
    measure vantelo "$job" "$out-vantelo" "$export" "$job" "$source" "$out-vantelo" --quiet
    mapfile -d '' im < <(im_args "$job" "$out-convert" "${sizes[@]}")
    measure convert "$job" "$out-convert" convert "$source" "${im[@]}" null:
    measure vips "$job" "$out-vips" bash -c 'vips_job "$@"' _ "$job" "$source" "$out-vips" "${sizes[@]}"
    mapfile -t pil < <(pillow_sizes "${sizes[@]}")
    measure pillow "$job" "$out-pillow" /usr/bin/python3 "$here/pillow_job.py" "$job" "$source" "$out-pillow" "${pil[@]}"
  done
  out="$work/out-drawing"
  measure vantelo drawing "$out-vantelo" "$export" all "$drawing" "$out-vantelo" --quiet
  measure rsvg drawing "$out-rsvg" bash -c 'rsvg_job "$@"' _ "$svg" "$out-rsvg" "${icon_sizes[@]}" "${launch_sizes[@]}"
done

# SVG source: the SVG drawn afresh at each of the 37 sizes (vantelo-export all icon.svg), against
# rsvg-convert once per size placed the same way (bench/svg_reference.py: fitted for icons,
# covered and cut for launch images) and against ImageMagick's convert of the SVG (drawn once at
# a density that covers the largest size, then each size resampled from it). Vantelo's files are
# then compared with rsvg-convert's, premultiplied, within one step per channel.
icon_list=$(IFS=';'; echo "${icon_sizes[*]}")
launch_list=$(IFS=';'; echo "${launch_sizes[*]}")
svg_rsvg="$work/svg-rsvg.sh"
/usr/bin/python3 "$here/svg_reference.py" commands "$svg" "$work/out-svg-rsvg" "$icon_list" \
  "$launch_list" >"$svg_rsvg"
svg_density=$(/usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import svg_reference as s
w, h = s.natural_size(sys.argv[2]); print(round(96 * 2048 / min(w, h)))' "$here" "$svg")
for run in $(seq "$runs"); do
  echo "svg run $run of $runs" >&2
  out="$work/out-svg"
  measure vantelo svg "$out-vantelo" "$export" all "$svg" "$out-vantelo" --quiet
  measure rsvg svg "$out-rsvg" bash "$svg_rsvg"
  mapfile -d '' im < <(im_args icons "$out-convert" "${icon_sizes[@]}"
    im_args launch "$out-convert" "${launch_sizes[@]}")
  measure convert svg "$out-convert" convert -background none -density "$svg_density" "$svg" \
    "${im[@]}" null:
done
echo "SVG source against rsvg-convert: $(/usr/bin/python3 "$here/svg_reference.py" compare \
  "$work/out-svg-rsvg" "$work/out-svg-vantelo" "$icon_list" "$launch_list" || true)" >&2

/usr/bin/python3 "$here/summarize.py" "$results"
/usr/bin/python3 "$here/quality.py" "$icon" "$work/out-icons-vantelo" "$(IFS=';'; echo "${icon_sizes[*]}")" \
  "$photo" "$work/out-launch-vantelo" "$(IFS=';'; echo "${launch_sizes[*]}")"

# --- Platform icon sets: `vantelo-export everything` against @capacitor/assets (iOS + Android) ---
# The same 1024 px icon. The peer comes from the npm registry, pinned: @capacitor/assets 3.0.5
# with its sharp overridden to 0.33.5, the first whose libvips comes as a registry package rather
# than a download at install. It writes into an existing native project, so each of its runs
# first lays the two folders and the Android manifest it reads (a few small files, timed with
# it). Vantelo is timed for everything (all four platform sets and the window's two) and for iOS
# + Android alone, the peer's scope. PNG bytes count only PNG files, as above.
peer="$here/peer-capacitor"
platform_results="$work/platforms.txt"
: >"$platform_results"
# shellcheck source=bench/peer_capacitor.sh
. "$here/peer_capacitor.sh"
install_peer "$peer"
mkdir -p "$work/capacitor-input"
cp "$icon" "$work/capacitor-input/icon-only.png"

vantelo_ios_android() {  # export source out
  "$1" ios "$2" "$3/ios" --quiet && "$1" android "$2" "$3/android" --quiet
}
export -f capacitor_job vantelo_ios_android
for run in $(seq "$runs"); do
  echo "platform sets: run $run of $runs" >&2
  results=$platform_results
  out="$work/out-platforms"
  measure vantelo-everything platforms "$out-vantelo" "$export" everything "$icon" "$out-vantelo" --quiet
  measure vantelo-ios-android platforms "$out-vantelo2" bash -c \
    'mkdir -p "$3/ios" "$3/android" && vantelo_ios_android "$@"' _ "$export" "$icon" "$out-vantelo2"
  if [ -x "$peer/node_modules/.bin/capacitor-assets" ]; then
    measure capacitor platforms "$out-capacitor" bash -c 'cd "$2" && capacitor_job "$1"' _ "$peer" "$out-capacitor"
  fi
done
/usr/bin/python3 "$here/summarize_platforms.py" "$platform_results"

# Speed block: an app icon of a real theme, the drawing job on three real icon drawings, the
# PNG decompression bomb (16384 x 8192 in half a megabyte, which must be refused), and the PNG
# bytes of Vantelo's files against Pillow's optimize=True on the same pixels. Its own results
# file and table, with the goal of one fifth of the fastest peer's wall time.
results="$work/speed.txt"
: >"$results"
paper="$inputs/paper-deadbeef.png"
/usr/bin/python3 "$here/png_bomb.py" 16384 8192 "$work/bomb.png"
for name in maps firefox gimp; do
  /usr/bin/python3 "$here/svg_to_drawing.py" "$inputs/papirus-$name.svg" >"$work/papirus-$name.txt"
done
mapfile -t pil_icons < <(pillow_sizes "${icon_sizes[@]}")
for run in $(seq "$runs"); do
  echo "speed run $run of $runs" >&2
  out="$work/out-paper-icons"
  measure vantelo paper-icons "$out-vantelo" "$export" icons "$paper" "$out-vantelo" --quiet
  measure pillow paper-icons "$out-pillow" /usr/bin/python3 "$here/pillow_job.py" icons "$paper" "$out-pillow" "${pil_icons[@]}"
  for name in maps firefox gimp; do
    out="$work/out-drawing-$name"
    measure vantelo "drawing-$name" "$out-vantelo" "$export" all "$work/papirus-$name.txt" "$out-vantelo" --quiet
    measure rsvg "drawing-$name" "$out-rsvg" bash -c 'rsvg_job "$@"' _ "$inputs/papirus-$name.svg" "$out-rsvg" "${icon_sizes[@]}" "${launch_sizes[@]}"
  done
  # Refused with status 1 and no file written; the status is checked below, not here.
  rm -f "$work/bomb-status"
  measure vantelo bomb "$work/out-bomb" bash -c '"$@" || echo "status $?" >"$0"' "$work/bomb-status" "$export" icons "$work/bomb.png" "$work/out-bomb" --quiet
done
echo "bomb: vantelo-export $(cat "$work/bomb-status" 2>/dev/null || echo "status 0: LOADED")" >&2
GOAL=0.20 /usr/bin/python3 "$here/summarize.py" "$results"
echo "PNG bytes: Vantelo's files, and Pillow's optimize=True on the same pixels"
/usr/bin/python3 "$here/pillow_optimize.py" "$work"/out-{icons,launch,drawing,paper-icons}-vantelo "$work"/out-drawing-{maps,firefox,gimp}-vantelo |
  awk '{printf "%s: %d bytes, Pillow optimize %d, ratio %.3f\n", $1, $2, $3, $2 / $3}'

# The icon project: every target from a layered SVG icon and a 2732 x 2732 launch picture,
# against @capacitor/assets' icon and splash run for iOS + Android (bench/project_job.sh).
VANTELO_BENCH_WORK="$work" RUNS="$runs" "$here/project_job.sh"
