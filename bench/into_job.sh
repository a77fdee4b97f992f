#!/usr/bin/env bash
# Into an app project, side by side: `vantelo-export build --into` a fresh copy of the React
# Native template (tests/integration/projects/react-native) from a layered SVG icon (a
# full-bleed tile around the logo, the logo as foreground, a colour as background; launch
# screens of the logo on the colour), against @capacitor/assets writing its icon and splash
# for iOS + Android into a fresh copy of its own Capacitor template
# (tests/integration/projects/capacitor), given the icon rendered at 1024 px and a 2732 px
# launch picture. Each run copies the template first (inside the timing, a few hundred KB).
# Prints the median wall time, CPU time and peak memory of both, and the goal: at most a fifth
# of the peer's wall time.
#   bench/into_job.sh        five runs (RUNS=3 for three)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${RUNS:-5}
work=${VANTELO_BENCH_WORK:-$here/results}/into
projects="$root/tests/integration/projects"

# shellcheck source=bench/peer_capacitor.sh
. "$here/peer_capacitor.sh"
prepare_job
cat >"$work/project/vantelo.json" <<'JSON'
{
  "icon": { "source": "icon.svg", "foreground": "logo.svg", "background": "#F2F2F7" }
}
JSON

# shellcheck source=bench/measure.sh
. "$here/measure.sh"

for run in $(seq "$runs"); do
  echo "into a project: run $run of $runs" >&2
  measure vantelo into "$work/out-vantelo" bash -c \
    'cp -r "$1"/. "$2" && exec "$3" build "$4" --into "$2" --quiet' \
    _ "$projects/react-native" "$work/out-vantelo" "$export" "$work/project/vantelo.json"
  if [ -x "$here/peer-capacitor/node_modules/.bin/capacitor-assets" ]; then
    measure capacitor into "$work/out-capacitor" bash -c \
      'cp -r "$1"/. "$2" && cd "$2" && exec "$3" generate --ios --android --assetPath ../capacitor-input' \
      _ "$projects/capacitor" "$work/out-capacitor" "$here/peer-capacitor/node_modules/.bin/capacitor-assets"
  fi
done

/usr/bin/python3 - "$results" <<'PY'
import statistics, sys
from collections import defaultdict
runs = defaultdict(list)
for line in open(sys.argv[1]):
    _, tool, wall, user, system, rss, size, files = line.split()
    runs[tool].append((float(wall), float(user) + float(system), int(rss) / 1024))
m = {t: [statistics.median(c) for c in zip(*rows)] for t, rows in runs.items()}
print("| into a project | wall s | CPU s | peak MB | runs (wall s) |")
print("|---|---|---|---|---|")
for t in ("vantelo", "capacitor"):
    if t in m:
        wall, cpu, rss = m[t]
        walls = ", ".join(f"{r[0]:.2f}" for r in runs[t])
        print(f"| {t} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {walls} |")
if "vantelo" in m and "capacitor" in m:
    v, p = m["vantelo"], m["capacitor"]
    print(f"vantelo: {v[0]:.2f} s against the peer's {p[0]:.2f} s: {v[0] / p[0]:.2f} of its time "
          f"(goal at most 0.20); peak {v[2]:.0f} MB against {p[2]:.0f} MB")
PY
