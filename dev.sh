#!/usr/bin/env bash
# Vantelo's one entry point for people and CI on Debian 12.
#   ./dev.sh run    installs what is missing, builds, and starts the program
#   ./dev.sh build [TARGET...]  installs what is missing and builds everything, or the targets
#   ./dev.sh install PACKAGE...  installs those of the Debian packages that are missing
#   ./dev.sh test   installs what is missing, builds, and runs every test headless,
#                   once plainly and once under AddressSanitizer + UndefinedBehaviorSanitizer,
#                   then runs each fuzz target for a minute on its corpus
#   ./dev.sh install-app PREFIX  builds and installs the programs, desktop entry, icons,
#                   metadata, manual pages and read-me under PREFIX (for example ~/.local)
#   ./dev.sh package  builds the Debian package build/vantelo_VERSION_ARCH.deb with CPack
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libdeflate-dev
  fonts-noto-cjk fonts-dejavu-core xvfb xauth
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file lintian bash-completion
  zlib1g-dev libpng-dev
  librsvg2-dev librsvg2-bin
  aapt android-framework-res icnsutils
)

install_missing() {  # packages (the build's by default)
  local missing=()
  [ $# -gt 0 ] || set -- "${PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

configure_and_build() {  # build-dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    configure_and_build build
    exec ./build/app/vantelo
    ;;
  install)
    shift
    install_missing "$@"
    ;;
  build)
    install_missing
    shift
    if [ $# -eq 0 ]; then
      configure_and_build build
    else
      cmake -S . -B build -G Ninja >/dev/null
      cmake --build build --parallel "$(nproc)" --target "$@"
    fi
    ;;
  test)
    install_missing
    # One locale for every test, whatever the machine's: a list of two in the tests' own
    # ENVIRONMENT property would be split by the test discovery.
    export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
    configure_and_build build
    # The tests share no fixed file or port (each works in a folder of its own), so they run
    # side by side, one per core.
    ctest --test-dir build --output-on-failure --timeout 600 --parallel "$(nproc)"
    # The resource generators, which no test runs, are built in the plain tree only.
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTELO_SANITIZE=ON -DVANTELO_TOOLS=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"
    # Each fuzz target gets its whole minute on a core: they are built first, then run two at a
    # time where there are two cores.
    tests/fuzz/run.sh --build
    fuzz() {  # target: a minute of it; fails on a finding, its log shown
      local target=$1 log=build-fuzz/fuzz-$1.log
      echo "Fuzzing $target for a minute"
      # LeakSanitizer's own tracer can crash in its leak check at exit, after every input ran
      # clean ("LeakSanitizer has encountered a fatal error", the empty input as the crash):
      # no finding, so such a run is made again, once.
      if ! tests/fuzz/run.sh "$target" 60 >"$log" 2>&1 &&
        ! { grep -q '^Done ' "$log" && grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
          echo "Fuzzing $target again: the leak checker failed at exit" &&
          tests/fuzz/run.sh "$target" 60 >"$log" 2>&1; }; then
        tail -n 80 "$log"
        echo "fuzz target $target failed; its input is in build-fuzz/fuzz-artifacts/$target/" >&2
        return 1
      fi
      grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb))' "$log" | sed "s/^/$target: /"
    }
    targets=(picture size component svg deflater)
    at_once=$(($(nproc) > 1 ? 2 : 1))
    for ((i = 0; i < ${#targets[@]}; i += at_once)); do
      pids=()
      for target in "${targets[@]:i:at_once}"; do
        fuzz "$target" &
        pids+=($!)
      done
      failed=0
      for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
      [ "$failed" -eq 0 ] || exit 1
    done
    ;;
  install-app)
    if [ $# -ne 2 ]; then
      echo "usage: ./dev.sh install-app PREFIX" >&2
      exit 2
    fi
    install_missing
    configure_and_build build
    cmake --install build --prefix "$2"
    ;;
  package)
    install_missing
    configure_and_build build
    rm -f build/vantelo_*.deb
    (cd build && cpack -G DEB)
    ls build/vantelo_*.deb
    ;;
  *)
    echo "usage: ./dev.sh run | build [TARGET...] | install PACKAGE... | test | install-app PREFIX | package" >&2
    exit 2
    ;;
esac
