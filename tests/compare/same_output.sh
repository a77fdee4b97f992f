#!/usr/bin/env bash
# Runs every export command and `build` with two builds of vantelo-export on the same sources
# and compares what they leave: the files written (byte for byte), what each prints on standard
# output and standard error (the output folder's path aside), and the exit status.
#   tests/compare/same_output.sh OLD_BINARY NEW_BINARY [WORK_DIR]
# Prints one line per run that differs and ends with "same" or "DIFFERENT" (status 1).
# One difference is meant between builds before and after `build` learnt to say why a source
# did not load (on the line after the failure, as the export commands do): that line is set
# aside on both sides before comparing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
old=$(realpath "$1") new=$(realpath "$2")
work=${3:-$(mktemp -d)}
rm -rf "$work/src" "$work/old" "$work/new"
mkdir -p "$work/src" "$work/old" "$work/new"
src=$work/src

# The sources: the sample picture, a scalable icon, a drawing, a photo-like opaque picture made
# here (smooth colour with grain, no transparency), a source that does not load, and a layered
# project.
cp "$root/resources/pictures/icon_sample.png" "$src/sample.png"
cp "$root/resources/pictures/splash_sample.png" "$src/splash.png"
cp "$root/resources/icon/vantelo.svg" "$src/logo.svg"
cp "$root/resources/drawings/sample_drawing.txt" "$src/drawing.txt"
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect' >"$src/broken.svg"
python3 - "$src/photo.png" <<'PY'
import struct, sys, zlib
w, h = 900, 600
rows = bytearray()
seed = 12345
for y in range(h):
    rows.append(0)
    for x in range(w):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        n = (seed >> 16) % 23
        rows += bytes(((x * 255 // w + n) % 256, (y * 255 // h + n) % 256, (128 + n * 3) % 256))
def chunk(kind, data):
    c = kind + data
    return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
cat >"$src/layered.json" <<'JSON'
{
  "output": "layered-out",
  "targets": ["ios", "android", "web", "desktop", "splash", "icons", "launch"],
  "icon": {"source": "sample.png", "foreground": "logo.svg", "background": "#0A84FF",
           "monochrome": "drawing.txt", "dark": "logo.svg", "padding": 5},
  "splash": {"source": "splash.png", "background": "#102030", "fill": "cover",
             "dark": {"source": "logo.svg", "background": "#000000"}}
}
JSON
cat >"$src/plain.json" <<'JSON'
{"output": "plain-out", "icon": {"source": "photo.png"}}
JSON
cat >"$src/broken.json" <<'JSON'
{"output": "broken-out", "icon": {"source": "broken.svg"}, "targets": ["ios"]}
JSON

runs=()
for set in icons launch all ios android web desktop splash everything; do
  for source in sample.png logo.svg drawing.txt photo.png broken.svg; do
    runs+=("$set $source")
  done
done
runs+=("ios sample.png --background #336699 --padding 10 --trim"
  "android logo.svg --background-source photo.png"
  "icons sample.png --sizes 64_64,30_20"
  "everything drawing.txt --preview PREVIEW"
  "build layered.json" "build layered.json --preview PREVIEW" "build plain.json"
  "build broken.json" "ios missing.png" "everything sample.png --quiet")

different=0
n=0
for run in "${runs[@]}"; do
  n=$((n + 1))
  read -r -a words <<<"$run"
  for side in old new; do
    bin=${!side}
    dir=$work/$side/$n
    mkdir -p "$dir"
    cp -r "$src/." "$dir/"
    args=()
    if [ "${words[0]}" = build ]; then
      args=(build "${words[1]}")
      rest=("${words[@]:2}")
    else
      args=("${words[0]}" "${words[1]}" out)
      rest=("${words[@]:2}")
    fi
    for w in "${rest[@]}"; do
      case $w in
        PREVIEW) args+=(preview.png) ;;
        *_*) args+=("${w//_/ }") ;;
        *) args+=("$w") ;;
      esac
    done
    status=0
    (cd "$dir" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$bin" "${args[@]}" \
      >"$work/$side/$n.out" 2>"$work/$side/$n.err") || status=$?
    echo "$status" >"$work/$side/$n.status"
    sed -i "s|$dir|DIR|g" "$work/$side/$n.out" "$work/$side/$n.err"
  done
  if [ "${words[0]}" = build ]; then
    for side in old new; do
      grep -v '^vantelo-export: the icon\.[a-z.]* is refused' "$work/$side/$n.err" \
        >"$work/$side/$n.err.kept" || true
      mv "$work/$side/$n.err.kept" "$work/$side/$n.err"
    done
  fi
  for what in out err status; do
    if ! cmp -s "$work/old/$n.$what" "$work/new/$n.$what"; then
      echo "differs ($what): $run"
      diff "$work/old/$n.$what" "$work/new/$n.$what" | head -5 || true
      different=1
    fi
  done
  if ! diff -r --no-dereference "$work/old/$n" "$work/new/$n" >/dev/null; then
    echo "differs (files): $run"
    diff -rq "$work/old/$n" "$work/new/$n" | head -5 || true
    different=1
  fi
done
echo "$n runs"
if [ $different = 0 ]; then echo same; else
  echo DIFFERENT
  exit 1
fi
