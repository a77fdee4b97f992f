#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on its seed corpus, building it first when needed.
#   tests/fuzz/run.sh TARGET SECONDS [libFuzzer options or input files...]
#   tests/fuzz/run.sh --build    builds every target, as runs side by side would in turn
# TARGET is picture, size, component, svg or deflater. New inputs that reach new code collect in
# build-fuzz/fuzz-corpus/TARGET; a crash, leak, hang or memory blow-up leaves its input in
# build-fuzz/fuzz-artifacts/TARGET/ and makes the script fail. To replay one input:
#   tests/fuzz/run.sh TARGET 0 build-fuzz/fuzz-artifacts/TARGET/crash-...
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${VANTELO_FUZZ_BUILD:-build-fuzz}
targets=(picture size component svg deflater)

# Configures the fuzz tree when it has none, and builds the given targets; runs started side by
# side take turns at it.
build_targets() {
  mkdir -p "$build"
  exec 9>"$build/.build-lock"
  flock 9
  if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELO_FUZZ=ON -DVANTELO_TESTS=OFF \
      "${launcher[@]}" >/dev/null
  fi
  cmake --build "$build" --target "${@/#/fuzz_}"
  exec 9>&-
}

if [ "${1:-}" = --build ]; then
  build_targets "${targets[@]}"
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: tests/fuzz/run.sh picture|size|component|svg|deflater SECONDS [libFuzzer args...]" >&2
  echo "       tests/fuzz/run.sh --build    builds every target" >&2
  exit 2
fi
target=$1
duration=$2
shift 2
seeds=tests/fuzz/corpus/$target
[ -d "$seeds" ] || { echo "no seed corpus $seeds" >&2; exit 2; }
build_targets "$target"

work=$build/fuzz-corpus/$target
artifacts=$build/fuzz-artifacts/$target
mkdir -p "$work" "$artifacts"
dict=()
[ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")

# An SVG document goes through two XML parsers (the loader's check and the renderer's) and is
# drawn twice, all under the sanitizers; its target is given longer before a run counts as hung.
timeout=10
[ "$target" = svg ] && timeout=30

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ $# -gt 0 ] && [ -f "$1" ]; then
  # Replaying given inputs: no corpus, no time limit.
  exec "$build/tests/fuzz/fuzz_$target" -rss_limit_mb=2048 -timeout="$timeout" "$@"
fi
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$duration" -rss_limit_mb=2048 \
  -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$@" \
  "$work" "$seeds"
