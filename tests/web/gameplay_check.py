#!/usr/bin/env python3
"""Plays the game's web build in headless Chromium, served by overpaint-server at /play/,
with the page's real input events, and checks what the game made of them through the
page's state answers (window.overpaintProbe()) and screenshots.

  gameplay_check.py --server build/apps/overpaint-server --web build-web/play CHECK
                    [--cli build/apps/overpaint-cli] [--screenshots DIR]

CHECK is one of:
  touch-walk  a phone's page: a finger dragged on the left half walks the player the way
              it was dragged (forward, back, sideways) and stops when lifted; one dragged
              on the right half turns the view without walking.
  pen-paint   at the easel by the entrance, in painting mode, a light and a hard pen drag
              each paint a stroke where they were dragged, with the pen's pressure in the
              stroke log and a thinner mark for the light one.
  road        the browser paints the easel's blank canvas and uploads it; a desktop
              client (overpaint-cli) finds it among the unfinished paintings of the same
              server, completes it, and the server then holds the finished painting with
              both painters.

Exits 0 when the check passed, 1 when it failed, 77 (skipped) when Chromium is not
installed or the web build (tools/build-web.sh) is missing. Standard library only."""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import time
import urllib.request
import zlib

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import png_pixels  # noqa: E402
from web_session import SKIPPED, CheckFailed, DevToolsError, WebSession, find_chromium, wait_until  # noqa: E402

# A spot in the entrance hall, looking along +x, with room ahead, behind and to the left,
# clear of the hall's middle (a pedestal), its doorways and the entrance (beyond which a
# walker falls out and is put back at the door).
HALL_SPOT = (-1.0, -3.0, 90.0)


def log(text):
    print(text, flush=True)


def flat_distance(a, b):
    return math.hypot(a["x"] - b["x"], a["z"] - b["z"])


def yaw_gap(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


# ---- touch-walk ----

# Where the walking finger goes from where it landed, in the page's share of its size
# (x right, y down), and the way the player should then walk, relative to where it looks
# (forward, right).
WALKS = [
    ("forward", (0.0, -0.15), (1.0, 0.0)),
    ("back", (0.0, 0.15), (-1.0, 0.0)),
    ("left", (-0.12, 0.0), (0.0, -1.0)),
]
# Metres before the finger lifts: short, as the museum's walking characters may stand in
# the way of a longer walk, and the spot has only a few metres of room every way.
WALKED_ENOUGH = 0.4
HEADING_MATCH = 0.8   # the walk's share along the wanted way (cosine)


def stand_still_at(session, spot, tries=3):
    """Stands the player at `spot` until it stays there: a fall the last walk began (the
    spot's floor under a player still falling fast) puts it back at the entrance."""
    for _ in range(tries):
        session.stand_at(*spot)
        first = session.probe()["player"]
        session.wait_frames(10)
        now = session.probe()["player"]
        if flat_distance(now, first) < 0.05 and math.hypot(now["x"] - spot[0], now["z"] - spot[1]) < 1.5:
            return now
    raise CheckFailed(f"the player does not stay at {spot}: it is at {now}")


def check_touch_walk(session, cli, failures, shots):
    state = session.probe()
    if not state["mobile"]:
        failures.append("a page with touch did not turn the touch controls on")
        return
    w, h = session.width, session.height
    for name, (dx, dy), (ahead, aside) in WALKS:
        # Every walk from the same spot, so none runs into what an earlier one walked up to.
        before = stand_still_at(session, HALL_SPOT)
        yaw = math.radians(before["yaw"])
        forward, right = (math.sin(yaw), math.cos(yaw)), (math.cos(yaw), -math.sin(yaw))
        want = (ahead * forward[0] + aside * right[0], ahead * forward[1] + aside * right[1])
        start = (0.25 * w, 0.65 * h)
        session.finger("touchStart", [(0, start)])
        session.wait_frames(2)
        # The finger slides out and is held there: the stick keeps walking.
        session.finger("touchMove", [(0, (start[0] + dx * w, start[1] + dy * h))])
        # Judged frame by frame, so the finger lifts soon after the walk is long enough even
        # when a loaded machine draws few frames (each then walks farther).
        held = session.probe()
        deadline = time.monotonic() + session.timeout
        while flat_distance(held["player"], before) <= WALKED_ENOUGH and time.monotonic() < deadline:
            session.wait_frames(1)
            held = session.probe()
        if flat_distance(held["player"], before) <= WALKED_ENOUGH:
            failures.append(f"walking {name}: the player stayed at {held['player']}")
            session.finger("touchEnd", [])
            continue
        if not held["player"]["touch"]["moving"]:
            failures.append(f"walking {name}: the touch controls did not count the finger as walking")
        session.finger("touchEnd", [])
        # Stopped: two answers a few frames apart at the same place.
        last = [session.probe()["player"]]

        def stopped():
            session.wait_frames(5)
            now = session.probe()["player"]
            still = flat_distance(now, last[0]) < 0.02
            last[0] = now
            return now if still else None

        try:
            after = wait_until(f"stopping after walking {name}", stopped, session.timeout)
        except CheckFailed as e:
            failures.append(str(e))
            continue
        moved = (after["x"] - before["x"], after["z"] - before["z"])
        length = math.hypot(*moved)
        along = (moved[0] * want[0] + moved[1] * want[1]) / length
        log(f"walk {name}: {length:.2f} m, {along:.2f} of it the wanted way, view turned "
            f"{yaw_gap(after['yaw'], before['yaw']):.1f} degrees")
        if along < HEADING_MATCH:
            failures.append(f"walking {name} went the wrong way: moved {moved}, wanted along {want}")
        if yaw_gap(after["yaw"], before["yaw"]) > 5:
            failures.append(f"walking {name} turned the view")
        if after["touch"]["moving"]:
            failures.append(f"after walking {name} the lifted finger still walks")

    # Looking: a finger dragged right on the right half turns the view to the right.
    before = stand_still_at(session, HALL_SPOT)
    start = (0.7 * w, 0.5 * h)
    session.finger("touchStart", [(1, start)])
    session.wait_frames(2)
    for step in range(1, 11):
        session.finger("touchMove", [(1, (start[0] + 0.02 * w * step, start[1]))])
        session.wait_frames(1)
    looking = session.probe()["player"]["touch"]["looking"]
    session.finger("touchEnd", [])
    session.wait_frames(5)
    after = session.probe()["player"]
    turned = (after["yaw"] - before["yaw"] + 180.0) % 360.0 - 180.0
    log(f"look drag: the view turned {turned:.1f} degrees, the player moved {flat_distance(after, before):.2f} m")
    if not looking:
        failures.append("the touch controls did not count the right-half finger as looking")
    if turned < 5:
        failures.append(f"a drag to the right on the right half turned the view {turned:.1f} degrees, not right")
    if flat_distance(after, before) > 0.1:
        failures.append("looking around walked the player")
    shots.append(("touch-walk", session.screenshot()))


# ---- painting at the easel ----

def walk_up_to_easel(session):
    """Stands the player before the easel's canvas, looking at it, and enters painting mode."""
    state = wait_until("the easel", lambda: (lambda s: s if s.get("easel") else None)(session.probe()),
                       session.timeout)
    easel = state["easel"]
    centre, into = easel["centre"], easel["forward"]
    yaw = math.degrees(math.atan2(into[0], into[2]))
    session.stand_at(centre[0] - into[0] * 2.6, centre[2] - into[2] * 2.6, yaw)
    wait_until("the easel canvas as the player's target",
               lambda: (lambda s: s["player"]["targetsEasel"] and s["easel"]["interactable"])(session.probe()),
               session.timeout)
    session.key("KeyE", "e", 69)
    return wait_until("painting mode", lambda: (lambda s: s if s["drawing"]["mode"] else None)(session.probe()),
                      session.timeout)


def canvas_css_box(session, state):
    """The easel canvas's on-screen box in CSS pixels: left, top, right, bottom."""
    corners = [session.to_css(state, c) for c in state["easel"]["screenCorners"]]
    xs, ys = [c[0] for c in corners], [c[1] for c in corners]
    return min(xs), min(ys), max(xs), max(ys)


def drag_row(box, share_down, span=(0.2, 0.8), steps=16):
    left, top, right, bottom = box
    y = top + share_down * (bottom - top)
    return [(left + (span[0] + (span[1] - span[0]) * i / steps) * (right - left), y) for i in range(steps + 1)]


def changed_in_band(before, after, box, share_down, half_height):
    """Pixels that changed clearly in a band across the canvas box."""
    width, height, channels, old = before
    _, _, _, new = after
    left, top, right, bottom = box
    y_mid = top + share_down * (bottom - top)
    count = 0
    for y in range(max(0, int(y_mid - half_height)), min(height, int(y_mid + half_height) + 1)):
        for x in range(max(0, int(left + 0.1 * (right - left))), min(width, int(right - 0.1 * (right - left)))):
            at = (y * width + x) * channels
            if sum(abs(old[at + i] - new[at + i]) for i in range(3)) > 60:
                count += 1
    return count


# Pressures of the two drags, and where they run (share of the canvas's height from its
# top; the palette covers the canvas's lowest part in painting mode).
LIGHT, HARD = 0.25, 0.95
LIGHT_ROW, HARD_ROW, UNTOUCHED_ROW = 0.45, 0.75, 0.6
PRESSURE_SLACK = 20  # of 255


def paint_two_strokes(session, failures):
    """Enters painting mode at the easel and paints a light and a hard stroke; returns the screenshots and box."""
    session.evaluate("window.overpaintSetPenPressure(true)")
    state = walk_up_to_easel(session)
    # The camera has glided in front of the canvas once its place on the screen holds still.
    previous = [None]

    def settled():
        session.wait_frames(5)
        now = session.probe()
        box = canvas_css_box(session, now)
        same = previous[0] and all(abs(a - b) < 1 for a, b in zip(box, previous[0]))
        previous[0] = box
        return now if same else None

    state = wait_until("the camera before the canvas", settled, session.timeout)
    box = canvas_css_box(session, state)
    log(f"painting mode: the canvas is at {tuple(round(v) for v in box)} on the page")
    if box[2] - box[0] < 100 or box[3] - box[1] < 100:
        failures.append(f"the canvas is too small on the screen to paint on: {box}")
        return None
    before = png_pixels(session.screenshot())
    session.pen_drag(drag_row(box, LIGHT_ROW), LIGHT)
    session.pen_drag(drag_row(box, HARD_ROW), HARD)
    state = wait_until("both strokes baked",
                       lambda: (lambda s: s if len(s["drawing"]["strokes"]) >= 2 and not s["drawing"]["writing"]
                                else None)(session.probe()), session.timeout)
    session.wait_frames(5)
    after_png = session.screenshot()
    return state, box, before, after_png


def check_strokes(state, box, before, after_png, failures):
    strokes = state["drawing"]["strokes"]
    log("strokes: " + json.dumps(strokes))
    if len(strokes) != 2:
        failures.append(f"two drags made {len(strokes)} strokes")
        return
    light, hard = strokes
    for name, stroke, pressure in (("light", light, LIGHT), ("hard", hard, HARD)):
        if abs(stroke["meanPressure"] - pressure * 255) > PRESSURE_SLACK:
            failures.append(f"the {name} stroke's pressure is {stroke['meanPressure']:.0f}/255, "
                            f"the pen pressed {pressure * 255:.0f}")
        x0, y0, x1, y1 = stroke["box"]
        # Canvas units run 0..65535 across and up; the drags ran from 20% to 80% across.
        if x0 > 0.3 * 65535 or x1 < 0.7 * 65535:
            failures.append(f"the {name} stroke does not run where it was dragged across: {stroke['box']}")
    light_up = (light["box"][1] + light["box"][3]) / 2 / 65535
    hard_up = (hard["box"][1] + hard["box"][3]) / 2 / 65535
    if abs(light_up - (1 - LIGHT_ROW)) > 0.08 or abs(hard_up - (1 - HARD_ROW)) > 0.08:
        failures.append(f"the strokes are not at the heights dragged: {light_up:.2f} and {hard_up:.2f} up the canvas")
    after = png_pixels(after_png)
    band = 0.08 * (box[3] - box[1])
    light_px = changed_in_band(before, after, box, LIGHT_ROW, band)
    hard_px = changed_in_band(before, after, box, HARD_ROW, band)
    quiet_px = changed_in_band(before, after, box, UNTOUCHED_ROW, band / 2)
    log(f"pixels changed on the canvas: {light_px} along the light drag, {hard_px} along the hard one, "
        f"{quiet_px} where nothing was dragged")
    if light_px < 50:
        failures.append("the light drag left no mark on the screen")
    if hard_px < 1.4 * light_px:
        failures.append(f"the hard drag's mark ({hard_px} px) is not clearly wider than the light one's ({light_px})")
    if quiet_px > 0.1 * max(light_px, 1):
        failures.append(f"{quiet_px} pixels changed where nothing was dragged")


def check_pen_paint(session, cli, failures, shots):
    painted = paint_two_strokes(session, failures)
    if not painted:
        return
    state, box, before, after_png = painted
    shots.append(("pen-strokes", after_png))
    check_strokes(state, box, before, after_png, failures)


# ---- the road of a painting between the browser and a desktop client ----

def run_cli(cli, server_url, profile, *args, stdin=None, timeout=60):
    result = subprocess.run([cli, "--server", server_url, "--profile", profile, *args], capture_output=True,
                            text=True, timeout=timeout, input=stdin)
    return result.returncode, result.stdout, result.stderr


BROWSER_PAINTER, DESKTOP_PAINTER, PASSWORD = "webpainter", "deskpainter", "road-check-password-1"


def check_road(session, cli, failures, shots):
    if not cli:
        failures.append("the road needs --cli (overpaint-cli)")
        return
    profiles = os.path.join(session.work, "clients")
    browser_profile = os.path.join(profiles, "browser-painter")
    code, out, err = run_cli(cli, session.base_url, browser_profile, "signup", BROWSER_PAINTER,
                             BROWSER_PAINTER + "@example.com", PASSWORD)
    if code != 0:
        failures.append(f"the browser painter's account was not made: {out}{err}")
        return
    if not session.evaluate(f"window.overpaintLogIn({json.dumps(BROWSER_PAINTER + '@example.com')}, "
                            f"{json.dumps(PASSWORD)})"):
        failures.append("the browser game could not start a login")
        return
    wait_until("the browser logged in", lambda: session.probe()["loggedInAs"] == BROWSER_PAINTER, session.timeout)
    painted = paint_two_strokes(session, failures)
    if not painted:
        return
    state = session.probe()
    upload = state["drawing"]["buttons"]["upload"]
    if not upload:
        failures.append("the painting panel shows no upload button")
        return
    # The pen that painted taps the panel's buttons too.
    session.click(*session.to_css(state, upload), pen_pressure=HARD)
    confirm = wait_until("the upload's confirmation",
                         lambda: session.probe()["drawing"]["buttons"]["confirm"], session.timeout)
    session.click(*session.to_css(session.probe(), confirm), pen_pressure=HARD)
    wait_until("the confirmation closed", lambda: not session.probe()["drawing"]["buttons"]["confirm"],
               session.timeout)
    shots.append(("road-uploaded", session.screenshot()))
    log("the browser uploaded its painting")

    # The browser painter's own list names the new painting.
    code, out, err = run_cli(cli, session.base_url, browser_profile, "login", BROWSER_PAINTER + "@example.com", "-",
                             stdin=PASSWORD + "\n")
    if code != 0:
        failures.append(f"the browser painter could not log in from the command line: {out}{err}")
        return
    pieces = json.loads(out)["user"]["myPieces"]
    if len(pieces) != 1:
        failures.append(f"the browser painter has {len(pieces)} paintings, not the one uploaded")
        return
    piece_id = pieces[0]["id"]
    with urllib.request.urlopen(pieces[0]["path"], timeout=session.timeout) as reply:
        width, height, channels, pixels = png_pixels(reply.read())
    dark = sum(1 for at in range(0, len(pixels), channels) if max(pixels[at:at + 3]) < 64)
    log(f"the step-one painting {piece_id}: {width}x{height}, {dark} dark pixels")
    if dark < 200:
        failures.append("the uploaded picture does not hold the browser's strokes")

    # The desktop client, another player, finds it on the same server and completes it.
    desktop_profile = os.path.join(profiles, "desktop-painter")
    for args, stdin in ((("signup", DESKTOP_PAINTER, DESKTOP_PAINTER + "@example.com", PASSWORD), None),
                        (("login", DESKTOP_PAINTER + "@example.com", "-"), PASSWORD + "\n")):
        code, out, err = run_cli(cli, session.base_url, desktop_profile, *args, stdin=stdin)
        if code != 0:
            failures.append(f"the desktop painter's {args[0]} failed: {out}{err}")
            return
    code, out, err = run_cli(cli, session.base_url, desktop_profile, "piece", piece_id)
    seen = json.loads(out) if code == 0 else {}
    if seen.get("creator1Username") != BROWSER_PAINTER or seen.get("creator2Username"):
        failures.append(f"the desktop client does not see an unfinished painting by {BROWSER_PAINTER}: {out}{err}")
        return
    completion = os.path.join(profiles, "completion.png")
    with open(completion, "wb") as png:
        png.write(solid_png(512, 512, (40, 90, 200)))
    code, out, err = run_cli(cli, session.base_url, desktop_profile, "complete", piece_id, completion)
    if code != 0:
        failures.append(f"the desktop client could not complete it: {out}{err}")
        return

    # The server holds the finished painting (a painting of its own) with both painters,
    # over the browser's picture.
    finished_ids = [i for i in re.findall(r"\b\d+_\d+_\d+\b", out) if i != piece_id]
    if not finished_ids:
        failures.append(f"the completion named no finished painting: {out}{err}")
        return
    code, out, err = run_cli(cli, session.base_url, desktop_profile, "piece", finished_ids[0])
    finished = json.loads(out) if code == 0 else {}
    log(f"the finished painting: {json.dumps(finished)}")
    if (finished.get("creator1Username"), finished.get("creator2Username")) != (BROWSER_PAINTER, DESKTOP_PAINTER):
        failures.append(f"the finished painting does not name both painters: {out}{err}")
    if finished.get("originalPath") != pieces[0]["path"]:
        failures.append("the finished painting is not over the browser's picture")


def solid_png(width, height, rgb):
    """An 8-bit RGB PNG of one colour."""
    def chunk(kind, body):
        return len(body).to_bytes(4, "big") + kind + body + zlib.crc32(kind + body).to_bytes(4, "big")
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


CHECKS = {"touch-walk": check_touch_walk, "pen-paint": check_pen_paint, "road": check_road}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--server", required=True, help="the overpaint-server program")
    parser.add_argument("--web", required=True, help="the web build's page folder (build-web/play)")
    parser.add_argument("--cli", help="the overpaint-cli program (the road's desktop client)")
    parser.add_argument("--screenshots", help="folder to keep the telling screenshots in (web-CHECK-*.png)")
    parser.add_argument("--timeout", type=float, default=120.0, help="longest wait for each step, in seconds")
    args = parser.parse_args()

    if not find_chromium(None):
        log("SKIP: Chromium is not installed (looked for chromium on PATH)")
        return SKIPPED
    if not os.path.isfile(os.path.join(args.web, "overpaint.wasm")):
        log(f"SKIP: no web build in {args.web} (build it first: tools/build-web.sh)")
        return SKIPPED

    failures, shots = [], []
    began = time.monotonic()
    try:
        # The touch check holds the page as a phone is held, upright.
        touch = args.check == "touch-walk"
        with WebSession(args.server, args.web, timeout=args.timeout, touch=touch,
                        window=(540, 960) if touch else (960, 540), log=log) as session:
            session.open_game()
            CHECKS[args.check](session, args.cli, failures, shots)
    except (CheckFailed, DevToolsError, OSError, ValueError, subprocess.TimeoutExpired) as e:
        failures.append(f"{type(e).__name__}: {e}")
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
        for name, png in shots:
            path = os.path.join(args.screenshots, f"web-{name}.png")
            with open(path, "wb") as out:
                out.write(png)
            log(f"screenshot kept in {path}")
    log(f"took {time.monotonic() - began:.1f} s")
    for failure in failures:
        log("FAIL: " + failure)
    if not failures:
        log("PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
