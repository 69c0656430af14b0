#!/usr/bin/env python3
"""Cuts the Japanese font the web build ships down to the characters the game shows.

The full CJK collection is some 19 MB to download; the page needs the Japanese face
only, with the characters of the localisation table (every language's column), the kana,
the CJK punctuation and the full-width forms (so a typed name in kana still draws).
Kanji outside the table are left out: a player's own kanji draw as missing glyphs.
Usage:
    web_font_subset.py FONT.ttc OUT.otf TEXT_FILE...
Depends on fontTools (Debian: python3-fonttools) and the standard library.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# Whole blocks kept whatever the table holds: ASCII and Latin-1, CJK symbols and
# punctuation, hiragana, katakana, half- and full-width forms.
BLOCKS = [(0x20, 0x7E), (0xA0, 0xFF), (0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF), (0xFF00, 0xFFEF)]


def japanese_face(path):
    """The face index of the Japanese font in a collection (0 for a single font)."""
    if not path.endswith((".ttc", ".otc")):
        return 0
    collection = TTCollection(path, lazy=True)
    for i, font in enumerate(collection.fonts):
        names = {n.toUnicode() for n in font["name"].names if n.nameID in (1, 4)}
        if any(n.endswith(" JP") or " JP " in n for n in names):
            return i
    return 0


def wanted_characters(text_files):
    chars = set()
    for lo, hi in BLOCKS:
        chars.update(range(lo, hi + 1))
    for name in text_files:
        with open(name, encoding="utf-8") as f:
            chars.update(ord(c) for c in f.read() if ord(c) >= 0x20)
    return chars


def main(font_path, out_path, *text_files):
    options = subset.Options()
    options.hinting = False  # the game draws at its own sizes; hints only add bytes
    options.desubroutinize = True  # compresses better over the wire
    options.name_IDs = ["*"]
    options.layout_features = ["*"]
    font = TTFont(font_path, fontNumber=japanese_face(font_path), lazy=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted_characters(text_files))
    subsetter.subset(font)
    font.save(out_path)
    kept = len(font.getBestCmap())
    print(f"{out_path}: {kept} characters")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
