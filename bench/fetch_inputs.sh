#!/usr/bin/env bash
# Fetches the benchmark inputs from Debian packages into bench/inputs (not committed):
#   photo.jpg      a 2560 x 1600 photo wallpaper (mate-backgrounds, TwoWings.jpg)
#   icon.svg       a scalable icon (desktop-base, emblem-debian.svg)
#   icon.png       that icon at 1024 x 1024 with transparency, rasterised by rsvg-convert
# The packages are unpacked with dpkg -x, never installed. VANTELO_BENCH_INPUTS overrides
# the folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
inputs=${VANTELO_BENCH_INPUTS:-$here/inputs}
mkdir -p "$inputs/debs" "$inputs/root"

unpack() {  # package
  local pkg=$1
  if ! ls "$inputs/debs/${pkg}"_*.deb >/dev/null 2>&1; then
    echo "Fetching $pkg" >&2
    # apt's download sandbox user may not write here; the file lands all the same. A machine
    # whose package lists were never read gets them read once.
    for attempt in 1 2; do
      (cd "$inputs/debs" && apt-get download -qq "$pkg" 2>&1 | grep -v "unsandboxed" >&2 || true)
      ls "$inputs/debs/${pkg}"_*.deb >/dev/null 2>&1 && break
      [ "$attempt" = 1 ] && { [ "$(id -u)" -eq 0 ] && apt-get update -qq || sudo apt-get update -qq; }
    done
  fi
  dpkg -x "$(ls "$inputs/debs/${pkg}"_*.deb | head -1)" "$inputs/root"
}

"$(dirname "$here")/dev.sh" install librsvg2-bin >&2
[ -f "$inputs/photo.jpg" ] || {
  unpack mate-backgrounds
  cp "$inputs/root/usr/share/backgrounds/mate/nature/TwoWings.jpg" "$inputs/photo.jpg"
}
[ -f "$inputs/icon.svg" ] || {
  unpack desktop-base
  cp "$inputs/root/usr/share/icons/desktop-base/scalable/emblems/emblem-debian.svg" \
    "$inputs/icon.svg"
}
[ -f "$inputs/icon.png" ] || rsvg-convert -w 1024 -h 1024 -o "$inputs/icon.png" "$inputs/icon.svg"

# Real icons from two icon themes, for the speed block of compare.sh:
#   paper-deadbeef.png       a 1024 x 1024 RGBA app icon (paper-icon-theme, 512x512@2x)
#   papirus-NAME.svg         three app icon drawings (papirus-icon-theme, 64x64/apps)
[ -f "$inputs/paper-deadbeef.png" ] || {
  unpack paper-icon-theme
  cp "$inputs/root/usr/share/icons/Paper/512x512@2x/apps/deadbeef.png" "$inputs/paper-deadbeef.png"
}
for name in maps firefox gimp; do
  [ -f "$inputs/papirus-$name.svg" ] || {
    [ -d "$inputs/root/usr/share/icons/Papirus" ] || unpack papirus-icon-theme
    cp "$inputs/root/usr/share/icons/Papirus/64x64/apps/$name.svg" "$inputs/papirus-$name.svg"
  }
done
echo "$inputs"
