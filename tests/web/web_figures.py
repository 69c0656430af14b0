#!/usr/bin/env python3
"""Prints the web build's figures, measured here and now: what /play/ sends (raw and as
sent gzip-compressed), the time from asking for the page to the game's first frame, and
the frame time in the museum at one place in headless Chromium beside the desktop
program's (`overpaint --headless`) at the same place, in the same run.

  web_figures.py --server build/apps/overpaint-server --web build-web/play
                 --game build/apps/overpaint [--start X Z YAW] [--seconds 10]

The browser's frame time is the spacing of its animation frames (the game draws one
frame per animation frame, so it cannot beat the display's rate); the desktop's is the
wall time of extra headless frames (a run of many frames minus a run of few, unpaced),
drawn with the machine's GL. Both are noisy on a loaded machine: compare them in one run
and say how loaded it was. Not a test; standard library only."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_session import SKIPPED, WebSession, find_chromium, wait_until  # noqa: E402

FRAME_SPACING_SCRIPT = """
new Promise(function(done) {
  var stamps = [];
  var until = performance.now() + %d;
  function tick(t) { stamps.push(t); if (t < until) requestAnimationFrame(tick); else done(stamps); }
  requestAnimationFrame(tick);
})
"""


def sent_sizes(base_url, web_dir):
    """(file, bytes on disk, bytes sent when gzip is accepted) for what the page loads."""
    rows = []
    for name in sorted(os.listdir(web_dir)):
        if name.endswith((".gz", ".br")) or not os.path.isfile(os.path.join(web_dir, name)):
            continue
        request = urllib.request.Request(base_url + "play/" + name, headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request, timeout=60) as reply:
            body = reply.read()
            rows.append((name, os.path.getsize(os.path.join(web_dir, name)), len(body),
                         reply.headers.get("Content-Encoding", "identity")))
    return rows


def desktop_frame_ms(game, start, few=100, many=400):
    """Milliseconds a frame of `overpaint --headless` takes at `start`, from two runs' wall times."""
    def run(frames):
        env = dict(os.environ, XDG_DATA_HOME=tempfile.mkdtemp(prefix="overpaint-figures-"),
                   SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        began = time.monotonic()
        subprocess.run([game, "--headless", "--frames", str(frames), "--seed", "7", "--start", *map(str, start)],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        return time.monotonic() - began
    return (run(many) - run(few)) * 1000.0 / (many - few)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True, help="the overpaint-server program")
    parser.add_argument("--web", required=True, help="the web build's page folder (build-web/play)")
    parser.add_argument("--game", required=True, help="the desktop overpaint program")
    parser.add_argument("--start", nargs=3, type=float, default=[0.0, 0.0, 90.0], metavar=("X", "Z", "YAW"))
    parser.add_argument("--seconds", type=float, default=10.0, help="how long the browser's frames are watched")
    args = parser.parse_args()
    if not find_chromium(None) or not os.path.isfile(os.path.join(args.web, "overpaint.wasm")):
        print("SKIP: needs Chromium and the web build (tools/build-web.sh)")
        return SKIPPED

    print(f"machine: {os.getloadavg()[0]:.1f} load over the last minute on {os.cpu_count()} cores")
    with WebSession(args.server, args.web, window=(1280, 720), log=lambda _: None) as session:
        rows = sent_sizes(session.base_url, args.web)
        for name, raw, sent, encoding in rows:
            print(f"  {name:16} {raw / 1e6:7.2f} MB on disk, {sent / 1e6:7.2f} MB sent ({encoding})")
        print(f"download: {sum(r[1] for r in rows) / 1e6:.2f} MB, {sum(r[2] for r in rows) / 1e6:.2f} MB as sent")

        session.open_game()
        first_ms = session.evaluate("window.overpaintFirstFrameMs")
        print(f"first rendered frame: {first_ms / 1000:.2f} s after navigation started")
        session.stand_at(*args.start)
        wait_until("the scene settling", lambda: session.probe()["time"] > 5, session.timeout)
        stamps = session.evaluate(FRAME_SPACING_SCRIPT % int(args.seconds * 1000))
        gaps = [b - a for a, b in zip(stamps, stamps[1:])]
        print(f"browser at {args.start}: {statistics.mean(gaps):.1f} ms a frame on average, "
              f"median {statistics.median(gaps):.1f} ms, slowest {max(gaps):.1f} ms over {len(gaps)} frames")
    desktop = desktop_frame_ms(args.game, args.start)
    print(f"desktop overpaint --headless at {args.start}: {desktop:.1f} ms a frame (unpaced)")
    print(f"machine after: {os.getloadavg()[0]:.1f} load over the last minute")
    return 0


if __name__ == "__main__":
    sys.exit(main())
