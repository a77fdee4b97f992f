# The timing of compare.sh and project_job.sh, sourced by both. Needs $work (for the timing
# and the tools' messages) and $results (the file each run's line is added to).

# One timed job: tool, job, output folder, command... The output folder starts empty. Adds
# "job tool wall user system peak-KB png-bytes png-files" to $results.
measure() {
  local tool=$1 job=$2 out=$3
  shift 3
  rm -rf "$out"
  mkdir -p "$out"
  sync
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>>"$work/log.txt"
  local bytes count
  bytes=$(find "$out" -name '*.png' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  count=$(find "$out" -name '*.png' | wc -l)
  echo "$job $tool $(cat "$work/time") $bytes $count" >>"$results"
}
