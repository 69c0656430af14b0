"""One game server serving a web build at /play/ and one headless Chromium page on it,
started and stopped together, with the waits the browser tests share: the game's first
frame, the page's state answers (window.overpaintProbe(), compiled into the web build),
screenshots, and injected touch, pen and key input in the page's CSS pixels.

Standard library only; starts and stops its own processes by their ids. Knows the game
only through what its page answers."""

import base64
import os
import shutil
import tempfile
import time

from browser_check import StartFailed, find_chromium, open_chromium, start_museum_server, stop
from devtools_client import DevToolsError

SKIPPED = 77
# The scene stands the player at its entrance during its first frames; the desktop's
# --start waits as long before it moves the player.
SETTLE_FRAMES = 150


class CheckFailed(Exception):
    pass


def wait_until(what, condition, timeout, interval=0.2):
    """Polls `condition` until it returns something true (which is returned) or `timeout` seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed(f"{what}: not within {timeout:.0f} s")
        time.sleep(interval)


class WebSession:
    """`with WebSession(server, web, ...) as s:` starts both programs; `s.open_game()` loads the page."""

    def __init__(self, server_program, web_dir, timeout=90.0, window=(960, 540), touch=False, log=print):
        self.server_program = server_program
        self.web_dir = web_dir
        self.timeout = timeout
        self.width, self.height = window
        self.touch = touch
        self.log = log
        self.work = tempfile.mkdtemp(prefix="overpaint-web-session-")
        self.server = self.browser = self.page = None
        self.url = None

    @property
    def data_dir(self):
        return os.path.join(self.work, "data")

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        try:
            self.server, port = start_museum_server(self.server_program, self.work, self.web_dir,
                                                    timeout=self.timeout)
            self.base_url = f"http://127.0.0.1:{port}/"
            # The checks start on the hall floor, not in the lift that rides up into it.
            self.url = self.base_url + "play/?intro=0"
            # A page in the background still gets its frames.
            self.browser, self.page = open_chromium(
                find_chromium(None), self.work, f"{self.width},{self.height}", self.timeout,
                ["--disable-background-timer-throttling", "--disable-renderer-backgrounding"])
        except StartFailed as e:
            raise CheckFailed(str(e)) from None
        self.page.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                       deviceScaleFactor=1, mobile=self.touch)
        if self.touch:
            # A phone's page: touch events, and navigator.maxTouchPoints above zero.
            self.page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.page.call("Page.enable")

    def __exit__(self, *exc):
        if self.page:
            try:
                self.page.close()
            except OSError:
                pass
        stop(self.browser)
        stop(self.server)
        shutil.rmtree(self.work, ignore_errors=True)
        return False

    # ---- the game ----

    def open_game(self):
        """Loads /play/ and waits for the game's first frame and its player; returns the seconds to the first frame."""
        began = time.monotonic()
        self.page.call("Page.navigate", url=self.url)
        self.page.wait_event("Page.loadEventFired", self.timeout)
        wait_until("the game's first frame", lambda: self.evaluate("window.overpaintFirstFrameMs || 0"),
                   self.timeout)
        first_frame = time.monotonic() - began
        state = wait_until("the player in the museum, settled",
                           lambda: (lambda s: s if s and s.get("player") and s["frame"] >= SETTLE_FRAMES else None)(
                               self.probe()), self.timeout)
        self.log(f"the game drew its first frame {first_frame:.1f} s after the page was asked for; "
                 f"scene {state['scene']!r}, screen {state['screen']}")
        return first_frame

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def probe(self):
        return self.evaluate("window.overpaintProbe ? window.overpaintProbe() : null")

    def stand_at(self, x, z, yaw):
        if not self.evaluate(f"window.overpaintStandAt({x}, {z}, {yaw})"):
            raise CheckFailed("the player could not be stood anywhere")
        self.wait_frames(5)
        player = self.probe()["player"]
        if abs(player["x"] - x) > 1.5 or abs(player["z"] - z) > 1.5:
            raise CheckFailed(f"the player stood at ({x}, {z}) is at ({player['x']:.2f}, {player['z']:.2f})")

    def wait_frames(self, count):
        """Waits until the game has run `count` more frames (the page's own pace, however loaded the machine)."""
        first = self.probe()["frame"]
        wait_until(f"{count} more frames", lambda: self.probe()["frame"] >= first + count, self.timeout, 0.05)

    def screenshot(self, path=None):
        png = base64.b64decode(self.page.call("Page.captureScreenshot", format="png")["data"])
        if path:
            with open(path, "wb") as out:
                out.write(png)
        return png

    def to_css(self, state, point):
        """A point in the engine's screen pixels (from the bottom left) as the page's CSS pixels (from the top left)."""
        screen_w, screen_h = state["screen"]
        return point[0] * self.width / screen_w, (screen_h - point[1]) * self.height / screen_h

    # ---- input ----

    def key(self, code, key, virtual_key):
        for kind in ("keyDown", "keyUp"):
            self.page.call("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=virtual_key)
            self.wait_frames(2)

    def finger(self, kind, points):
        self.page.call("Input.dispatchTouchEvent", type=kind,
                       touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points])

    def pen_drag(self, points, pressure, frames_between=1):
        """A pen pressed at the first point, moved through the rest a frame or more apart, and lifted."""
        pen = {"pointerType": "pen", "force": pressure}
        (x, y), last = points[0], points[-1]
        self.page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, **pen)
        self.wait_frames(frames_between)
        self.page.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                       clickCount=1, **pen)
        self.wait_frames(frames_between)
        for x, y in points[1:]:
            self.page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1, **pen)
            self.wait_frames(frames_between)
        self.page.call("Input.dispatchMouseEvent", type="mouseReleased", x=last[0], y=last[1], button="left",
                       buttons=0, clickCount=1, **{"pointerType": "pen", "force": 0})
        self.wait_frames(frames_between)

    def click(self, x, y, pen_pressure=None):
        """A click at (x, y) in CSS pixels: of the mouse, or a pen's tap at `pen_pressure`."""
        down = {"pointerType": "pen", "force": pen_pressure} if pen_pressure else {}
        up = {"pointerType": "pen", "force": 0} if pen_pressure else {}
        self.page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, **up)
        self.wait_frames(2)
        self.page.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                       clickCount=1, **down)
        self.wait_frames(2)
        self.page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0,
                       clickCount=1, **up)
        self.wait_frames(2)

__all__ = ["CheckFailed", "DevToolsError", "SKIPPED", "WebSession", "find_chromium", "wait_until"]
