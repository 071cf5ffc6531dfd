#!/usr/bin/python3
"""Runs a program between a real terminal and a pseudo-terminal of its own,
passing every byte through unchanged and writing each chunk, with the time it
passed, to a log. Before the program starts and after it ends the recorder
asks the terminal itself for the keyboard protocol's flags and the cursor
shape (the answers go to the log); after the end it can listen to what the
terminal sends for a while.

usage: recorder.py LOG [--listen SECONDS] -- PROGRAM [ARGS...]

Log lines: "<seconds> <tag> <hex bytes>", tags "in" (terminal to program),
"out" (program to terminal), "before" and "after" (the answers to the
queries), "tail" (what the terminal sent after the end), "exit" (status).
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


def log(out, tag, data):
    out.write("%.6f %s %s\n" % (time.monotonic(), tag, data.hex()))
    out.flush()


def ask(out, tag):
    """Sends the queries and logs everything that comes until the device
    attributes' answer (or two seconds)."""
    os.write(1, QUERIES)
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
    if args and args[0] == "--":
        args.pop(0)
    out = open(log_path, "w", encoding="ascii")
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        ask(out, "before")
        size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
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
