#!/usr/bin/env python3
"""Takes the tour on a pseudo-terminal with the program named (nuvo, or ssh
and its arguments): the start-up notice, the desktop, the File menu, File >
Exit and its confirmation; then the program must end with status 0.

    tests/ssh/tour.py /usr/games/nuvo
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nuvo_pty  # noqa: E402


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: tour.py PROGRAM [ARGUMENT...]")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("LC_ALL", None)
    script = nuvo_pty.Script(nuvo_pty.Terminal(argv[1:], env), nuvo_pty.TOUR)
    nuvo_pty.run_scripts([script], timeout=30)
    status = script.terminal.wait_exit(timeout=5)
    if script.failure or status != 0:
        print("tour: " + (script.failure or f"exit status {status}"), file=sys.stderr)
        print("\n".join(script.terminal.rows()), file=sys.stderr)
        return 1
    steps = ", ".join(f"{name} at {seconds * 1000:.0f} ms" for name, seconds in script.reached.items())
    print(f"tour of {argv[1]}: {steps}; exit status 0")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
