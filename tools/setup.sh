#!/usr/bin/env bash
# Sets up a Debian 12 machine for Overpaint, builds it, and then plays or tests.
#
#   bash tools/setup.sh --play [game flags]   install what is missing, build, run the game
#   bash tools/setup.sh --test                install what is missing, build, run every test
#                                             (a normal build, an ASan + UBSan build, then
#                                             a short run of every fuzz target)
#
# Installing is idempotent and quick when every package is present. Set
# OVERPAINT_SKIP_SANITIZE=1 to skip the ASan + UBSan build, OVERPAINT_SKIP_FUZZ=1 to skip
# the fuzzing (FUZZ_SECONDS sets its time per target; see tools/fuzz.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

PACKAGES=(
  g++ cmake ninja-build pkg-config git python3
  libsdl2-dev libgl-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev
  libbullet-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev
  libopenal-dev libsndfile1-dev libvorbis-dev
  libcurl4-openssl-dev libpng-dev zlib1g-dev nlohmann-json3-dev libpcre2-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql libsodium-dev libboost-dev libcli11-dev
  libhiredis-dev redis-server nginx-light wrk curl procps time
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libxi-dev libx11-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-noto-cjk chromium python3-fonttools
  clang-16 libclang-rt-16-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    # Services stay down while installing (policy-rc.d refuses every start):
    # tests and benchmarks start Redis, nginx and PostgreSQL of their own, on
    # ports of their own. A policy file already there is left as it is.
    local policy=/usr/sbin/policy-rc.d made_policy=""
    if [[ ! -e $policy ]]; then
      printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
      $sudo chmod 755 "$policy"
      made_policy=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || {
      [[ -n $made_policy ]] && $sudo rm -f "$policy"
      return 1
    }
    [[ -n $made_policy ]] && $sudo rm -f "$policy"
    stop_services redis-server nginx
  fi
}

# Where systemd runs, the services are also kept from starting at boot.
stop_services() {
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  for service in "$@"; do
    if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]]; then
      $sudo systemctl disable --now "$service" >/dev/null 2>&1 || true
    elif command -v service >/dev/null; then
      $sudo service "$service" stop >/dev/null 2>&1 || true
    fi
  done
}

build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir"
}

mode="${1:---play}"
[[ $# -gt 0 ]] && shift

install_missing

werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

case "$mode" in
  --play)
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVERPAINT_WERROR=$werror
    exec build/apps/overpaint "$@"
    ;;
  --test)
    jobs=$(nproc)
    # A virtual X display, so the tests that read X11 devices run too.
    xrun=()
    command -v xvfb-run >/dev/null && xrun=(xvfb-run -a -s "-screen 0 1280x720x24")
    # Optimised without debug information: the sanitizer build below carries the
    # debugging detail, and leaving it out here keeps a small machine's run short.
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DOVERPAINT_WERROR=$werror
    (cd build && "${xrun[@]}" ctest -j"$jobs" --output-on-failure --timeout 600)
    if [[ "${OVERPAINT_SKIP_SANITIZE:-}" != "1" ]]; then
      # Line tables are all a sanitizer report needs (file and line of every frame); full
      # debug information costs an eighth more CPU to build.
      build build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1" \
        -DOVERPAINT_SANITIZE=ON -DOVERPAINT_BENCH=OFF -DOVERPAINT_WERROR=$werror
      (cd build-asan && ASAN_OPTIONS=detect_leaks=0 "${xrun[@]}" ctest -j"$jobs" --output-on-failure --timeout 900)
    fi
    if [[ "${OVERPAINT_SKIP_FUZZ:-}" != "1" ]]; then
      FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash tools/fuzz.sh
    fi
    ;;
  *)
    echo "usage: bash tools/setup.sh --play [game flags] | --test" >&2
    exit 2
    ;;
esac
