"""The harness's own hand-written pieces, without a browser: the PNG reader
behind the flatness check (every row filter, against pictures written here) and
the WebSocket framing (lengths of every size class, fragments, pings)."""

import os
import socket
import struct
import sys
import threading
import unittest
import zlib

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_check  # noqa: E402
from devtools_client import WebSocket  # noqa: E402


def filtered_row(kind, line, previous, channels):
    """`line` filtered with PNG filter `kind` against `previous`."""
    out = bytearray()
    for i, value in enumerate(line):
        a = line[i - channels] if i >= channels else 0
        b = previous[i]
        c = previous[i - channels] if i >= channels else 0
        if kind == 0:
            predicted = 0
        elif kind == 1:
            predicted = a
        elif kind == 2:
            predicted = b
        elif kind == 3:
            predicted = (a + b) >> 1
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predicted = a if pa <= pb and pa <= pc else b if pb <= pc else c
        out.append((value - predicted) & 0xFF)
    return bytes([kind]) + bytes(out)


def make_png(width, height, channels, pixels):
    """A PNG of `pixels`, its rows filtered with each of the five filters in turn."""
    stride = width * channels
    previous = bytes(stride)
    raw = b""
    for y in range(height):
        line = pixels[y * stride:(y + 1) * stride]
        raw += filtered_row(y % 5, line, previous, channels)
        previous = line

    def chunk(kind, body):
        return struct.pack("!I", len(body)) + kind + body + struct.pack("!I", zlib.crc32(kind + body))

    header = struct.pack("!IIBBBBB", width, height, 8, 2 if channels == 3 else 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


class PngTest(unittest.TestCase):
    def test_every_filter_reads_back_the_pixels(self):
        for channels in (3, 4):
            width, height = 7, 10
            pixels = bytes((x * 37 + y * 91 + c * 53 + x * y) & 0xFF
                           for y in range(height) for x in range(width) for c in range(channels))
            self.assertEqual(browser_check.png_pixels(make_png(width, height, channels, pixels)),
                             (width, height, channels, pixels))

    def test_flatness_tells_a_picture_from_one_colour(self):
        flat = make_png(16, 16, 3, bytes([235, 235, 235]) * 256)
        colours, commonest, _ = browser_check.flatness(flat)
        self.assertEqual((colours, commonest), (1, 1.0))
        varied = make_png(16, 16, 3, bytes((i * 7) & 0xFF for i in range(16 * 16 * 3)))
        colours, commonest, _ = browser_check.flatness(varied)
        self.assertGreater(colours, 8)
        self.assertLess(commonest, 0.9)


def server_frame(opcode, payload, final=True):
    first = (0x80 if final else 0) | opcode
    if len(payload) < 126:
        head = struct.pack("!BB", first, len(payload))
    elif len(payload) < 1 << 16:
        head = struct.pack("!BBH", first, 126, len(payload))
    else:
        head = struct.pack("!BBQ", first, 127, len(payload))
    return head + payload


def read_client_frame(sock):
    """One masked frame from the client: opcode and unmasked payload."""
    def exactly(n):
        data = b""
        while len(data) < n:
            data += sock.recv(n - len(data))
        return data
    first, second = exactly(2)
    length = second & 0x7F
    if length == 126:
        (length,) = struct.unpack("!H", exactly(2))
    elif length == 127:
        (length,) = struct.unpack("!Q", exactly(8))
    assert second & 0x80, "client frames must be masked"
    mask = exactly(4)
    return first & 0x0F, bytes(b ^ mask[i & 3] for i, b in enumerate(exactly(length)))


class WebSocketTest(unittest.TestCase):
    def test_messages_of_every_length_class_fragments_and_pings(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        big = "x" * 70000
        seen = {}

        def serve():
            conn, _ = listener.accept()
            request = b""
            while b"\r\n\r\n" not in request:
                request += conn.recv(4096)
            conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n")
            seen["sent"] = read_client_frame(conn)
            # A ping between the fragments of one message, then messages of each length class,
            # written in small pieces so frames straddle reads.
            stream = (server_frame(0x1, b"hel", final=False) + server_frame(0x9, b"are you there")
                      + server_frame(0x0, b"lo") + server_frame(0x1, b"m" * 300) + server_frame(0x1, big.encode()))
            for at in range(0, len(stream), 1000):
                conn.sendall(stream[at:at + 1000])
            seen["pong"] = read_client_frame(conn)
            conn.close()

        thread = threading.Thread(target=serve)
        thread.start()
        ws = WebSocket(f"ws://127.0.0.1:{port}/devtools/page/1", timeout=30)
        ws.send_text("y" * 200)
        self.assertEqual(ws.receive_text(), "hello")
        self.assertEqual(ws.receive_text(), "m" * 300)
        self.assertEqual(ws.receive_text(), big)
        thread.join(30)
        ws.sock.close()
        listener.close()
        self.assertEqual(seen["sent"], (0x1, b"y" * 200))
        self.assertEqual(seen["pong"], (0xA, b"are you there"))


if __name__ == "__main__":
    unittest.main()
