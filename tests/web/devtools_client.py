"""A small client of the browser's DevTools protocol: one page target over a
WebSocket written by hand (RFC 6455, client side: masked frames, text messages,
ping and close), commands with ids, and events kept until asked for.

Standard library only; knows nothing of the game or of the server."""

import base64
import json
import os
import select
import socket
import struct
import time
import urllib.parse


class DevToolsError(RuntimeError):
    pass


class WebSocket:
    def __init__(self, url, timeout=30.0):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme != "ws":
            raise DevToolsError("only ws:// is spoken here: " + url)
        self.sock = socket.create_connection((parts.hostname, parts.port or 80), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        target = parts.path + ("?" + parts.query if parts.query else "")
        request = (f"GET {target} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        self.pending = b""
        header = self._read_until(b"\r\n\r\n")
        if not header.startswith(b"HTTP/1.1 101"):
            raise DevToolsError("WebSocket upgrade refused: " + header.split(b"\r\n")[0].decode(errors="replace"))

    def _read_until(self, marker):
        while marker not in self.pending:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise DevToolsError("connection closed")
            self.pending += chunk
        head, _, self.pending = self.pending.partition(marker)
        return head

    def _read_exactly(self, count):
        chunks = [self.pending]
        have = len(self.pending)
        while have < count:
            chunk = self.sock.recv(max(65536, count - have))
            if not chunk:
                raise DevToolsError("connection closed")
            chunks.append(chunk)
            have += len(chunk)
        data = b"".join(chunks)
        self.pending = data[count:]
        return data[:count]

    def readable(self, timeout):
        """Whether a message has begun to arrive within `timeout` seconds."""
        return bool(self.pending) or bool(select.select([self.sock], [], [], timeout)[0])

    def _send_frame(self, opcode, payload):
        mask = os.urandom(4)
        length = len(payload)
        if length < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | length)
        elif length < 1 << 16:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, length)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, length)
        masked = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send_text(self, text):
        self._send_frame(0x1, text.encode())

    def receive_text(self):
        """The next whole text message (fragments joined), answering pings on the way."""
        message = b""
        while True:
            first, second = self._read_exactly(2)
            opcode, final = first & 0x0F, first & 0x80
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack("!H", self._read_exactly(2))
            elif length == 127:
                (length,) = struct.unpack("!Q", self._read_exactly(8))
            mask = self._read_exactly(4) if second & 0x80 else None
            payload = self._read_exactly(length)
            if mask:
                payload = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode == 0x8:
                raise DevToolsError("the browser closed the connection")
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if final:
                    return message.decode()

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class Page:
    """One page target: `call` sends a command and waits for its answer; events
    that arrive meanwhile are kept for `wait_event`."""

    def __init__(self, websocket_url, timeout=30.0):
        self.ws = WebSocket(websocket_url, timeout)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send_text(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive_text())
            if message.get("id") == wanted:
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, method, timeout):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            if time.monotonic() > deadline:
                raise DevToolsError(f"no {method} within {timeout} s")
            # Only a begun message is read, so a wait never ends inside a frame.
            if not self.ws.readable(max(0.05, deadline - time.monotonic())):
                continue
            message = json.loads(self.ws.receive_text())
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        """The value of a JavaScript expression (awaited when it is a promise)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise DevToolsError("script failed: " + json.dumps(result["exceptionDetails"])[:400])
        return result["result"].get("value")

    def touch_tap(self, x, y):
        """One finger down and up at (x, y), in CSS pixels."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def pen_stroke(self, points, pressure):
        """A pen pressed at the first point, dragged through the rest and lifted, at `pressure` (0 to 1)."""
        pen = {"pointerType": "pen", "force": pressure}
        (x, y), last = points[0], points[-1]
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, **pen)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                  clickCount=1, **pen)
        for x, y in points[1:]:
            self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1, **pen)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=last[0], y=last[1], button="left",
                  buttons=0, clickCount=1, **pen)

    def close(self):
        self.ws.close()
