#!/usr/bin/env python3
"""Plays the web build as a phone would, in headless Chromium, and checks what a phone
needs of it.

  phone_check.py --server build/apps/overpaint-server --web build-web/play
                 [--shots DIR] [--skip-missing-web]

The page opens at 390 x 844 CSS pixels, three device pixels to one, with touch
emulated (no mouse), standing in front of the login kiosk. Checked:
- the touch controls are on by themselves, and the museum renders in portrait;
- a tap uses the kiosk; a tap on its e-mail field focuses the page's hidden text
  input (what opens a phone's keyboard: no capitals, no correction, "next" on its
  return key); typed text, a keyboard's backspace without a key code, a deletion only
  the input element hears and an IME's composition and commit reach the game's
  field; return moves to the password field, whose input is a password input with
  "go"; closing the kiosk lets the input go;
- a lost WebGL context (WEBGL_lose_context) says so, comes back without a reload and
  the museum draws again; one that does not come back ends in the page's reload offer.
With --shots the screenshots are kept there as web-phone-*.png.

Exits 0 when every check passed, 1 when one failed, 77 (skipped) without Chromium or,
with --skip-missing-web, without the build. Standard library only; starts and stops
its own processes by their ids.
"""

import argparse
import base64
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_check import (SKIPPED, StartFailed, find_chromium, flatness, log, open_chromium,  # noqa: E402
                           png_pixels, start_museum_server, stop)
from devtools_client import DevToolsError  # noqa: E402

WIDTH, HEIGHT, SCALE = 390, 844, 3
# In front of the login kiosk on the entrance hall's west wall, facing it; in front of the
# player's easel.
KIOSK_VIEW = "-7.2,-6.25,-90"
EASEL_VIEW = "2.6,6,90"
# Where things are on the page, in CSS pixels (the kiosk and, once the camera stands at
# its screen, the fields of its log-in page).
USE_AT = (323, 789)  # the touch controls' "use" button
EMAIL_AT = (195, 367)


class Failures(list):
    def check(self, ok, what):
        log(("ok: " if ok else "FAIL: ") + what)
        if not ok:
            self.append(what)
        return ok


def wait_until(page, expression, timeout, step=0.1):
    """The expression's value once it is truthy, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = page.evaluate(expression)
        if value:
            return value
        time.sleep(step)
    return None


def console_lines(page):
    lines = []
    for event in page.events:
        if event.get("method") == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", "")) for a in event["params"].get("args", [])))
    return lines


def screenshot(page, shots, name, failures, flat_ok=False):
    png = base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"])
    if shots:
        os.makedirs(shots, exist_ok=True)
        with open(os.path.join(shots, name), "wb") as out:
            out.write(png)
    colours, commonest, size = flatness(png)
    log(f"{name}: {size[0]}x{size[1]}, {colours} colours, the commonest covers {commonest:.1%}")
    if not flat_ok:
        failures.check(colours >= 8 and commonest < 0.9, f"{name} is not flat")
    return png


def wait_frames(page, count, timeout):
    """Waits for `count` more frames of the page (the game runs one a frame)."""
    target = page.evaluate("window.framesSeen") + count
    wait_until(page, f"window.framesSeen >= {target}", timeout, step=0.2)


def tap(page, at, timeout=60):
    """A finger down for a couple of frames, then up, as a real tap lasts."""
    x, y = at
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    wait_frames(page, 2, timeout)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    wait_frames(page, 2, timeout)


def text_input(page):
    """The page's hidden text input as the browser sees it."""
    return page.evaluate("""(() => {
        const i = document.getElementById("text-input");
        if (!i) return null;
        return {focused: document.activeElement === i, type: i.type, enter: i.getAttribute("enterkeyhint"),
                capitals: i.getAttribute("autocapitalize"), correct: i.getAttribute("autocorrect")};
    })()""")


def edited(page):
    return page.evaluate("Module.overpaintEditedText ? Module.overpaintEditedText() : null")


def key(page, name, code="", virtual=0):
    """A key as a phone's keyboard sends it: its meaning, often without a physical code."""
    for kind in ("rawKeyDown", "keyUp"):
        page.call("Input.dispatchKeyEvent", type=kind, key=name, code=code, windowsVirtualKeyCode=virtual)


def check_keyboard(page, failures, shots, timeout):
    tap(page, USE_AT)
    wait_frames(page, 60, timeout)  # the camera's glide to the screen
    screenshot(page, shots, "web-phone-kiosk.png", failures)
    log("\n".join(console_lines(page)[-15:]))
    tap(page, EMAIL_AT)
    wait_frames(page, 3, timeout)
    state = wait_until(page, "(() => { const i = document.getElementById('text-input');"
                             " return i && document.activeElement === i; })()", 10)
    failures.check(bool(state), "a tap on the e-mail field focuses the hidden text input")
    state = text_input(page) or {}
    failures.check(state.get("type") == "text" and state.get("enter") == "next", f"the e-mail keyboard: {state}")
    failures.check(state.get("capitals") == "off" and state.get("correct") == "off",
                   "no capitals and no correction on the keyboard")

    page.call("Input.insertText", text="ann@example.orgx")
    wait_frames(page, 3, timeout)
    key(page, "Backspace", virtual=8)
    wait_frames(page, 3, timeout)
    failures.check(edited(page) == "ann@example.org", f"typed text and a code-less backspace: {edited(page)!r}")
    page.evaluate("document.execCommand('insertText', false, 'zz') && document.execCommand('delete')")
    wait_frames(page, 3, timeout)
    failures.check(edited(page) == "ann@example.orgz", f"the input element's own insertion and deletion: {edited(page)!r}")

    page.call("Input.imeSetComposition", text="にほん", selectionStart=3, selectionEnd=3)
    wait_frames(page, 3, timeout)
    failures.check(edited(page) == "ann@example.orgzにほん", f"the composition shows at the caret: {edited(page)!r}")
    page.call("Input.insertText", text="日本")
    wait_frames(page, 3, timeout)
    # An e-mail field keeps to an address's characters: the committed kanji are cleaned out.
    failures.check(edited(page) == "ann@example.orgz", f"the commit ends the composition: {edited(page)!r}")
    page.call("Input.imeSetComposition", text="co", selectionStart=2, selectionEnd=2)
    page.call("Input.insertText", text="co")
    wait_frames(page, 3, timeout)
    failures.check(edited(page) == "ann@example.orgzco", f"committed text reaches the field: {edited(page)!r}")
    screenshot(page, shots, "web-phone-kiosk-keyboard.png", failures)

    key(page, "Enter", code="Enter", virtual=13)
    wait_frames(page, 3, timeout)
    state = text_input(page) or {}
    failures.check(state.get("focused") and state.get("type") == "password" and state.get("enter") == "go",
                   f"return moves to the password field, masked, with 'go': {state}")
    page.call("Input.insertText", text="pw")
    wait_frames(page, 3, timeout)
    failures.check(edited(page) == "\u2022\u2022", f"the password shows as dots: {edited(page)!r}")

    key(page, "Escape", code="Escape", virtual=27)
    wait_frames(page, 3, timeout)
    state = text_input(page) or {}
    failures.check(state and not state.get("focused"), "leaving the field lets the keyboard go")


def drag(page, points, timeout):
    """One finger through `points` (CSS pixels), a frame a point, then lifted."""
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": points[0][0], "y": points[0][1]}])
    wait_frames(page, 2, timeout)
    for x, y in points[1:]:
        page.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
        wait_frames(page, 1, timeout)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    wait_frames(page, 4, timeout)


def pixel(png, x, y):
    """The colour at CSS pixel (x, y) of a screenshot."""
    width, _, channels, data = png_pixels(png)
    at = (int(y * SCALE) * width + int(x * SCALE)) * channels
    return tuple(data[at:at + 3])


LOSE = "document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context')"


def check_painting(page, failures, shots, timeout):
    tap(page, USE_AT)
    wait_frames(page, 60, timeout)  # the glide to the canvas, the panel sliding in
    stroke = [(130 + 10 * i, 360 + 4 * i) for i in range(14)]
    drag(page, stroke, timeout)
    wait_frames(page, 10, timeout)  # the stroke is baked into the canvas
    return screenshot(page, shots, "web-phone-painting.png", failures)


def check_context_loss(page, failures, shots, painted, timeout):
    page.evaluate("window.notReloaded = true")
    # A phone hides the page before it takes the graphics away.
    page.evaluate("window.dispatchEvent(new Event('pagehide')); true")
    page.evaluate(f"window.loseContext = {LOSE}; window.loseContext.loseContext(); true")
    said = wait_until(page, "!document.getElementById('message').hidden &&"
                            " document.getElementById('message-text').textContent", 10)
    failures.check(bool(said), f"a lost context is said: {said!r}")
    page.evaluate("window.loseContext.restoreContext(); true")
    back = wait_until(page, "window.overpaintContextRestores", 20)
    failures.check(back == 1, "the context comes back")
    failures.check(page.evaluate("window.notReloaded === true && document.getElementById('message').hidden"),
                   "without a reload, and the message is gone")
    wait_frames(page, 10, timeout)
    restored = screenshot(page, shots, "web-phone-restored.png", failures)
    # Points on the stroke and on the bare paper: a canvas whose pixels were only on the
    # GPU would come back blank or black.
    stroke, paper = [(170, 376), (200, 388), (230, 400)], [(269, 538), (300, 470)]
    before = [pixel(painted, x, y) for x, y in stroke + paper]
    after = [pixel(restored, x, y) for x, y in stroke + paper]
    failures.check(all(max(c) < 96 for c in before[:len(stroke)]) and all(min(c) > 224 for c in before[len(stroke):]),
                   f"the stroke is on the paper: {before}")
    failures.check(before == after, f"the painting in progress came back as it was: {before} then {after}")
    # The frame the context went away in may hear CONTEXT_LOST_WEBGL (0x9242); nothing else.
    errors = [line for line in console_lines(page) if ("GL error" in line or "OpenGL error" in line)
              and "0x9242" not in line]
    failures.check(not errors, f"no GL errors around the restore: {errors[:5]}")

    page.evaluate(f"window.loseContext = {LOSE}; window.loseContext.loseContext(); true")
    gone = wait_until(page, "window.overpaintContextGone", 30)
    failures.check(gone == "web_draft_not_kept", f"a context that stays lost gives up, saying the painting"
                   f" (no one logged in, no easel draft) could not be kept: {gone!r}")
    button = page.evaluate("(() => { const b = document.querySelector('#message button');"
                           " return b ? b.textContent : null; })()")
    failures.check(bool(button), f"and offers a reload: {button!r}")
    screenshot(page, shots, "web-phone-context-lost.png", failures, flat_ok=True)


def open_page(page, url, timeout):
    """Loads the page and waits until the player stands where asked (some 150 frames in)."""
    page.events.clear()
    page.call("Page.navigate", url=url)
    page.wait_event("Page.loadEventFired", timeout)
    page.evaluate("window.framesSeen = 0; (function count() { window.framesSeen++;"
                  " requestAnimationFrame(count); })(); true")
    if not wait_until(page, "window.overpaintFirstFrameMs", timeout):
        return False
    began = time.monotonic()
    wait_until(page, "window.framesSeen > 200", timeout, step=0.5)
    log(f"{url}: {page.evaluate('window.framesSeen')} frames in {time.monotonic() - began:.1f} s")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True, help="the overpaint-server program")
    parser.add_argument("--web", required=True, help="the web build's page folder (build-web/play)")
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    parser.add_argument("--chromium", help="the browser program (default: chromium on PATH)")
    parser.add_argument("--timeout", type=float, default=90.0, help="longest wait for each step, in seconds")
    parser.add_argument("--skip-missing-web", action="store_true", help="skip instead of failing without --web")
    args = parser.parse_args()

    chromium = find_chromium(args.chromium)
    if not chromium:
        log("SKIP: Chromium is not installed")
        return SKIPPED
    if not os.path.isfile(os.path.join(args.web, "index.html")):
        if args.skip_missing_web:
            log(f"SKIP: {args.web} holds no build (build it first: tools/build-web.sh)")
            return SKIPPED
        log(f"FAIL: {args.web} holds no build")
        return 1

    work = tempfile.mkdtemp(prefix="overpaint-phone-")
    server = browser = page = None
    failures = Failures()
    try:
        server, port = start_museum_server(args.server, work, args.web, timeout=args.timeout)
        base = f"http://127.0.0.1:{port}/play/?start="
        browser, page = open_chromium(chromium, work, f"{WIDTH},{HEIGHT}", args.timeout)
        page.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=SCALE,
                  mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Runtime.enable")
        page.call("Page.enable")
        if not failures.check(open_page(page, base + KIOSK_VIEW, args.timeout), "the game draws its first frame"):
            return 1
        failures.check(any("Touch controls on" in line for line in console_lines(page)),
                       "the touch controls are on by themselves")
        size = page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        failures.check(size == [WIDTH * SCALE, HEIGHT * SCALE], f"the canvas has the phone's pixels: {size}")
        screenshot(page, args.shots, "web-phone-portrait.png", failures)
        check_keyboard(page, failures, args.shots, args.timeout)

        # Again at the easel: painting with a finger, then the graphics lost and given back.
        open_page(page, base + EASEL_VIEW, args.timeout)
        painted = check_painting(page, failures, args.shots, args.timeout)
        check_context_loss(page, failures, args.shots, painted, args.timeout)
    except StartFailed as e:
        log(f"FAIL: {e}")
        return 1
    except (DevToolsError, OSError, ValueError, StopIteration) as e:
        failures.append(f"{type(e).__name__}: {e}")
        log("FAIL: " + failures[-1])
    finally:
        if page:
            page.close()
        stop(browser)
        stop(server)
        shutil.rmtree(work, ignore_errors=True)
    log("PASS" if not failures else f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
