#!/usr/bin/env bash
# Kills `vantelo-export everything` at random moments over a folder holding an earlier export
# (and once over an empty one), and checks after each kill that every file there is the one it
# was before or the one the export writes, whole, and that nothing else is in the folder.
#   tests/cli/killed_export.sh VANTELO_EXPORT SOURCE [ROUNDS]
set -euo pipefail
export=$1 source=$2 rounds=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# The two versions of every file: the earlier export (another background) and this one's.
"$export" everything "$source" "$work/old" --quiet --background '#203040'
start=$(date +%s%N)
"$export" everything "$source" "$work/new" --quiet
span=$((($(date +%s%N) - start) / 1000000))  # milliseconds a whole run takes here
(cd "$work/old" && find . -type f | sort) >"$work/old.list"
(cd "$work/new" && find . -type f | sort) >"$work/new.list"
(cd "$work/old" && find . -type d) >"$work/dirs.list"
(cd "$work/new" && find . -type d) >>"$work/dirs.list"

failed=0
for round in $(seq 1 "$rounds"); do
  out=$work/out
  rm -rf "$out"
  if [ "$round" -eq 1 ]; then mkdir "$out"; else cp -a "$work/old" "$out"; fi
  delay=$((RANDOM % (span + 1)))
  "$export" everything "$source" "$out" --quiet &
  pid=$!
  sleep "$(printf '0.%03d' $((delay % 1000)))"
  sleep $((delay / 1000))
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  written=0
  while IFS= read -r -d '' entry; do
    rel=${entry#"$out"/}
    if [ -d "$entry" ]; then
      grep -qxF "./$rel" "$work/dirs.list" || {
        echo "round $round (killed at ${delay} ms): a folder of no export: $rel"
        failed=1
      }
      continue
    fi
    if [ -f "$work/new/$rel" ] && cmp -s "$entry" "$work/new/$rel"; then
      written=$((written + 1))
    elif ! { [ -f "$work/old/$rel" ] && [ "$round" -ne 1 ] && cmp -s "$entry" "$work/old/$rel"; }; then
      echo "round $round (killed at ${delay} ms): neither old nor new: $rel"
      failed=1
    fi
  done < <(find "$out" -mindepth 1 -print0)
  echo "round $round: killed after ${delay} ms of ${span}, $written files new"
done
exit $failed
