#!/usr/bin/env python3
"""Checks that every source file includes only what its layer may see.

The layers point one way: apps -> game -> engine, game -> protocol, server -> protocol.
Inside the engine each module sees only the modules it is built on, and the third-party
library a module wraps is that module's alone: SDL only in input and render, Bullet only
in physics, curl only in http, and so on. The build catches part of this (the wrapped
libraries' include folders are private to their module), but libraries installed in the
compiler's default folders (curl, GL, OpenAL) and first-party headers are reachable from
anywhere, so this check reads the #include lines themselves.

A file is judged by the longest matching row of LAYERS: the first-party include prefixes
it may use and the third-party libraries it may include. Third-party headers count also
when they arrive through a first-party header, so an engine header that pulls in SDL
cannot be included by the game. INTERNAL headers belong to one module and its tests.
DENIED rows forbid particular folders to a folder on top of its LAYERS row; a row can be
switched off while a known crossing is being removed.

    tools/check_layers.py [ROOT]          check the tree (default: this checkout)
    tools/check_layers.py --all-rules     also apply the rows that are switched off
    tools/check_layers.py --self-test     run the checker against small made-up trees

Standard library only; it reads no build output.
"""

import argparse
import os
import re
import sys
import tempfile
from dataclasses import dataclass, field

SCANNED = ("engine", "protocol", "server", "game", "apps", "tests", "bench")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# Third-party libraries, by the include names that belong to them (regular expressions,
# matched from the start of the name inside <> or a macro such as FT_FREETYPE_H).
LIBRARIES = {
    "sdl": r"SDL2?/|SDL(_\w+)?\.h$",
    "gl": r"(GL|GLES\d?|EGL|KHR|epoxy)/",
    "openal": r"AL/",
    "sndfile": r"sndfile\.hh?$",
    "bullet": r"bt\w+\.h$|Bullet(Collision|Dynamics|SoftBody)?/|LinearMath/|bullet/",
    "curl": r"curl/",
    "freetype": r"ft2build\.h$|freetype2?/|FT_\w+_H$",
    "harfbuzz": r"hb(-\w+)?\.h$|harfbuzz/",
    "fontconfig": r"fontconfig/",
    "x11": r"X11/",
    "pcre2": r"pcre2\.h$",
    "ffmpeg": r"lib(avcodec|avformat|avutil|swscale)/",
    "png": r"png(conf)?\.h$",
    "zlib": r"zlib\.h$",
    "sqlite": r"sqlite3\.h$",
    "libpq": r"libpq-fe\.h$|postgresql/",
    "hiredis": r"hiredis/",
    "sodium": r"sodium(\.h$|/)",
    "boost": r"boost/",
    "json": r"nlohmann/",
    "cli11": r"CLI/",
    "gtest": r"g(test|mock)/",
    "benchmark": r"benchmark/",
    "apple": r"TargetConditionals\.h$",
    "emscripten": r"emscripten(/|\.h$)",
}
ANY_LIBRARY = frozenset(LIBRARIES)
# What the game and the programs must never touch: the platform behind the engine.
PLATFORM = frozenset({"sdl", "gl", "openal", "sndfile", "bullet", "curl", "freetype", "harfbuzz",
                      "fontconfig", "x11", "pcre2", "ffmpeg", "emscripten"})

# Angle includes that are the C and POSIX system rather than a library (C++ standard
# headers have no suffix and are always fine).
SYSTEM_HEADERS = re.compile(
    r"(sys|netinet|arpa|linux)/|(unistd|fcntl|signal|stdlib|stdio|string|spawn|pwd|poll|pthread|cxxabi"
    r"|errno|time|dlfcn|netdb|limits|stdint|sched|termios|execinfo|locale|wchar|ctype|math|setjmp)\.h$")

ENGINE_BASE = ("engine/base/",)
ENGINE_CORE = ("engine/core/", "engine/math/") + ENGINE_BASE


@dataclass
class Layer:
    folder: str                      # source folder the row applies to (prefix)
    includes: tuple                  # first-party include prefixes it may use
    libraries: frozenset = frozenset()  # third-party libraries it may include


def _row(folder, includes, libraries=()):
    return Layer(folder, tuple(includes), frozenset(libraries))


# Each engine row lists the module itself and the modules its library links, no more.
LAYERS = [
    _row("engine/base/", ENGINE_BASE),
    _row("engine/math/", ("engine/math/",) + ENGINE_BASE),
    _row("engine/core/", ENGINE_CORE, {"sqlite"}),
    _row("engine/image/", ("engine/image/",) + ENGINE_BASE, {"png", "zlib"}),
    _row("engine/render/", ("engine/render/", "engine/image/") + ENGINE_CORE, {"sdl", "gl"}),
    _row("engine/text/", ("engine/text/", "engine/render/", "engine/image/") + ENGINE_CORE,
         {"freetype", "harfbuzz", "fontconfig"}),
    _row("engine/input/", ("engine/input/",) + ENGINE_CORE, {"sdl", "x11", "json", "apple"}),
    _row("engine/ui/", ("engine/ui/", "engine/text/", "engine/render/", "engine/image/", "engine/input/")
         + ENGINE_CORE),
    _row("engine/physics/", ("engine/physics/",) + ENGINE_CORE, {"bullet"}),
    _row("engine/audio/", ("engine/audio/",) + ENGINE_CORE, {"openal", "sndfile"}),
    _row("engine/http/", ("engine/http/",) + ENGINE_CORE, {"curl"}),
    _row("engine/dialogue/", ("engine/dialogue/",) + ENGINE_CORE, {"pcre2"}),
    _row("engine/video/", ("engine/video/",) + ENGINE_BASE, {"ffmpeg"}),
    # The browser's backends of the modules above (and the libc++ shims of that build).
    _row("engine/platform/web/", ("engine/platform/web/", "engine/render/", "engine/text/", "engine/input/",
                                  "engine/http/", "engine/image/") + ENGINE_CORE, {"emscripten", "gl", "openal"}),
    _row("protocol/", ("protocol/",) + ENGINE_BASE, {"json", "sodium"}),
    _row("server/", ("server/", "protocol/", "engine/image/") + ENGINE_BASE,
         {"boost", "sqlite", "libpq", "hiredis", "sodium", "json", "zlib"}),
    _row("game/", ("game/", "engine/", "protocol/"), {"json"}),
    _row("apps/", ("apps/", "game/", "engine/", "protocol/", "server/"), {"cli11", "json"}),
    # The load generator speaks the wire format through protocol/ and makes its
    # uploads with the PNG codec; it never sees the game or the server.
    _row("apps/overpaint-load/", ("apps/overpaint-load/", "protocol/", "engine/image/") + ENGINE_BASE,
         {"boost", "cli11", "json"}),
    # The browser's entry point starts the page's loop and reads the page's address.
    _row("apps/overpaint-web/", ("apps/overpaint-web/", "game/", "engine/", "protocol/"), {"emscripten", "json"}),
    _row("apps/overpaint-server/", ("apps/overpaint-server/", "server/", "protocol/", "engine/image/")
         + ENGINE_BASE, {"cli11", "json"}),
    # Tests look inside what they test, third-party libraries included; they keep to
    # their own layer.
    _row("tests/support/", ("tests/support/", "engine/", "protocol/", "server/"), ANY_LIBRARY),
    _row("tests/engine/", ("tests/engine/", "tests/support/", "engine/"), ANY_LIBRARY),
    _row("tests/protocol/", ("tests/protocol/", "tests/support/", "protocol/") + ENGINE_BASE, ANY_LIBRARY),
    _row("tests/server/", ("tests/server/", "tests/support/", "server/", "protocol/", "engine/image/")
         + ENGINE_BASE, ANY_LIBRARY),
    _row("tests/game/", ("tests/game/", "tests/engine/", "tests/support/", "game/", "engine/", "protocol/"), ANY_LIBRARY),
    _row("tests/load/", ("tests/load/", "tests/support/", "apps/overpaint-load/", "protocol/", "server/",
                         "engine/image/") + ENGINE_BASE, ANY_LIBRARY),
    _row("tests/e2e/", ("tests/", "apps/", "game/", "engine/", "protocol/", "server/"), ANY_LIBRARY),
    _row("tests/layering/", ("tests/layering/",), ()),
    _row("bench/", ("bench/", "tests/support/", "apps/", "game/", "engine/", "protocol/", "server/"),
         ANY_LIBRARY),
]

# Headers only their own module (and its tests) may include, whatever they contain.
INTERNAL = {
    # The game-shader test compiles the registered shaders for both GLSL versions on a bare device.
    "engine/render/gpu_device.h": ("engine/render/", "tests/engine/render/", "tests/game/scenes/game_shaders_test.cpp"),
    "engine/physics/physics_world.h": ("engine/physics/", "tests/engine/physics/"),
}


@dataclass
class Denied:
    folder: str
    includes: tuple
    enabled: bool
    why: str


DENIED = [
    # The game's libraries form a one-way graph: frame <- settings, net <- player <- gallery
    # <- painting <- rating <- accounts, gallery <- dialogue <- attractions (which also sees
    # painting), and every one of them <- scenes. Each row names the folders a layer must not reach up into.
    Denied("game/frame/", ("game/net/", "game/player/", "game/settings/", "game/rating/", "game/gallery/",
                           "game/painting/", "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="the frame is the game's base: the subsystems build on it, not the other way round"),
    Denied("game/settings/", ("game/net/", "game/player/", "game/rating/", "game/gallery/", "game/painting/",
                              "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="settings build on the frame only; the player and the scenes read them"),
    Denied("game/net/", ("game/player/", "game/settings/", "game/rating/", "game/gallery/", "game/painting/",
                         "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="the network layer serves the player and the scenes, which wire it up"),
    Denied("game/player/", ("game/rating/", "game/gallery/", "game/painting/", "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="scenes build players, never the reverse; the modes a player opens plug into it"),
    Denied("game/gallery/", ("game/rating/", "game/painting/", "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="canvases hold and send paintings; the painting and rating modes build on them"),
    Denied("game/painting/", ("game/rating/", "game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="the painting mode is built and wired by the scenes, never the reverse"),
    Denied("game/rating/", ("game/scenes/", "game/accounts/", "game/dialogue/", "game/attractions/"),
           enabled=True,
           why="rating mode plugs into the player; the scenes build and wire it"),
    Denied("game/accounts/", ("game/dialogue/", "game/attractions/", "game/scenes/"),
           enabled=True,
           why="the kiosk's screens sit on the feed and rating layers; the scenes place the kiosk"),
    Denied("game/dialogue/", ("game/rating/", "game/painting/", "game/accounts/", "game/attractions/",
                              "game/scenes/"),
           enabled=True,
           why="characters stand in the galleries and talk to the player; the scenes place them"),
    Denied("game/attractions/", ("game/accounts/", "game/scenes/"),
           enabled=True,
           why="attractions build on the player, the galleries and the characters; the scenes place them"),
]

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|([A-Za-z_]\w*))')


@dataclass
class Include:
    line: int
    name: str
    quoted: bool


@dataclass
class Source:
    path: str                                    # relative to the root, with '/'
    includes: list = field(default_factory=list)


def read_includes(text):
    found = []
    in_block_comment = False
    for number, line in enumerate(text.splitlines(), 1):
        if in_block_comment:
            if "*/" not in line:
                continue
            line = line.split("*/", 1)[1]
            in_block_comment = False
        if line.lstrip().startswith("/*") and "*/" not in line:
            in_block_comment = True
            continue
        m = INCLUDE_LINE.match(line)
        if m:
            quoted, angled, macro = m.groups()
            found.append(Include(number, quoted or angled or macro, quoted is not None))
    return found


def load_tree(root):
    sources = {}
    for top in SCANNED:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    sources[rel] = Source(rel, read_includes(f.read()))
    return sources


def library_of(name):
    for lib, pattern in LIBRARIES.items():
        if re.match(pattern, name):
            return lib
    return None


def layer_of(path):
    best = None
    for row in LAYERS:
        if path.startswith(row.folder) and (best is None or len(row.folder) > len(best.folder)):
            best = row
    return best


def resolve(sources, includer, inc):
    """The first-party file a quoted include names, or None for a third-party one."""
    if not inc.quoted:
        return None
    if inc.name in sources:
        return inc.name
    sibling = os.path.normpath(os.path.join(os.path.dirname(includer), inc.name)).replace(os.sep, "/")
    return sibling if sibling in sources else None


def libraries_reached(sources, path, memo, visiting=None):
    """Third-party libraries a file reaches through itself and its first-party headers:
    {library: (header chain, include name)}."""
    if path in memo:
        return memo[path]
    visiting = visiting if visiting is not None else set()
    if path in visiting:
        return {}
    visiting.add(path)
    reached = {}
    for inc in sources[path].includes:
        target = resolve(sources, path, inc)
        if target is None:
            lib = library_of(inc.name)
            if lib and lib not in reached:
                reached[lib] = ((), inc.name)
            continue
        for lib, (chain, name) in libraries_reached(sources, target, memo, visiting).items():
            reached.setdefault(lib, ((target,) + chain, name))
    visiting.discard(path)
    memo[path] = reached
    return reached


def check(root, all_rules=False):
    sources = load_tree(root)
    problems = []
    memo = {}
    for path, src in sources.items():
        row = layer_of(path)
        if row is None:
            problems.append(f"{path}: no row of LAYERS covers this folder; add one")
            continue
        for inc in src.includes:
            where = f"{path}:{inc.line}"
            target = resolve(sources, path, inc)
            if target is not None:
                if os.path.dirname(target) == os.path.dirname(path):
                    continue  # its own folder
                if not target.startswith(row.includes):
                    problems.append(f'{where}: {row.folder} must not include "{inc.name}"')
                    continue
                owners = INTERNAL.get(target)
                if owners and not path.startswith(owners):
                    problems.append(f'{where}: "{inc.name}" is internal to {owners[0]}')
                    continue
                for deny in DENIED:
                    if (deny.enabled or all_rules) and path.startswith(deny.folder) and target.startswith(
                            deny.includes):
                        problems.append(f'{where}: {deny.folder} must not include "{inc.name}" ({deny.why})')
                        break
                else:
                    for lib, (chain, name) in libraries_reached(sources, target, memo).items():
                        if lib not in row.libraries:
                            through = " -> ".join((target,) + chain)
                            problems.append(f'{where}: {row.folder} must not reach {lib} (<{name}>), '
                                            f'which comes through {through}')
                continue
            if inc.quoted:
                if inc.name.split("/", 1)[0] in SCANNED:
                    problems.append(f'{where}: "{inc.name}" does not exist')
                continue  # a generated or build-tree header
            lib = library_of(inc.name)
            if lib is None:
                if "." in inc.name and not SYSTEM_HEADERS.match(inc.name):
                    problems.append(f"{where}: <{inc.name}> belongs to no known library; "
                                    "add it to LIBRARIES or SYSTEM_HEADERS")
                continue
            if lib not in row.libraries:
                problems.append(f"{where}: {row.folder} must not include <{inc.name}> ({lib})")
    return problems


def print_rules():
    print("Layer rules (source folder: first-party prefixes | third-party libraries):")
    for row in sorted(LAYERS, key=lambda r: r.folder):
        libs = "any" if row.libraries == ANY_LIBRARY else (", ".join(sorted(row.libraries)) or "none")
        print(f"  {row.folder:24} {' '.join(row.includes)} | {libs}")
    for header, owners in INTERNAL.items():
        print(f"  internal: {header} (only {', '.join(owners)})")
    for deny in DENIED:
        state = "on" if deny.enabled else "SWITCHED OFF"
        print(f"  denied [{state}]: {deny.folder} -> {' '.join(deny.includes)}")


# ---- self-test: each case is a made-up tree and the problem it must (or must not) raise.

SELF_TEST_BASE = {
    "engine/core/object.h": "#pragma once\n#include <vector>\n",
    "engine/input/input.h": '#pragma once\n#include "engine/core/object.h"\n',
    "engine/input/sdl_types.h": "#pragma once\n#include <SDL.h>\n",
    "engine/physics/physics_world.h": "#pragma once\n#include <btBulletDynamicsCommon.h>\n",
    "engine/render/camera.h": "#pragma once\n",
    "engine/image/png_codec.h": "#pragma once\n",
    "game/frame/singleton.h": "#pragma once\n",
    "game/net/login.h": "#pragma once\n",
}

SELF_TEST_CASES = [
    # (file, its text, a problem expected (substring) or None, apply the switched-off rows)
    ("engine/core/world.cpp", '#include "game/frame/singleton.h"\n', 'must not include "game/frame/singleton.h"',
     False),
    ("engine/core/world.cpp", '#include "engine/input/input.h"\n', 'must not include "engine/input/input.h"', False),
    ("engine/input/input.cpp", '#include "engine/core/object.h"\n#include <SDL.h>\n', None, False),
    ("engine/physics/body.cpp", "#include <curl/curl.h>\n", "must not include <curl/curl.h> (curl)", False),
    ("engine/ui/clip.cpp", "#include <SDL.h>\n", "must not include <SDL.h> (sdl)", False),
    ("engine/text/face.cpp", "#include <ft2build.h>\n#include FT_FREETYPE_H\n", None, False),
    ("engine/core/log.cpp", "#include FT_FREETYPE_H\n", "(freetype)", False),
    ("engine/core/log.cpp", "#include <somelib/thing.h>\n", "belongs to no known library", False),
    ("engine/core/log.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n#include <vector>\n", None, False),
    ("engine/core/log.cpp", "/*\n#include <SDL.h>\n*/\n", None, False),
    ("game/net/client.cpp", "#include <SDL.h>\n", "must not include <SDL.h> (sdl)", False),
    ("game/net/client.cpp", "#include <GL/gl.h>\n", "(gl)", False),
    ("game/net/client.cpp", '#include "engine/input/sdl_types.h"\n', "must not reach sdl", False),
    ("game/net/client.cpp", '#include "engine/physics/physics_world.h"\n', "internal to engine/physics/", False),
    ("game/net/client.cpp", '#include "engine/input/input.h"\n#include <nlohmann/json.hpp>\n', None, False),
    ("game/net/client.cpp", '#include "server/routes.h"\n', '"server/routes.h" does not exist', False),
    ("server/store.cpp", '#include "engine/image/png_codec.h"\n#include <sqlite3.h>\n', None, False),
    ("server/store.cpp", '#include "engine/render/camera.h"\n', 'must not include "engine/render/camera.h"', False),
    ("protocol/records.cpp", '#include "engine/core/object.h"\n', 'must not include "engine/core/object.h"', False),
    ("game/frame/scenes.cpp", '#include "game/net/login.h"\n', 'game/frame/ must not include "game/net/login.h"', False),
    ("game/net/login.cpp", '#include "game/frame/singleton.h"\n', None, False),
    ("tests/engine/input/sdl_test.cpp", "#include <SDL.h>\n#include <gtest/gtest.h>\n", None, False),
    ("tests/engine/physics/world_test.cpp", '#include "engine/physics/physics_world.h"\n', None, False),
    ("tests/engine/core/world_test.cpp", '#include "game/frame/singleton.h"\n', 'must not include "game/', False),
    ("scratch/notes.cpp", "", None, False),  # outside the scanned folders
    ("engine/newmodule/thing.cpp", "", "no row of LAYERS", False),
]


def self_test():
    failures = 0
    for number, (path, text, expected, all_rules) in enumerate(SELF_TEST_CASES, 1):
        with tempfile.TemporaryDirectory() as root:
            for rel, body in {**SELF_TEST_BASE, path: text}.items():
                full = os.path.join(root, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(body)
            problems = check(root, all_rules)
        if expected is None:
            ok = not problems
        else:
            ok = any(expected in p and p.startswith(path) for p in problems)
        if not ok:
            failures += 1
            want = "no problem" if expected is None else f"a problem with {expected!r}"
            print(f"case {number} ({path}): expected {want}, got: {problems or 'nothing'}")
    print(f"self-test: {len(SELF_TEST_CASES) - failures} of {len(SELF_TEST_CASES)} cases behave")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--all-rules", action="store_true", help="also apply the rows that are switched off")
    parser.add_argument("--self-test", action="store_true", help="check the checker on made-up trees")
    parser.add_argument("--rules", action="store_true", help="print the rule table")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.rules:
        print_rules()
        return 0
    problems = check(args.root, args.all_rules)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} include(s) cross a layer (rules: tools/check_layers.py --rules)")
        return 1
    print("layer check: every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
