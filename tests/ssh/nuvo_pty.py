"""Programs on pseudo-terminals, their screens read through libvterm.

A Terminal runs one program (nuvo itself, or ssh to a host that runs it) on
a pseudo-terminal of 30 x 80 and feeds all it writes to a libvterm screen,
which also answers the program's queries as a terminal would. A Script is a
list of steps, each waiting for texts on the screen and then typing keys;
run_scripts() drives many terminals at once from one select loop.
"""
import ctypes
import ctypes.util
import errno
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

ROWS, COLS = 30, 80

_lib = ctypes.CDLL(ctypes.util.find_library("vterm") or "libvterm.so.0")
_OUTPUT = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p)


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


_lib.vterm_new.restype = ctypes.c_void_p
_lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
_lib.vterm_free.argtypes = [ctypes.c_void_p]
_lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.vterm_obtain_screen.restype = ctypes.c_void_p
_lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
_lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.vterm_input_write.restype = ctypes.c_size_t
_lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_lib.vterm_output_set_callback.argtypes = [ctypes.c_void_p, _OUTPUT, ctypes.c_void_p]
_lib.vterm_screen_get_text.restype = ctypes.c_size_t
_lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, _Rect]


class Terminal:
    """One program on a pseudo-terminal, with the emulator's screen."""

    def __init__(self, argv, env=None, stdin_terminal=True, answers=True):
        """answers=False: a terminal that never answers the program's
        questions (device attributes and the like)."""
        self.started = time.monotonic()
        self.answers = answers
        self.output = bytearray()
        self.status = None
        self._vt = _lib.vterm_new(ROWS, COLS)
        _lib.vterm_set_utf8(self._vt, 1)
        self._screen = _lib.vterm_obtain_screen(self._vt)
        _lib.vterm_screen_reset(self._screen, 1)
        self._answer = _OUTPUT(self._on_output)  # kept: libvterm holds the pointer
        _lib.vterm_output_set_callback(self._vt, self._answer, None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:  # the child: its terminal is the pty
            try:
                if not stdin_terminal:
                    devnull = os.open(os.devnull, os.O_RDONLY)
                    os.dup2(devnull, 0)
                os.execvpe(argv[0], argv, env if env is not None else os.environ)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.set_blocking(self.fd, False)

    def _on_output(self, data, length, _user):
        if not self.answers:
            return
        try:
            os.write(self.fd, ctypes.string_at(data, length))
        except OSError:
            pass

    def fileno(self):
        return self.fd

    def read(self):
        """Feeds what the program wrote; False once the terminal is closed."""
        if self.fd < 0:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except BlockingIOError:
            return True
        except OSError as error:
            if error.errno != errno.EIO:
                raise
            chunk = b""
        if not chunk:
            self.close()
            return False
        self.output += chunk
        _lib.vterm_input_write(self._vt, chunk, len(chunk))
        return True

    def send(self, keys):
        os.write(self.fd, keys.encode() if isinstance(keys, str) else keys)

    def rows(self):
        """The screen's rows as text, top first."""
        buffer = ctypes.create_string_buffer(COLS * 4 + 1)
        lines = []
        for row in range(ROWS):
            n = _lib.vterm_screen_get_text(self._screen, buffer, len(buffer), _Rect(row, row + 1, 0, COLS))
            lines.append(buffer.raw[:n].decode("utf-8", "replace"))
        return lines

    def has(self, *texts):
        screen = "\n".join(self.rows())
        return all(text in screen for text in texts)

    def wait_for(self, *texts, timeout=5.0):
        deadline = time.monotonic() + timeout
        while not self.has(*texts):
            left = deadline - time.monotonic()
            if left <= 0 or self.fd < 0:
                return False
            select.select([self.fd], [], [], left)
            self.read()
        return True

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1

    def kill(self, sig=signal.SIGKILL):
        if self.status is None:
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass

    def wait_exit(self, timeout=5.0):
        """The exit status (or minus the signal), or None after the timeout."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() >= deadline:
                return None
            if self.fd >= 0:
                select.select([self.fd], [], [], 0.02)
                self.read()
            else:
                time.sleep(0.02)
        while self.fd >= 0 and self.read():
            pass
        return self.status

    def __del__(self):
        self.close()
        if self._vt:
            _lib.vterm_free(self._vt)
            self._vt = None


class Script:
    """Steps for one terminal: each (texts, keys, name) waits until all the
    texts stand on the screen, notes when, and types the keys."""

    def __init__(self, terminal, steps, step_timeout=20.0):
        self.terminal = terminal
        self.steps = list(steps)
        self.step_timeout = step_timeout
        self.reached = {}      # step name -> seconds after the start
        self.failure = None    # what went wrong, or None
        self._index = 0
        self._since = time.monotonic()

    @property
    def done(self):
        return self.failure is not None or self._index >= len(self.steps)

    def advance(self):
        """Takes every step whose texts now stand on the screen."""
        while not self.done:
            texts, keys, name = self.steps[self._index]
            if not self.terminal.has(*texts):
                if time.monotonic() - self._since > self.step_timeout:
                    self.failure = f"{name}: not seen within {self.step_timeout:.0f} s: {' / '.join(texts)}"
                elif self.terminal.fd < 0:
                    self.failure = f"{name}: the terminal closed before {' / '.join(texts)}"
                return
            self.reached[name] = time.monotonic() - self.terminal.started
            if keys:
                self.terminal.send(keys)
            self._index += 1
            self._since = time.monotonic()


def run_scripts(scripts, timeout, on_step=None):
    """Drives every script until each is done or has failed, or `timeout`
    seconds pass. on_step(scripts) is called each round (for a barrier)."""
    deadline = time.monotonic() + timeout
    while True:
        for script in scripts:
            script.advance()
        if on_step:
            on_step(scripts)
        waiting = [s for s in scripts if not s.done and s.terminal.fd >= 0]
        if not waiting:
            break
        if time.monotonic() >= deadline:
            for script in waiting:
                script.failure = script.failure or "the run's time ran out"
            break
        ready, _, _ = select.select([s.terminal for s in waiting], [], [], 0.1)
        for terminal in ready:
            terminal.read()
    for script in scripts:
        script.advance()


# The tour every session takes: the start-up notice, the desktop, the File
# menu, then File > Exit and its confirmation.
NOTICE = ("Press any key!",)
DESKTOP = ("Command:", "Games", "Main", "Applications")
FILE_MENU = ("Find", "Rename", "New", "Delete", "Exit")
CONFIRMATION = ("Are you sure you want to exit?", "(Y or N)")

TOUR = [
    (NOTICE, " ", "notice"),
    (DESKTOP, "f\r", "desktop"),
    (FILE_MENU, "x\r", "File menu"),
    (CONFIRMATION, "y\r", "exit confirmation"),
]
