#!/usr/bin/env bash
# The icon project side by side: `vantelo-export build` of a project with every target, splash
# included, from a layered SVG icon (a full-bleed tile around the logo, the logo as foreground,
# a colour as background), its launch screens the logo on the colour or a 2732 x 2732 launch
# picture covering the screen, against @capacitor/assets' icon and splash run for iOS + Android
# given the icon rendered at 1024 px and that picture.
# Prints the median wall time, CPU time, peak memory and PNG bytes of both, and the goal: at
# most a fifth of the peer's wall time, with less peak memory.
#   bench/project_job.sh        three runs (RUNS=5 for five); compare.sh runs it last
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${RUNS:-3}
work=${VANTELO_BENCH_WORK:-$here/results}/project

# shellcheck source=bench/peer_capacitor.sh
. "$here/peer_capacitor.sh"
prepare_job
# The launch picture is the project's too.
cp "$work/capacitor-input/splash.png" "$work/project/splash.png"
# Two projects: launch screens of the logo on the colour (what a project of a few lines gets),
# and of the launch picture covering the screen (what the peer is given).
cat >"$work/project/logo.json" <<'JSON'
{
  "output": "../out-vantelo-logo",
  "icon": { "source": "icon.svg", "foreground": "logo.svg", "background": "#F2F2F7" }
}
JSON
cat >"$work/project/cover.json" <<'JSON'
{
  "output": "../out-vantelo-cover",
  "icon": { "source": "icon.svg", "foreground": "logo.svg", "background": "#F2F2F7" },
  "splash": { "source": "splash.png", "fill": "cover" }
}
JSON

# shellcheck source=bench/measure.sh
. "$here/measure.sh"

export -f capacitor_job
for run in $(seq "$runs"); do
  echo "icon project: run $run of $runs" >&2
  for splash in logo cover; do
    measure "vantelo-$splash" project "$work/out-vantelo-$splash" "$export" build "$work/project/$splash.json" --quiet
  done
  if [ -x "$here/peer-capacitor/node_modules/.bin/capacitor-assets" ]; then
    measure capacitor project "$work/out-capacitor" bash -c 'cd "$2" && capacitor_job "$1" ../capacitor-input' \
      _ "$here/peer-capacitor" "$work/out-capacitor"
  fi
done

/usr/bin/python3 - "$results" <<'PY'
import statistics, sys
from collections import defaultdict
runs = defaultdict(list)
for line in open(sys.argv[1]):
    _, tool, wall, user, system, rss, size, files = line.split()
    runs[tool].append((float(wall), float(user) + float(system), int(rss) / 1024, int(size), int(files)))
m = {t: [statistics.median(c) for c in zip(*rows)] for t, rows in runs.items()}
print("| icon project | PNG files | wall s | CPU s | peak MB | PNG bytes | runs (wall s) |")
print("|---|---|---|---|---|---|---|")
for t in ("vantelo-logo", "vantelo-cover", "capacitor"):
    if t in m:
        wall, cpu, rss, size, files = m[t]
        walls = ", ".join(f"{r[0]:.2f}" for r in runs[t])
        print(f"| {t} | {files:.0f} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {size:,.0f} | {walls} |")
for t in ("vantelo-logo", "vantelo-cover"):
    if t in m and "capacitor" in m:
        v, p = m[t], m["capacitor"]
        print(f"{t}: {v[0]:.2f} s against the peer's {p[0]:.2f} s: {v[0] / p[0]:.2f} of its time "
              f"(goal at most 0.20), CPU {v[1] / p[1]:.2f} of its; peak {v[2]:.0f} MB against "
              f"{p[2]:.0f} MB (goal: less)")
PY
