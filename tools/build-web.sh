#!/usr/bin/env bash
# Builds the game for the browser into build-web/: the libraries it links, compiled to
# WebAssembly from Debian's own source packages (build-web/deps, cached by package
# version), then the engine and the game with emscripten (build-web/cmake), and the page a
# browser opens (build-web/play: index.html, .js, .wasm, .data).
# It needs nothing beyond Debian 12 and its emscripten package (installed here when
# missing); it downloads source packages through a private apt list under build-web/apt,
# so the system's own package lists are left as they were. It is not part of CI.
#   tools/build-web.sh            build what is missing, then the game
#   tools/build-web.sh deps       only the libraries
#   tools/build-web.sh clean-deps forget the built libraries (sources stay cached)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OVERPAINT_WEB_OUT:-$ROOT/build-web}
JOBS=${JOBS:-6}
APT=$OUT/apt
SRC=$OUT/src
DEPS=$OUT/deps
STAMPS=$DEPS/stamps
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# emscripten keeps its system-library cache beside the package by default, which a
# normal user cannot write: keep it with the build.
export EM_CACHE=${EM_CACHE:-$OUT/emcache}

# The Debian source packages the game links, in build order.
PACKAGES=(zlib libpng1.6 freetype harfbuzz bullet sqlite3 libsodium nlohmann-json3 libsndfile)

log() { printf '\033[1m== %s\033[0m\n' "$*"; }

ensure_tools() {
  local missing=()
  for p in emscripten dpkg-dev tcl python3-fonttools; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    apt-get update -qq && apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  mkdir -p "$EM_CACHE"
  if [[ ! -e $EM_CACHE/sysroot ]]; then
    # The packaged cache holds the prebuilt system libraries; start from a copy of it.
    cp -a /usr/share/emscripten/cache/. "$EM_CACHE"/ 2>/dev/null || true
  fi
}

# apt with a list of its own: a deb-src entry for the release the machine runs.
APT_OPTS=()
apt_private() {
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src http://deb.debian.org/debian $suite main" >"$APT/sources.list"
  APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
            -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "Debug::NoLocking=1")
  if [[ ! -e $APT/updated ]] || [[ -n $(find "$APT/updated" -mtime +7) ]]; then
    log "reading the source package lists"
    apt-get "${APT_OPTS[@]}" update -qq
    touch "$APT/updated"
  fi
}

# The version apt would fetch, which keys the caches.
source_version() {
  apt-cache "${APT_OPTS[@]}" showsrc "$1" | awk '/^Version:/ {print $2; exit}'
}

# Unpacks the source of $1 under build-web/src/<pkg>-<version> once; prints the folder.
fetch_source() {
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  [[ -n $ver ]] || { echo "no source package $pkg" >&2; exit 1; }
  dir=$SRC/$pkg-${ver//[:~]/_}
  if [[ ! -e $dir/.unpacked ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${APT_OPTS[@]}" source -qq "$pkg=$ver" >&2)
    touch "$dir/.unpacked"
  fi
  # The unpacked tree is the only folder beside the downloaded files.
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# A library is rebuilt only when its source version or this recipe's key changes.
RECIPE=1
built() { [[ -e $STAMPS/$1-$2-r$RECIPE ]]; }
mark_built() { mkdir -p "$STAMPS"; rm -f "$STAMPS/$1"-*; touch "$STAMPS/$1-$2-r$RECIPE"; }

WASM_CFLAGS="-O2"
emcmake_lib() { # source-dir build-dir cmake-args...
  local src=$1 bld=$2; shift 2
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_FIND_ROOT_PATH="$DEPS" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$WASM_CFLAGS" -DCMAKE_CXX_FLAGS="$WASM_CFLAGS" "$@" >/dev/null
  cmake --build "$bld" -j "$JOBS" >/dev/null
  cmake --install "$bld" >/dev/null
}

# zlib's own CMake list names files the Debian source leaves out; its sources compile alone.
build_zlib() {
  local src=$1 bld=$2 f
  mkdir -p "$bld" "$DEPS/lib" "$DEPS/include"
  # The configure step only turns the template into zconf.h.
  [[ -e $src/zconf.h ]] || cp "$src/zconf.h.in" "$bld/zconf.h"
  [[ -e $src/zconf.h ]] && cp "$src/zconf.h" "$bld/zconf.h"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    emcc $WASM_CFLAGS -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$bld" -c "$src/$f.c" -o "$bld/$f.o"
  done
  rm -f "$DEPS/lib/libz.a" && emar rcs "$DEPS/lib/libz.a" "$bld"/*.o
  cp "$src/zlib.h" "$bld/zconf.h" "$DEPS/include/"
}

build_libpng1_6() {
  emcmake_lib "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$DEPS" -DZLIB_LIBRARY="$DEPS/lib/libz.a" -DZLIB_INCLUDE_DIR="$DEPS/include" \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
}

build_freetype() {
  emcmake_lib "$1" "$2" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$DEPS/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$DEPS/include"
}

# HarfBuzz compiles as one translation unit; only its FreeType glue is wanted.
build_harfbuzz() {
  local src=$1 bld=$2
  mkdir -p "$bld" "$DEPS/include/harfbuzz" "$DEPS/lib"
  em++ $WASM_CFLAGS -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT \
    -I"$DEPS/include/freetype2" -c "$src/src/harfbuzz.cc" -o "$bld/harfbuzz.o"
  emar rcs "$DEPS/lib/libharfbuzz.a" "$bld/harfbuzz.o"
  cp "$src"/src/hb.h "$src"/src/hb-*.h "$DEPS/include/harfbuzz/"
  # hb-version.h comes from a template in the source tree.
  local v; v=$(basename "$(dirname "$src")"); v=${v#harfbuzz-}; v=${v%%+*}
  IFS=. read -r maj min mic <<<"$v"
  sed -e "s/@HB_VERSION_MAJOR@/$maj/; s/@HB_VERSION_MINOR@/$min/; s/@HB_VERSION_MICRO@/$mic/; s/@HB_VERSION@/$v/" \
    "$src/src/hb-version.h.in" >"$DEPS/include/harfbuzz/hb-version.h"
}

build_bullet() {
  emcmake_lib "$1" "$2" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DBULLET2_MULTITHREADING=OFF \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
}

# The amalgamated sqlite3.c is generated on the host (it needs tclsh), then compiled alone.
build_sqlite3() {
  local src=$1 bld=$2
  mkdir -p "$bld"
  if [[ ! -e $bld/sqlite3.c ]]; then
    (cd "$bld" && "$src/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c >/dev/null)
  fi
  emcc $WASM_CFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$bld/sqlite3.c" -o "$bld/sqlite3.o"
  mkdir -p "$DEPS/lib" "$DEPS/include"
  emar rcs "$DEPS/lib/libsqlite3.a" "$bld/sqlite3.o"
  cp "$bld/sqlite3.h" "$DEPS/include/"
}

# The Debian source has no generated configure script (and autotools may be missing), so
# the sources are compiled directly, as the project's own non-autotools builds do.
build_libsodium() {
  local src=$1 bld=$2 f o inc=$1/src/libsodium/include
  mkdir -p "$bld/include/sodium" "$DEPS/lib" "$DEPS/include"
  sed -e 's/@VERSION@/1.0.18/; s/@SODIUM_LIBRARY_VERSION_MAJOR@/10/; s/@SODIUM_LIBRARY_VERSION_MINOR@/3/' \
      -e 's/@SODIUM_LIBRARY_MINIMAL_DEF@//' "$inc/sodium/version.h.in" >"$bld/include/sodium/version.h"
  rm -f "$bld"/*.o
  while IFS= read -r f; do
    o=$bld/$(echo "${f#"$src"/src/libsodium/}" | tr / _).o
    emcc $WASM_CFLAGS -DCONFIGURED=1 -DNATIVE_LITTLE_ENDIAN=1 -DHAVE_STDINT_H -DHAVE_INTTYPES_H \
      -DHAVE_SYS_PARAM_H -DHAVE_UNISTD_H -DHAVE_WEAK_SYMBOLS -DHAVE_ATOMIC_OPS -DHAVE_C_VARARRAYS \
      -Wno-unused-command-line-argument -I"$bld/include" -I"$bld/include/sodium" -I"$inc/sodium" -I"$inc" -c "$f" -o "$o" &
    (( $(jobs -r | wc -l) >= JOBS )) && wait -n
  done < <(find "$src/src/libsodium" -name '*.c')
  wait
  rm -f "$DEPS/lib/libsodium.a" && emar rcs "$DEPS/lib/libsodium.a" "$bld"/*.o
  cp -a "$inc/sodium.h" "$DEPS/include/" && cp -a "$inc/sodium" "$DEPS/include/"
  cp "$bld/include/sodium/version.h" "$DEPS/include/sodium/"
}

# Without the Xiph libraries: WAV and the other uncompressed formats only, so the game's
# few Ogg Vorbis clips stay silent in the browser for now (they log and are skipped).
build_libsndfile() {
  emcmake_lib "$1" "$2" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF \
    -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=OFF -DINSTALL_MANPAGES=OFF
}

# Header-only: only the single include tree is copied.
build_nlohmann_json3() {
  mkdir -p "$DEPS/include"
  cp -a "$1/include/nlohmann" "$DEPS/include/"
  mkdir -p "$DEPS/share/cmake/nlohmann_json"
}

build_deps() {
  local pkg ver src fn
  for pkg in "${PACKAGES[@]}"; do
    ver=$(source_version "$pkg")
    if built "$pkg" "${ver//[:~]/_}"; then continue; fi
    src=$(fetch_source "$pkg")
    fn=build_${pkg//[.-]/_}
    log "building $pkg $ver for wasm"
    "$fn" "$src" "$OUT/deps-build/$pkg"
    mark_built "$pkg" "${ver//[:~]/_}"
  done
}

main() {
  ensure_tools
  apt_private
  case "${1:-all}" in
    deps) build_deps ;;
    clean-deps) rm -rf "$DEPS" "$OUT/deps-build" ;;
    all) build_deps; build_game ;;
    *) echo "usage: $0 [all|deps|clean-deps]" >&2; exit 2 ;;
  esac
}

# What the game reads from its file system, packed into overpaint.data: the localisation
# table, the sound clips (synthesised by the host build's soundgen) and the fonts.
FONTS=(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# Japanese text needs the CJK font. By default its Japanese face is cut down to the
# characters the game shows (tools/web_font_subset.py: some 0.3 MB instead of 19 MB);
# OVERPAINT_WEB_CJK=full ships the whole collection, OVERPAINT_WEB_CJK=0 none.
CJK_FONT=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
CJK_SUBSET=NotoSansCJKjp-Subset.otf
# The texts whose characters the cut keeps: the localisation table and the few literals.
CJK_TEXTS=(assets/localization.csv game/settings/localizer.cpp game/scenes/render_demo.cpp)
# fontTools comes from Debian's package, for the system's own Python.
SYSTEM_PYTHON=/usr/bin/python3

# The cut font, made again only when the font, the texts or the tool change.
cjk_subset() {
  local dir=$OUT/fonts key
  key=$(cat "$CJK_FONT" "${CJK_TEXTS[@]/#/$ROOT/}" "$ROOT/tools/web_font_subset.py" | sha256sum | cut -c1-16)
  if [[ ! -e $dir/$key/$CJK_SUBSET ]]; then
    log "cutting the Japanese font down" >&2
    rm -rf "$dir" && mkdir -p "$dir/$key"
    "$SYSTEM_PYTHON" "$ROOT/tools/web_font_subset.py" "$CJK_FONT" "$dir/$key/$CJK_SUBSET" "${CJK_TEXTS[@]/#/$ROOT/}" >&2
  fi
  echo "$dir/$key/$CJK_SUBSET"
}
stage_files() {
  local stage=$OUT/stage host=$OUT/host
  log "staging the game's files"
  if [[ ! -e $host/build.ninja ]]; then
    cmake -S "$ROOT" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVERPAINT_TESTS=OFF \
      -DOVERPAINT_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  ninja -C "$host" -j "$JOBS" sounds >/dev/null
  rm -rf "$stage" && mkdir -p "$stage/assets/sounds" "$stage/fonts"
  # Copies keep their times, so an unchanged file does not relink the game.
  cp -p "$ROOT/assets/localization.csv" "$stage/assets/"
  cp -p "$host"/assets/sounds/*.wav "$host"/assets/sounds/*.ogg "$stage/assets/sounds/" 2>/dev/null || true
  cp -p "$host"/assets/sounds/ui_success.wav "$stage/assets/sounds/"
  cp -p "${FONTS[@]}" "$stage/fonts/"
  case ${OVERPAINT_WEB_CJK:-subset} in
    full|1) cp -p "$CJK_FONT" "$stage/fonts/" ;;
    0|none) ;;
    *) cp -p "$(cjk_subset)" "$stage/fonts/" ;;
  esac
  return 0
}

# The engine and the game with emscripten's toolchain file, then the page in build-web/play.
WEB_TARGETS=(overpaint-web)
build_game() {
  stage_files
  log "building the engine and the game for wasm"
  emcmake cmake -S "$ROOT" -B "$OUT/cmake" -G Ninja -DOVERPAINT_WEB=ON -DCMAKE_BUILD_TYPE=Release \
    -DOVERPAINT_WERROR=ON -DOVERPAINT_WEB_DEPS="$DEPS" -DOVERPAINT_WEB_STAGE="$OUT/stage" \
    -DOVERPAINT_WEB_PLAY="$OUT/play" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  ninja -C "$OUT/cmake" -j "$JOBS" ${NINJA_FLAGS:-} "${WEB_TARGETS[@]}"
  log "the page is in $OUT/play: serve it with overpaint-server --web $OUT/play"
}

main "$@"
