#!/usr/bin/python3
"""Runs a program between a real terminal and a pseudo-terminal of its own,
passing every byte through unchanged and writing each chunk, with the time it
passed, to a log. Before the program starts and after it ends the recorder
asks the terminal itself for the keyboard protocol's flags and the cursor
shape (the answers go to the log), and before the start also for the size
of its character cell and text area in pixels, and logs the window's size in
cells and pixels as the pseudo-terminal has it; after the end it can listen
to what the terminal sends for a while.

usage: recorder.py LOG [--listen SECONDS] [--title TITLE] -- PROGRAM [ARGS...]

With --title the recorder names the window TITLE (OSC 2) before anything
else, for a terminal started without a title of its own.

Log lines: "<seconds> <tag> <hex bytes>", tags "in" (terminal to program),
"out" (program to terminal), "before" and "after" (the answers to the
queries), "cells" (the answers to CSI 16 t and CSI 14 t, which a terminal may
leave unanswered), "size" (struct winsize: rows, columns, width and height
in pixels, 16 bits each), "tail" (what the terminal sent after the end),
"exit" (status).
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time
import tty

# The keyboard flags, the cursor shape (DECRQSS for DECSCUSR), and the
# device attributes, which every terminal answers, last.
QUERIES = b"\x1b[?u\x1bP$q q\x1b\\\x1b[c"
# The character cell's size and the text area's in pixels, then the device
# attributes again.
CELL_QUERIES = b"\x1b[16t\x1b[14t\x1b[c"


def log(out, tag, data):
    out.write("%.6f %s %s\n" % (time.monotonic(), tag, data.hex()))
    out.flush()


def ask(out, tag, queries=QUERIES):
    """Sends the queries and logs everything that comes until the device
    attributes' answer (or two seconds)."""
    os.write(1, queries)
    got = b""
    end = time.monotonic() + 2
    while time.monotonic() < end:
        ready, _, _ = select.select([0], [], [], max(0, end - time.monotonic()))
        if not ready:
            break
        got += os.read(0, 4096)
        at = got.rfind(b"\x1b[?")
        if at >= 0 and got.endswith(b"c") and got.find(b"c", at) == len(got) - 1:
            break
    log(out, tag, got)


def main():
    args = sys.argv[1:]
    listen = 0.0
    log_path = args.pop(0)
    if args and args[0] == "--listen":
        args.pop(0)
        listen = float(args.pop(0))
    title = None
    if args and args[0] == "--title":
        args.pop(0)
        title = args.pop(0)
    if args and args[0] == "--":
        args.pop(0)
    out = open(log_path, "w", encoding="ascii")
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        if title is not None:
            os.write(1, b"\x1b]2;" + title.encode() + b"\x07")
        ask(out, "before")
        ask(out, "cells", CELL_QUERIES)
        size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
        log(out, "size", size)
        pid, master = pty.fork()
        if pid == 0:
            os.execvp(args[0], args)
        fcntl.ioctl(master, termios.TIOCSWINSZ, size)
        status = None
        while status is None:
            ready, _, _ = select.select([0, master], [], [], 0.05)
            if 0 in ready:
                data = os.read(0, 4096)
                log(out, "in", data)
                os.write(master, data)
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if data:
                    log(out, "out", data)
                    os.write(1, data)
            done, st = os.waitpid(pid, os.WNOHANG)
            if done == pid:
                status = st
        while True:  # what the program wrote last
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                break
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            log(out, "out", data)
            os.write(1, data)
        log(out, "exit", struct.pack("i", status))
        ask(out, "after")
        end = time.monotonic() + listen
        while time.monotonic() < end:
            ready, _, _ = select.select([0], [], [], max(0, end - time.monotonic()))
            if ready:
                log(out, "tail", os.read(0, 4096))
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
        out.close()


if __name__ == "__main__":
    main()
