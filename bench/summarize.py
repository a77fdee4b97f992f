#!/usr/bin/python3
"""Medians of compare.sh's runs as a Markdown table, with Vantelo's ratios to each peer.
Input lines: job tool wall user system maxrss_kb bytes files."""
import os
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)
for line in open(sys.argv[1]):
    job, tool, wall, user, system, rss, size, files = line.split()
    runs[job, tool].append((float(wall), float(user) + float(system), int(rss) / 1024,
                            int(size), int(files)))

def median(values):
    return statistics.median(values)

print("| job | tool | files | wall s | CPU s | peak MB | PNG bytes | Vantelo wall ratio | Vantelo bytes ratio |")
print("|---|---|---|---|---|---|---|---|---|")
goal = float(os.environ.get("GOAL", "0.33"))  # the wall ratio aimed at
# each job is held to its goal of Vantelo's share of the fastest peer's wall time (the SVG job
# to a fifth of rsvg-convert's runs)
GOALS = {"svg": 0.20}
main_jobs = ["icons", "launch", "drawing"]
for job in main_jobs + [j for j in dict.fromkeys(j for j, _ in runs) if j not in main_jobs]:
    tools = [t for (j, t) in runs if j == job]
    if "vantelo" not in tools:
        continue
    m = {t: [median(col) for col in zip(*runs[job, t])] for t in tools}
    v = m["vantelo"]
    for t in ["vantelo"] + sorted(x for x in tools if x != "vantelo"):
        wall, cpu, rss, size, files = m[t]
        ratio = "" if t == "vantelo" else f"{v[0] / wall:.2f}"
        bytes_ratio = "" if t == "vantelo" else f"{v[3] / size:.2f}"
        print(f"| {job} | {t} | {files:.0f} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {size:,.0f} | {ratio} | {bytes_ratio} |")
    peers = [t for t in tools if t != "vantelo"]
    if not peers:
        continue
    fastest = min(peers, key=lambda t: m[t][0])
    line = f"{job}: Vantelo {v[0]:.2f} s against the fastest peer ({fastest}) {m[fastest][0]:.2f} s: " \
           f"{v[0] / m[fastest][0]:.2f} of its time (goal at most {GOALS.get(job, goal):.2f})"
    smallest = [t for t in ("convert", "pillow") if t in m]
    if smallest:
        least = min(m[t][3] for t in smallest)
        line += f"; bytes {v[3] / least:.3f} of the smaller of ImageMagick's and Pillow's (goal at most 1.05)"
    print(line, file=sys.stderr)
