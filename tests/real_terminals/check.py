#!/usr/bin/python3
"""Reads a recorder.py log and answers one question about it.

  check.py alt-release LOG     milliseconds from the chunk that carries Alt's
                               release (CSI 57443 ; m : 3 u) to the first
                               output after it that shows the cursor (the
                               prompt that follows the Clock)
  check.py after-key LOG HEX   milliseconds from the first chunk in which the
                               terminal sent HEX to the first output after it
                               that shows the cursor
  check.py seen LOG TEXT       exit 0 when the program's output holds TEXT
  check.py exited LOG          exit 0 when the program has ended
  check.py flags-after LOG     the keyboard flags the terminal reported after the end
  check.py shape-kept LOG      exit 0 when the cursor shape reported after the
                               end is the one reported before the start
  check.py tail LOG            what the terminal sent after the end, in hex
  check.py click-xy LOG ROW COL WIDTH HEIGHT
                               where to click, in pixels from the window's
                               top left, for the picture's cell ROW, COL
                               (from 1) in a window of WIDTH x HEIGHT pixels
"""
import re
import struct
import sys

# Without a cell size from the terminal, the window is taken as 100 x 35
# cells inside a border of 2 pixels (xterm's).
COLS, ROWS, BORDER = 100, 35, 2


def cell_size(rows):
    """The character cell's width and height in pixels as the terminal
    reports it (CSI 16 t; else its text area, CSI 14 t, or the pseudo-
    terminal's pixel size, over its cells), or None."""
    cells = answer(rows, "cells") or b""
    size = answer(rows, "size") or b""
    term_rows, term_cols, xpixel, ypixel = struct.unpack("HHHH", size) if len(size) == 8 else (0, 0, 0, 0)
    found = re.search(rb"\x1b\[6;(\d+);(\d+)t", cells)
    if found and int(found.group(1)) and int(found.group(2)):
        return int(found.group(2)), int(found.group(1))
    found = re.search(rb"\x1b\[4;(\d+);(\d+)t", cells)
    if found and term_rows and term_cols and int(found.group(1)) and int(found.group(2)):
        return int(found.group(2)) / term_cols, int(found.group(1)) / term_rows
    if xpixel and ypixel and term_rows and term_cols:
        return xpixel / term_cols, ypixel / term_rows
    return None


def click_xy(rows, row, col, width, height):
    """The pixel at the middle of the picture's cell ROW, COL. The window
    holds as many whole cells as fit; what is left over is split evenly
    around them (xterm's border, kitty's centred grid). The picture sits in
    the middle of those cells, as the program places it."""
    size = cell_size(rows)
    if size:
        cell_w, cell_h = size
        cols, lines = int(width // cell_w), int(height // cell_h)
        left_px, top_px = (width - cols * cell_w) / 2, (height - lines * cell_h) / 2
    else:
        cols, lines = COLS, ROWS
        cell_w, cell_h = (width - 2 * BORDER) / COLS, (height - 2 * BORDER) / ROWS
        left_px, top_px = BORDER, BORDER
    left, top = max(0, (cols - 80) // 2), max(0, (lines - 30) // 2)
    return int(left_px + (left + col - 0.5) * cell_w), int(top_px + (top + row - 0.5) * cell_h)


def read(path):
    rows = []
    with open(path, encoding="ascii") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3:
                rows.append((float(parts[0]), parts[1], bytes.fromhex(parts[2])))
            elif len(parts) == 2:
                rows.append((float(parts[0]), parts[1], b""))
    return rows


def answer(rows, tag):
    for _, t, data in rows:
        if t == tag:
            return data
    return None


def main():
    what, path = sys.argv[1], sys.argv[2]
    rows = read(path)
    if what == "alt-release":
        release = re.compile(rb"\x1b\[57443;\d+:3u")
        for i, (at, tag, data) in enumerate(rows):
            if tag == "in" and release.search(data):
                for later, tag2, data2 in rows[i + 1:]:
                    if tag2 == "out" and b"\x1b[?25h" in data2:
                        print("%.1f" % ((later - at) * 1000))
                        return 0
                print("none")
                return 1
        print("none")
        return 1
    if what == "after-key":
        key = bytes.fromhex(sys.argv[3])
        for i, (at, tag, data) in enumerate(rows):
            if tag == "in" and key in data:
                for later, tag2, data2 in rows[i + 1:]:
                    if tag2 == "out" and b"\x1b[?25h" in data2:
                        print("%.1f" % ((later - at) * 1000))
                        return 0
        print("none")
        return 1
    if what == "seen":
        text = sys.argv[3].encode()
        return 0 if text in b"".join(data for _, tag, data in rows if tag == "out") else 1
    if what == "exited":
        return 0 if answer(rows, "exit") is not None else 1
    if what == "flags-after":
        data = answer(rows, "after") or b""
        m = re.search(rb"\x1b\[\?(\d+)u", data)
        print(m.group(1).decode() if m else "none")
        return 0 if m else 1
    if what == "shape-kept":
        shape = re.compile(rb"\x1bP1\$r(\d*) q\x1b\\")
        before = shape.search(answer(rows, "before") or b"")
        after = shape.search(answer(rows, "after") or b"")
        print("before %s, after %s" % (before.group(1).decode() if before else "none",
                                       after.group(1).decode() if after else "none"))
        return 0 if before and after and before.group(1) == after.group(1) else 1
    if what == "click-xy":
        x, y = click_xy(rows, *(int(arg) for arg in sys.argv[3:7]))
        print(x, y)
        return 0
    if what == "tail":
        print(b"".join(data for _, tag, data in rows if tag == "tail").hex())
        return 0
    print("unknown question: " + what, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
