#!/usr/bin/env python3
"""Opens a folder served by overpaint-server at /play/ in headless Chromium and
checks what the browser made of it.

  browser_check.py --server build/apps/overpaint-server --web DIR [--selfcheck]
                   [--isolation] [--screenshot OUT.png] [--skip-missing-web]

It starts the server on a free loopback port with `--web DIR` (and
`--web-cross-origin-isolation` with --isolation), starts Chromium with WebGL2
through SwiftShader and its DevTools port, loads http://127.0.0.1:PORT/play/,
takes a screenshot and fails when it is flat (one colour, or nearly). With
--selfcheck the page is tests/web/selfcheck/ (or one like it) and its report is
checked too: WebGL2 came up, a module compiled from the network, the page is
cross-origin isolated exactly when asked, and injected touch and pen input (with
its pressure) reached it.

Exits 0 when every check passed, 1 when one failed, 77 (skipped) when Chromium
is not installed, or with --skip-missing-web when DIR does not exist. Standard
library only; starts and stops its own processes by their ids."""

import argparse
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools_client import DevToolsError, Page  # noqa: E402

SKIPPED = 77
PEN_PRESSURE = 0.7


def log(text):
    print(text, flush=True)


def find_chromium(named):
    for candidate in ([named] if named else ["chromium", "chromium-browser", "google-chrome"]):
        found = shutil.which(candidate)
        if found:
            return found
    return None


class LineWatcher:
    """Reads a child's stream on a thread, keeps every line, and waits for one matching a pattern."""

    def __init__(self, stream):
        self.lines = []
        self.cond = threading.Condition()
        self.thread = threading.Thread(target=self._pump, args=(stream,), daemon=True)
        self.thread.start()

    def _pump(self, stream):
        for raw in iter(stream.readline, b""):
            with self.cond:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.lines.append(None)  # the stream ended
            self.cond.notify_all()

    def wait_for(self, pattern, timeout):
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        seen = 0
        with self.cond:
            while True:
                while seen < len(self.lines):
                    line = self.lines[seen]
                    seen += 1
                    if line is None:
                        return None
                    match = regex.search(line)
                    if match:
                        return match
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def text(self):
        with self.cond:
            return "\n".join(line for line in self.lines if line is not None)


def start(argv, env=None):
    # A session of its own, so the child and whatever it starts end together.
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=env, start_new_session=True)
    return process, LineWatcher(process.stderr)


def stop(process):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class StartFailed(Exception):
    """A program a check needs did not come up; the message holds what it said."""


def start_museum_server(program, work, web, extra=(), timeout=90.0):
    """overpaint-server on a free loopback port serving `web` at /play/, its data under `work`.
    Returns the process and its port; a server that does not come up is stopped first."""
    process, output = start([program, "--listen", "127.0.0.1:0", "--data", os.path.join(work, "data"),
                             "--user-id-key-file", os.path.join(work, "user-id-key"), "--web", web, *extra])
    match = output.wait_for(r"listening on 127\.0\.0\.1:(\d+)", timeout)
    if not match:
        stop(process)
        raise StartFailed("the server did not start:\n" + output.text())
    return process, int(match.group(1))


def open_chromium(chromium, work, window, timeout=90.0, extra_flags=()):
    """Headless Chromium with WebGL2 through SwiftShader, its profile under `work`, and the
    DevTools page of its first tab. `window` is "WIDTH,HEIGHT". Returns the process and the page;
    a browser whose DevTools port does not open is stopped first."""
    command = [chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--remote-debugging-port=0", "--user-data-dir=" + os.path.join(work, "profile"),
               "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--mute-audio", "--hide-scrollbars",
               *extra_flags, "--window-size=" + window, "about:blank"]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    process, output = start(command)
    match = output.wait_for(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", timeout)
    if not match:
        stop(process)
        raise StartFailed("Chromium did not open its DevTools port:\n" + output.text()[-3000:])
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{match.group(1)}/json/list", timeout=timeout) as reply:
            target = next(t for t in json.load(reply) if t.get("type") == "page")
        return process, Page(target["webSocketDebuggerUrl"], timeout)
    except BaseException:
        stop(process)
        raise


def png_pixels(data):
    """Width, height, channels and the unfiltered bytes of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat = 8, []
    width = height = channels = 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(out)


def flatness(png):
    """Colours (32 levels a channel) in the picture and the share of its commonest one."""
    width, height, channels, pixels = png_pixels(png)
    counts = {}
    for at in range(0, len(pixels), channels):
        key = (pixels[at] >> 3, pixels[at + 1] >> 3, pixels[at + 2] >> 3)
        counts[key] = counts.get(key, 0) + 1
    return len(counts), max(counts.values()) / (width * height), (width, height)


def check_selfcheck(page, report, isolation, failures):
    log(f"page report: {json.dumps(report)}")
    if not report.get("webgl2"):
        failures.append("WebGL2 did not come up")
    elif not report.get("centrePixel") or not any(report["centrePixel"][:3]):
        failures.append("WebGL2 drew nothing that reads back")
    if not report.get("wasm"):
        failures.append("the module did not compile from the network: " + report.get("wasmError", ""))
    if report.get("isolated") != isolation:
        failures.append(f"crossOriginIsolated is {report.get('isolated')}, wanted {isolation}")
    if isolation and not report.get("sharedMemory"):
        failures.append("no SharedArrayBuffer in an isolated page")

    # A tap, then a pen stroke across the page with a fixed pressure.
    page.touch_tap(200, 150)
    page.pen_stroke([(100 + 40 * step, 100 + 20 * step) for step in range(6)], PEN_PRESSURE)
    received = page.evaluate("window.selfCheck.input")
    log(f"input received: {json.dumps(received)}")
    if received["touches"] < 1:
        failures.append("the injected touch did not arrive")
    if received["pen"] < 1 or abs(received["maxPressure"] - PEN_PRESSURE) > 0.05:
        failures.append(f"the pen stroke did not arrive with its pressure: {received}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True, help="the overpaint-server program")
    parser.add_argument("--web", default=os.path.join(here, "selfcheck"), help="folder served at /play/")
    parser.add_argument("--selfcheck", action="store_true", help="check the self-check page's own report too")
    parser.add_argument("--isolation", action="store_true", help="serve with the cross-origin isolation headers")
    parser.add_argument("--screenshot", help="where to keep the screenshot (default: a temporary file)")
    parser.add_argument("--chromium", help="the browser program (default: chromium on PATH)")
    parser.add_argument("--window", default="800,600", help="page size WIDTH,HEIGHT in CSS pixels")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between the page's load (or report) and the screenshot")
    parser.add_argument("--settle-game-seconds", type=float, default=0.0,
                        help="before the settling, wait until the game (when the page runs it) has run this long "
                             "in its own time: what it shows then does not depend on how loaded the machine is")
    parser.add_argument("--timeout", type=float, default=60.0, help="longest wait for each step, in seconds")
    parser.add_argument("--skip-missing-web", action="store_true", help="skip instead of failing without --web")
    args = parser.parse_args()

    chromium = find_chromium(args.chromium)
    if not chromium:
        log(f"SKIP: Chromium is not installed (looked for {args.chromium or 'chromium'} on PATH)")
        return SKIPPED
    if not os.path.isdir(args.web):
        if args.skip_missing_web:
            log(f"SKIP: {args.web} does not exist (build it first: tools/build-web.sh)")
            return SKIPPED
        log(f"FAIL: {args.web} is not a folder")
        return 1

    began = time.monotonic()
    work = tempfile.mkdtemp(prefix="overpaint-browser-")
    server = browser = page = None
    failures = []
    try:
        extra = ["--web-cross-origin-isolation"] if args.isolation else []
        server, port = start_museum_server(args.server, work, args.web, extra, args.timeout)
        url = f"http://127.0.0.1:{port}/play/"
        server_up = time.monotonic()
        browser, page = open_chromium(chromium, work, args.window, args.timeout)
        browser_up = time.monotonic()

        width, height = (int(v) for v in args.window.split(","))
        # The page's own size, whatever the window's frame takes.
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        page.call("Page.enable")
        page.call("Page.navigate", url=url)
        page.wait_event("Page.loadEventFired", args.timeout)
        loaded = time.monotonic()
        title = page.evaluate("document.title")
        log(f"loaded {url} ({title!r})")

        if args.selfcheck:
            deadline = time.monotonic() + args.timeout
            report = None
            while report is None and time.monotonic() < deadline:
                report = page.evaluate("window.selfCheck ? JSON.parse(JSON.stringify(window.selfCheck)) : null")
                if report is None:
                    time.sleep(0.1)
            if report is None:
                failures.append("the page made no report")
            else:
                check_selfcheck(page, report, args.isolation, failures)
        if args.settle_game_seconds > 0:
            deadline = time.monotonic() + args.timeout * 4
            game_time = 0.0
            while time.monotonic() < deadline:
                game_time = page.evaluate("window.overpaintProbe ? window.overpaintProbe().time : 0") or 0.0
                if game_time >= args.settle_game_seconds:
                    break
                time.sleep(0.2)
            log(f"the game has run {game_time:.1f} s of its own time")
        time.sleep(args.settle)

        shot = page.call("Page.captureScreenshot", format="png")
        png = base64.b64decode(shot["data"])
        path = args.screenshot or os.path.join(work, "screenshot.png")
        with open(path, "wb") as out:
            out.write(png)
        colours, commonest, size = flatness(png)
        log(f"screenshot {size[0]}x{size[1]}: {colours} colours, the commonest covers {commonest:.1%}"
            + (f" (kept in {path})" if args.screenshot else ""))
        if colours < 8 or commonest > 0.9:
            failures.append("the screenshot is flat")
        done = time.monotonic()
        log(f"times: server {server_up - began:.2f} s, browser {browser_up - server_up:.2f} s, "
            f"page load {loaded - browser_up:.2f} s, checks {done - loaded:.2f} s, total {done - began:.2f} s")
    except StartFailed as e:
        log(f"FAIL: {e}")
        return 1
    except (DevToolsError, OSError, ValueError, StopIteration) as e:
        failures.append(f"{type(e).__name__}: {e}")
    finally:
        if page:
            page.close()
        stop(browser)
        stop(server)
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        log("FAIL: " + failure)
    if not failures:
        log("PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
