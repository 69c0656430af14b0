#!/usr/bin/env python3
"""Fills the web page's texts in from the localisation table.

The page speaks before the game has loaded (a browser without WebGL 2 never loads it),
so the rows whose keys start with "web_" go into the page itself, one table per
language, where the page's script picks the browser's language. Usage:
    web_page_texts.py SHELL_HTML LOCALIZATION_CSV OUT_HTML
The shell names the spot with the marker below. Depends on the standard library only.
"""
import csv
import json
import sys

MARKER = "/*PAGE_TEXTS*/{}"


def main(shell, table, out):
    with open(table, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    languages = rows[0][1:]
    texts = {lang: {} for lang in languages}
    for row in rows[1:]:
        if row and row[0].startswith("web_"):
            for lang, text in zip(languages, row[1:]):
                texts[lang][row[0]] = text
    with open(shell, encoding="utf-8") as f:
        page = f.read()
    if MARKER not in page:
        sys.exit(f"{shell}: no {MARKER} marker for the texts")
    # "</" cannot end the script early once escaped.
    blob = json.dumps(texts, ensure_ascii=False).replace("</", "<\\/")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page.replace(MARKER, blob))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
