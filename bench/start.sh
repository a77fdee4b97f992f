#!/usr/bin/env bash
# Start-up side by side: `vantelo-export --version` and an icons run from a 1024 px PNG (made
# here: flat shapes with antialiased edges and a ramp, as an app icon is), this tree's program
# against another revision's, both built alike, run in turn by hyperfine.
#   bench/start.sh [REVISION]    the revision to compare with, main by default; RUNS=N runs (40)
#   bench/start.sh PROGRAM       or a vantelo-export already built (another tree's build/cli/)
# Installs hyperfine when missing. The other revision is exported with git archive and built in
# ${TMPDIR:-/tmp}/vantelo-start/, kept for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-main}
runs=${RUNS:-40}
./dev.sh install hyperfine python3
work=${TMPDIR:-/tmp}/vantelo-start
mkdir -p "$work"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build() {  # source folder: its vantelo-export, built plainly
  cmake -S "$1" -B "$1/build" -G Ninja "${launcher[@]}" >/dev/null
  cmake --build "$1/build" --target vantelo-export >/dev/null
}
build .
if [ -f "$base" ] && [ -x "$base" ]; then
  old=$base
  base=before
else
  commit=$(git rev-parse "$base^{commit}")
  if [ "$(cat "$work/base/.commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$work/base"
    mkdir -p "$work/base"
    git archive "$commit" | tar -x -C "$work/base"
    echo "$commit" >"$work/base/.commit"
  fi
  build "$work/base"
  old=$work/base/build/cli/vantelo-export
fi

python3 - "$work/icon.png" <<'EOF'
import math, struct, sys, zlib
side = 1024
rows = []
for y in range(side):
    row = bytearray([0])
    for x in range(side):
        d = math.hypot(x - 512, y - 512)
        alpha = 255 if d < 440 else 0 if d > 442 else int(255 * (442 - d) / 2)
        colour = (250, 250, 250) if math.hypot(x - 600, y - 420) < 200 else (200, 40 + y // 8, 60)
        row += bytes((*colour, alpha))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
EOF

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
new=build/cli/vantelo-export
hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/start.json" \
  -n "$base --version" "$old --version" -n "this --version" "$new --version" \
  -n "$base icons" "$old icons $work/icon.png $work/out --quiet" \
  -n "this icons" "$new icons $work/icon.png $work/out --quiet"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "shared libraries loaded with the program itself: $base $(ldd "$old" | wc -l), this $(ldd "$new" | wc -l)"
# Medians of wall time, and means of processor time (user + system), the steadier figure on a
# shared machine; each of this tree's against the other's.
python3 - "$work/start.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))['results']
row = {r['command']: (r['median'] * 1000, (r['user'] + r['system']) * 1000) for r in results}
print('| run | wall ms, median | CPU ms, mean | wall ratio | CPU ratio |')
print('|---|---|---|---|---|')
names = list(row)
for old, new in zip(names[::2], names[1::2]):
    print(f'| {old} | {row[old][0]:.1f} | {row[old][1]:.1f} | | |')
    print(f'| {new} | {row[new][0]:.1f} | {row[new][1]:.1f} | '
          f'{row[new][0] / row[old][0]:.2f} | {row[new][1] / row[old][1]:.2f} |')
EOF
