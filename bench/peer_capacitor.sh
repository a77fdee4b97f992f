# The peer of the platform-set and icon-project benches, sourced by compare.sh and
# project_job.sh: @capacitor/assets from the npm registry, pinned to 3.0.5 with its sharp
# overridden to 0.33.5, the first whose libvips comes as a registry package rather than a
# download at install.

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
