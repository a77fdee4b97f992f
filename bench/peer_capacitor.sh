# The peer of the platform-set, icon-project and into-a-project benches, sourced by
# compare.sh, project_job.sh and into_job.sh: @capacitor/assets from the npm registry, pinned
# to 3.0.5 with its sharp overridden to 0.33.5, the first whose libvips comes as a registry
# package rather than a download at install.

install_peer() {  # folder: installs the peer there unless it is; a failure is said, not fatal
  local peer=$1
  if ! command -v npm >/dev/null; then "$root/dev.sh" install npm >&2 || true; fi
  if [ ! -x "$peer/node_modules/.bin/capacitor-assets" ] && command -v npm >/dev/null; then
    mkdir -p "$peer"
    cat >"$peer/package.json" <<'JSON'
{
  "name": "vantelo-bench-peer",
  "private": true,
  "dependencies": { "@capacitor/assets": "3.0.5" },
  "overrides": { "sharp": "0.33.5" }
}
JSON
    (cd "$peer" && npm install --no-audit --no-fund --no-package-lock --loglevel=error >&2) ||
      echo "@capacitor/assets could not be installed (npm install failed, see above); only Vantelo is measured" >&2
  fi
}

# What the icon-project and into-a-project benches share, run from either with `here` (bench/),
# `root` and `work` set: vantelo-export built (`export`), the inputs fetched (`inputs`), the
# peer installed, `work` emptied and laid with the project's inputs (the logo, a scalable icon
# on transparency, as project/logo.svg; the full icon as a tile around it, project/icon.svg)
# and the peer's (that icon rendered at 1024 px, capacitor-input/icon-only.png; the photo cut
# to a 2732 px square, capacitor-input/splash.png), and an empty `results` file.
prepare_job() {
  "$root/dev.sh" install imagemagick time >&2
  "$root/dev.sh" build vantelo-export >/dev/null
  export="$root/build/cli/vantelo-export"
  inputs=$("$here/fetch_inputs.sh")
  install_peer "$here/peer-capacitor"
  rm -rf "$work"
  mkdir -p "$work/project" "$work/capacitor-input"
  results="$work/results.txt"
  : >"$results"
  cp "$inputs/icon.svg" "$work/project/logo.svg"
  /usr/bin/python3 "$here/layered_icon.py" "$inputs/icon.svg" '#F2F2F7' >"$work/project/icon.svg"
  rsvg-convert -w 1024 -h 1024 -o "$work/capacitor-input/icon-only.png" "$work/project/icon.svg"
  convert "$inputs/photo.jpg" -resize '2732x2732^' -gravity center -extent 2732x2732 \
    "$work/capacitor-input/splash.png"
}

# The peer writes into an existing native project, so each run first lays the folders, the
# catalog files and the Android manifest it reads (a few small files, timed with it).
capacitor_job() {  # peer-folder [asset-folder]: runs in the output folder, an empty project
  local catalog=ios/App/App/Assets.xcassets
  mkdir -p "$catalog/AppIcon.appiconset" "$catalog/Splash.imageset" android/app/src/main/res
  for set in AppIcon.appiconset Splash.imageset; do
    echo '{"images":[],"info":{"author":"xcode","version":1}}' >"$catalog/$set/Contents.json"
  done
  printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' \
    '<manifest xmlns:android="http://schemas.android.com/apk/res/android">' \
    '<application android:icon="@mipmap/ic_launcher" android:roundIcon="@mipmap/ic_launcher_round" />' \
    '</manifest>' >android/app/src/main/AndroidManifest.xml
  "$1/node_modules/.bin/capacitor-assets" generate --ios --android --assetPath "${2:-../capacitor-input}"
}
