#!/usr/bin/python3
"""Medians of compare.sh's platform-set runs as a Markdown table, and the goal: `everything`
in at most a fifth of the peer's wall time for iOS + Android, with less peak memory.
Input lines: job tool wall user system maxrss_kb bytes files."""
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)
for line in open(sys.argv[1]):
    job, tool, wall, user, system, rss, size, files = line.split()
    runs[tool].append((float(wall), float(user) + float(system), int(rss) / 1024, int(size),
                       int(files)))

m = {t: [statistics.median(col) for col in zip(*rows)] for t, rows in runs.items()}
print("| tool | PNG files | wall s | CPU s | peak MB | PNG bytes | wall ratio to the peer |")
print("|---|---|---|---|---|---|---|")
peer = m.get("capacitor")
for t in ("vantelo-everything", "vantelo-ios-android", "capacitor"):
    if t not in m:
        continue
    wall, cpu, rss, size, files = m[t]
    ratio = f"{wall / peer[0]:.2f}" if peer and t != "capacitor" else ""
    print(f"| {t} | {files:.0f} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {size:,.0f} | {ratio} |")
if peer and "vantelo-everything" in m:
    v = m["vantelo-everything"]
    print(f"everything: {v[0]:.2f} s against the peer's {peer[0]:.2f} s for iOS + Android: "
          f"{v[0] / peer[0]:.2f} of its time (goal at most 0.20); peak {v[2]:.0f} MB against "
          f"{peer[2]:.0f} MB (goal: less)", file=sys.stderr)
