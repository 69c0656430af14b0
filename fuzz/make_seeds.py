#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/): a few tiny inputs
each that reach the interesting paths of the parser, the PNGs made here from scratch
with zlib. Run it again after changing a seed; the files are committed. Depends on the
Python standard library only."""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def png(width, height, color_type=6, bit_depth=8, pixel=b"\x10\x20\x30\xff"):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + pixel * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def varint(v):
    out = b""
    while v >= 0x80:
        out += bytes([(v & 0x7F) | 0x80])
        v >>= 7
    return out + bytes([v])


def zigzag(v):
    return (v << 1) ^ (v >> 31) if v >= 0 else ((-v) << 1) - 1


def stroke_log(ops):
    """A stroke log (docs/stroke-log.md) holding the given encoded operations."""
    return b"OPSL\x01" + struct.pack("<HH", 512, 512) + bytes(32) + varint(len(ops)) + b"".join(ops)


def b(first, text):
    """An input whose first byte is a choice and the rest a text."""
    return bytes([first]) + text.encode()


SEEDS = {
    "server_target": {
        "feed": b(0, "/api/get/files/0/theme%20one?token=abc&userId=00112233445566778899aabbccddeeff"),
        "token": b(0, "/api/token?id=AbCdEfGhIjKlMnOpQrStUv-w"),
        "upload": b(1, "/api/upload/1/123abc/theme?token=x\0id=1&page=2"),
        "image": b(0, "/images/" + "ab" * 32 + ".png"),
        "view": b(0, "/view/123%2"),
        "user": b(0, "/user/some%20body?page=007"),
        "position": b(1, "/api/playerposition/update\0{\"username\":\"a\"}"),
    },
    "server_form": {
        "login": b"email=a%40b.c&password=p+w%21&slot=2",
        "broken": b"a=%4&b",
        "empty": b"=&&x",
        "user": b"userId=00112233445566778899aabbccddeeff&days=-3",
    },
    "png_upload": {
        "rgba1x1": png(1, 1),
        "rgba8x8": png(8, 8),
        "grey8x8": png(8, 8, color_type=0, pixel=b"\x80"),
        "rgb16_2x2": png(2, 2, color_type=2, bit_depth=16, pixel=b"\x01\x02\x03\x04\x05\x06"),
    },
    "json_records": {
        "file": b(0, '{"id":"1","path":"http://h/images/a.png","originalPath":"x","likes":"3","created":1.0e3,'
                     '"Updated":null,"creator1Username":7}'),
        "array": b(1, '[{"id":"a","likes":2147483647},null,{"authorMaxLikes":-2147483648}]'),
        "page": b(2, '{"step1":[{"id":"a"}],"step2":[],"extra":{"x":1}}'),
        "user": b(3, '{"username":"u","id":"i","myPieces":[{"likes":5}],"feed":[{"date":9223372036854775807,'
                     '"type":"like","pieceId":"p","count":2}],"lastCheckedFeed":"12","draft2":"d"}'),
        "themes": b(4, '[{"id":"sea","weekly":"TRUE","start":1,"end":2},{"weekly":1}]'),
        "position": b(5, '{"username":"a","position":{"x":0.1,"y":-2,"z":1e10},"rotation":{"x":0,"y":90,"z":0},'
                         '"locationId":"hall","sing":true}'),
        "positions": b(6, '{"playerPositions":[{"username":"b","position":{"x":3.5}}]}'),
    },
    "token_reply": {
        # "tok|-|-|5|-|-|1767225600000|-|-|7" and without sTs, quoted as the server sends it.
        "four": b(32, '"dG9rfC18LXw1fC18LXwxNzY3MjI1NjAwMDAwfC18LXw3"'),
        "three": b(32, "dG9rfC18LXw1fC18LXwxNzY3MjI1NjAwMDAw"),
        "token_string": b(32, "C" * 24 + "d" * 32 + "12345"),
        "bad": b(0, "not base64!"),
    },
    "client_replies": {
        "token": b(0, '"dG9rfC18LXw1fC18LXwxNzY3MjI1NjAwMDAw"'),
        "user": b(1, '{"username":"u","id":"i","myPieces":[{"id":"a/b","path":"http://h/i.png?x=1","likes":2}],'
                     '"likedPieces":[{"id":""}],"feed":[{"pieceId":"x/y"}],"draftPaintingId":"p/q"}'),
        "page": b(2, '{"step1":[{"id":" ","path":"p"}],"step2":[{"id":"z","originalPath":"o"}]}'),
        "top": b(3, '[{"id":"a","path":"http://h/a.png"}]'),
        "piece": b(4, "false"),
        "positions": b(5, '{"playerPositions":[]}'),
        "themes": b(6, "[]"),
    },
    "localisation_csv": {
        "table": b"\xef\xbb\xbfkey,en,de\r\nhello,Hello,Hallo\nquote,\"Say \"\"hi\"\", ok\",x\r\r\n,,\n",
        "open_quote": b"a,\"b\nc",
    },
    "rich_text": {
        "tags": b(24, "<color=red>Red</color> <size=150%>big</size><u>u</u><size=+4>a<size=-2>b</size></size>"),
        "sprites": b(12, "<sprite=star> <sprite name=\"coin\"><sprite index=3>x"),
        "broken": b(40, "</u><color=#12>x<color=#11223344>y</color><size=abc>\xc3"),
    },
    "input_recording": {
        "session": ("overpaint-input 1\nscreen 1280 720\nstep 0.0166667\n# comment\nframe 0\nkey down W\n"
                    "text \"hello\"\nmouse move 640 360 12 -3\nmouse down left\nframe 1 0.0171\nwheel 0 1\n"
                    "pen 640 360 0.5 in\npen down barrelButton1\ntouch down 1 100 200 1\ntouch cancel 1\n"
                    "device add Gamepad Pad \"X\"\n@Pad gamepad down buttonSouth\ngamepad axis leftX 0.5\n"
                    "editing \"ka\" 1 0\nframe 5\nkey up W\ndevice remove Pad\nend 240\n").encode(),
        "minimal": b"overpaint-input 1\n",
    },
    "stroke_log": {
        "every_kind": stroke_log([
            b"\x01\x00\x02" + varint(20) + b"8401877_1766430000_2",
            b"\x02\x10" + b"\xc8\x1e\x28\xff" + struct.pack("<H", 1200) + b"\x03\x01" + varint(3)
            + b"".join(varint(16) + varint(zigzag(dx)) + varint(zigzag(dy)) + bytes([p])
                       for dx, dy, p in [(30000, 30000, 255), (-12, 40, 128), (300, -2, 7)]),
            b"\x03\x20\x00\x00\x00\xff" + struct.pack("<HBHHHH", 65535, 63, 0, 0, 65535, 65535),
            b"\x04\x05\x01\x02\x03\x04\x05\x03" + struct.pack("<HH", 32768, 1),
            b"\x05\x05\x09\x09\x09\xff\x00\x00" + varint(4)
            + b"".join(varint(zigzag(dx)) + varint(zigzag(dy)) for dx, dy in [(10, 10), (59990, 0), (0, 59990), (-59990, 0)]),
            b"\x06\x01", b"\x07\x01", b"\x08\x01", b"\x09\x01",
        ]),
        "empty": stroke_log([]),
        "cut": stroke_log([b"\x02\x00\x00\x00\x00\xff\x10\x00\x00\x00\x05"]),
    },
    "dialogue_script": {
        "talk": b(1, "title: Start\ntags: hall\n---\n<<set $n to 1>>\nHi {$name}, {$n + 1} times. // note\n"
                     "-> Yes <<if $n >= 1>>\n    <<jump Next>>\n-> No\n    <<stop>>\n===\n"
                     "title: Next\n---\n<<if visited(\"Start\") and not $x>>\nBack.\n<<elseif $n is 2>>\n<<else>>\n"
                     "<<endif>>\n<<OpenDoor \"the door\" {dice(6)}>>\n===\n"),
        "broken": b(0, "title: A\n---\n<<if (1 + >>\n{$a\n-> <<if>>\n<<endif>>\n===\n---\ntitle:\n"),
    },
    "control_binding": {
        "full": b'{"keys":[40,15],"inputPaths":["<Gamepad>/buttonSouth"],"shift":true,"control":false,"alt":true}',
        "keys_only": b'{"keys":[]}',
        "unknown": b'{"keys":[1],"volume":3}',
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = os.path.join(ROOT, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
