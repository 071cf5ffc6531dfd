#!/usr/bin/env python3
"""The checks of tests/ssh/run.sh against the sshd it started.

run.sh starts two sshd on 127.0.0.1, both with the account's block of
doc/ssh.md: one with "keys only" (NUVO_SSH_PORT) and one with "anyone,
without a password" (NUVO_SSH_DEMO_PORT), for the same throwaway account.
This script connects to them as clients would, prints one line a check, the
figures beside their goals, and a last line "N passed, N failed".
"""
import os
import re
import select
import signal
import socket
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nuvo_pty  # noqa: E402
import ssh_common  # noqa: E402
from ssh_common import environment, kib, pss_kib, processes  # noqa: E402
from nuvo_pty import CONFIRMATION, DESKTOP, FILE_MENU, NOTICE, TOUR, Script, Terminal, run_scripts  # noqa: E402

PORT = os.environ["NUVO_SSH_PORT"]
DEMO_PORT = os.environ["NUVO_SSH_DEMO_PORT"]
USER = os.environ["NUVO_SSH_USER"]
KEY = os.environ["NUVO_SSH_KEY"]
KNOWN_HOSTS = os.environ["NUVO_SSH_KNOWN_HOSTS"]
WORK = os.environ["NUVO_SSH_WORK"]
SSHD_PIDS = [int(pid) for pid in os.environ["NUVO_SSHD_PIDS"].split()]
CLIENTS = int(os.environ.get("NUVO_SSH_CLIENTS", "50"))
FLOOD_PORT = os.environ["NUVO_SSH_FLOOD_PORT"]
FLOOD_SSHD_PID = int(os.environ["NUVO_SSH_FLOOD_PID"])
OTHER_USER = os.environ["NUVO_SSH_OTHER_USER"]
DEMO_USER = os.environ["NUVO_SSH_DEMO_USER"]
# The sshd with small caps and limits (run.sh's SetEnv line for it).
CAPS_PORT = os.environ["NUVO_SSH_CAPS_PORT"]
CAPS_SESSIONS = int(os.environ["NUVO_SSH_CAPS_SESSIONS"])
CAPS_PER_SOURCE = 2
CAPS_IDLE = 10
CAPS_LIFETIME = 20
CAPS_CPU = 30
CAPS_MEMORY_KIB = 50000
TURNED_AWAY = 75  # the wrapper's status for a session it turns away
IDLE_STATUS = 124  # nuvo's, after its idle limit
LIFETIME_STATUS = 125  # nuvo's, after its lifetime limit
# Seconds, as doc/ssh.md states them for a client that freezes or stops
# reading: its nuvo ends within 45 s, its connection 40 s after that.
HANG_UP_BOUND = 50
CONNECTION_BOUND = 95
FLOOD_MEMORY_MIB = 200  # doc/ssh.md: 40 addresses hold 80 handshakes at most
SHELL_MARK = "NUVO_SHELL_42"  # what a shell would print for the command below
SHELL_COMMAND = "echo NUVO_SHELL_$((6*7)); ls /"

CLIENT_ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
CLIENT_ENV.pop("LC_ALL", None)

passed = 0
failed = 0


def result(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
    print(f"{'PASS' if ok else 'FAIL'}  {name}" + (f": {detail}" if detail else ""), flush=True)


def ssh(*options, command=(), port=PORT, key=True, user=USER, source=None):
    """The ssh command line for the throwaway account, with no user or
    system configuration of the machine's own; `command` goes after the
    destination; `source` is the loopback address the client binds to."""
    line = ["ssh", "-F", "/dev/null", "-p", str(port), "-o", f"UserKnownHostsFile={KNOWN_HOSTS}",
               "-o", "StrictHostKeyChecking=yes", "-o", "BatchMode=yes", "-o", "LogLevel=ERROR",
               "-o", "SendEnv=LANG LC_* COLORTERM", "-o", "ConnectTimeout=10"]
    if key:
        line += ["-i", KEY, "-o", "IdentitiesOnly=yes"]
    else:
        line += ["-o", "PubkeyAuthentication=no", "-o", "IdentityFile=/dev/null", "-o", "IdentitiesOnly=yes"]
    if source:
        line += ["-b", source]
    return line + list(options) + [f"{user}@127.0.0.1"] + list(command)


def session_processes():
    """The processes below the test's sshd: {"nuvo": [pids], "sshd": [pids]}."""
    table = processes()
    found = {"nuvo": [], "sshd": [], "other": []}
    for pid in table:
        ancestor = table[pid][0]
        while ancestor > 1 and ancestor not in SSHD_PIDS:
            ancestor = table.get(ancestor, (0,))[0]
        if ancestor in SSHD_PIDS:
            name = table[pid][1]
            # sshd runs under the name of the link it was started by (sshd-nuvo-...).
            found["sshd" if name.startswith("sshd") else name if name in found else "other"].append(pid)
    return found


def nuvo_pids():
    return session_processes()["nuvo"]


def page_tables_kib(pid):
    return kib("status", "VmPTE", pid)


def finish(terminals, timeout=10.0):
    """Waits for every client to end; their statuses."""
    return [t.wait_exit(timeout) for t in terminals]


def run_command(command, timeout=20.0, stdin=subprocess.DEVNULL):
    """Runs a client without a terminal; (status, everything it printed)."""
    try:
        done = subprocess.run(command, stdin=stdin, capture_output=True, timeout=timeout, env=CLIENT_ENV)
        return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace")
    except subprocess.TimeoutExpired as expired:
        return None, ((expired.stdout or b"") + (expired.stderr or b"")).decode("utf-8", "replace")


def no_listing(text):
    """True when nothing in the text is a line of `ls /` or the shell's mark."""
    names = set(os.listdir("/"))
    return SHELL_MARK not in text and not any(line.strip() in names for line in text.splitlines())


# ---------------------------------------------------------------------------
# Many clients at once.

def fifty_at_once():
    terminals = [Terminal(ssh("-tt"), CLIENT_ENV) for _ in range(CLIENTS)]
    to_menu = [Script(t, [(NOTICE, " ", "notice"), (DESKTOP, "f\r", "desktop"), (FILE_MENU, None, "File menu")],
                      step_timeout=60) for t in terminals]
    run_scripts(to_menu, timeout=120)
    at_menu = sum(1 for s in to_menu if not s.failure)
    # Everyone is at the File menu now: the memory of all the sessions.
    found = session_processes()
    memory = {kind: sum(pss_kib(pid) for pid in pids) for kind, pids in found.items()}
    memory["page tables"] = sum(page_tables_kib(pid) for pids in found.values() for pid in pids)
    sessions = len(found["nuvo"])
    leave = []
    for script in to_menu:
        if not script.failure:
            script.steps += [((), "x\r", "File > Exit"), (CONFIRMATION, "y\r", "exit confirmation")]
        leave.append(script)
    run_scripts(leave, timeout=60)
    statuses = finish(terminals)
    good = [s for s, status in zip(leave, statuses) if not s.failure and status == 0]
    problems = sorted({s.failure or f"exit status {status}" for s, status in zip(leave, statuses)
                       if s.failure or status != 0})
    shells = sum(1 for t in terminals if SHELL_MARK.encode() in t.output)
    # The screen is Nuvo's from the first byte: no motd, no "Last login".
    chatty = [bytes(t.output.split(b"\x1b", 1)[0]) for t in terminals if t.output.split(b"\x1b", 1)[0].strip()]
    result("nothing before the program's first byte (no motd, no \"Last login\", as the locked account with a key)",
           not chatty and len(terminals) == CLIENTS and all(t.output for t in terminals),
           f"{len(chatty)} of {CLIENTS} got text first" + (f", e.g. {chatty[0][:60]!r}" if chatty else ""))
    result(f"{CLIENTS} clients at once: notice, desktop, File menu, exit confirmation, status 0",
           len(good) == CLIENTS and shells == 0 and at_menu == CLIENTS and sessions == CLIENTS,
           f"{len(good)} of {CLIENTS} did; {sessions} nuvo processes at once" +
           ("; " + "; ".join(problems[:3]) if problems else ""))
    notices = [s.reached["notice"] * 1000 for s in to_menu if "notice" in s.reached]
    return memory, max(sessions, 1), notices


def connect_to_notice(*options, count=10):
    """Connect to notice, one client at a time."""
    times = []
    for _ in range(count):
        terminal = Terminal(ssh("-tt", *options), CLIENT_ENV)
        script = Script(terminal, TOUR, step_timeout=20)
        run_scripts([script], timeout=30)
        status = terminal.wait_exit(10)
        if script.failure or status != 0:
            result("one client alone takes the tour", False, script.failure or f"exit status {status}")
            return times
        times.append(script.reached["notice"] * 1000)
    result(f"one client alone takes the tour, {count} times in a row" + (f" ({' '.join(options)})" if options else ""),
           True)
    return times


# ---------------------------------------------------------------------------
# Asking for something else.

def tour_through(name, *options, command=(), port=PORT, key=True, user=USER):
    terminal = Terminal(ssh(*options, command=command, port=port, key=key, user=user), CLIENT_ENV)
    script = Script(terminal, TOUR, step_timeout=20)
    run_scripts([script], timeout=40)
    status = terminal.wait_exit(10)
    if status is None:
        terminal.kill()
        terminal.wait_exit(5)
    shell = SHELL_MARK.encode() in terminal.output
    result(name, not script.failure and status == 0 and not shell,
           script.failure or ("a shell answered" if shell else f"Nuvo, exit status {status}"))


def refused(name, command, stdin=subprocess.DEVNULL, expect=None):
    status, text = run_command(command, stdin=stdin)
    ok = status not in (None, 0) and no_listing(text) and (expect is None or expect in text)
    said = " / ".join(line.strip() for line in text.strip().splitlines()[-2:]) or "nothing"
    result(name, ok, f"status {status}, said: {said}")


class Target:
    """A listener a forward would reach: it must never see a connection."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.socket.setblocking(False)
        self.port = self.socket.getsockname()[1]

    def reached(self):
        try:
            connection, _ = self.socket.accept()
            connection.close()
            return True
        except BlockingIOError:
            return False


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_listening(port, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def read_some(connection, timeout=3.0):
    """What arrives before the peer closes or `timeout` passes."""
    connection.settimeout(timeout)
    data = b""
    try:
        while True:
            chunk = connection.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return data


def local_forward(target):
    port = free_port()
    client = subprocess.Popen(ssh("-N", "-L", f"127.0.0.1:{port}:127.0.0.1:{target.port}"),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        listening = wait_listening(port)
        answer = b""
        if listening:
            with socket.create_connection(("127.0.0.1", port), timeout=3) as connection:
                connection.sendall(b"hello\n")
                answer = read_some(connection)
        time.sleep(0.2)
        ok = not target.reached() and answer == b""
        result("-L: a local forward reaches nothing", ok,
               "the forward was refused" if ok else f"the target was reached, answer {answer!r}")
    finally:
        client.kill()
        client.wait()


def remote_forward(target):
    port = free_port()
    status, text = run_command(ssh("-N", "-o", "ExitOnForwardFailure=yes",
                                   "-R", f"127.0.0.1:{port}:127.0.0.1:{target.port}"))
    listening = wait_listening(port, timeout=0.5)
    ok = status not in (None, 0) and not listening and not target.reached()
    result("-R: a remote forward is refused", ok, f"status {status}, said: {text.strip()[-80:] or 'nothing'}")


def dynamic_forward(target):
    port = free_port()
    client = subprocess.Popen(ssh("-N", "-D", f"127.0.0.1:{port}"), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        answer = b""
        if wait_listening(port):
            with socket.create_connection(("127.0.0.1", port), timeout=3) as connection:
                connection.sendall(b"\x05\x01\x00")  # SOCKS 5, no authentication
                greeting = connection.recv(2)
                request = b"\x05\x01\x00\x01" + socket.inet_aton("127.0.0.1") + target.port.to_bytes(2, "big")
                connection.sendall(request)
                answer = read_some(connection)
            answer = greeting + answer
        time.sleep(0.2)
        # A granted connection answers 05 00; anything else, or nothing, is a refusal.
        granted = len(answer) >= 4 and answer[2:4] == b"\x05\x00"
        ok = not target.reached() and not granted
        result("-D: a SOCKS forward reaches nothing", ok, f"SOCKS answer {answer.hex() or 'none'}")
    finally:
        client.kill()
        client.wait()


def stdio_forward(target):
    status, text = run_command(ssh("-W", f"127.0.0.1:{target.port}"))
    ok = status not in (None, 0) and not target.reached()
    result("-W: a stdio forward is refused", ok, f"status {status}, said: {text.strip()[-80:] or 'nothing'}")


def one_session_a_connection():
    """MaxSessions 1: a multiplexing client's second session on the first
    one's connection is refused (ssh then opens a connection of its own,
    which is one more session like any other)."""
    mux = os.path.join(WORK, "mux")
    first = Terminal(ssh("-tt", "-o", "ControlMaster=yes", "-o", f"ControlPath={mux}"), CLIENT_ENV)
    second = None
    try:
        if not first.wait_for(*NOTICE, timeout=15):
            result("a second session on one connection is refused", False, "the first never got its notice")
            return
        second = Terminal(ssh("-tt", "-o", "ControlMaster=no", "-o", f"ControlPath={mux}"), CLIENT_ENV)
        deadline = time.monotonic() + 15
        while b"refused by peer" not in second.output and second.fd >= 0 and time.monotonic() < deadline:
            select.select([second], [], [], 0.1)
            second.read()
        text = second.output.decode("utf-8", "replace")
        said = next((line.strip() for line in text.splitlines() if "refused" in line), "no refusal")
        result("a second session on one connection is refused", "Session open refused by peer" in text, said)
    finally:
        for terminal in (first, second):
            if terminal:
                terminal.kill()
                terminal.wait_exit(5)


def listening_ports():
    """The TCP ports something listens on, from /proc/net/tcp and tcp6."""
    ports = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as rows:
                for row in list(rows)[1:]:
                    fields = row.split()
                    if fields[3] == "0A":  # LISTEN
                        ports.add(int(fields[1].rsplit(":", 1)[1], 16))
        except OSError:
            pass
    return ports


def agent_sockets(uid):
    """Sockets sshd made for a forwarded agent: /tmp/ssh-*/agent.* of the account."""
    found = []
    for entry in os.listdir("/tmp"):
        folder = os.path.join("/tmp", entry)
        if entry.startswith("ssh-") and os.path.isdir(folder) and os.stat(folder).st_uid == uid:
            found += [os.path.join(folder, name) for name in os.listdir(folder)]
    return found


def agent_x11_and_environment():
    """A client that forwards its agent and X11 and sends variables: the
    session gets no agent socket and no X11 display, and of the variables
    only TERM, LANG, LC_* and COLORTERM."""
    uid = int(subprocess.run(["id", "-u", USER], capture_output=True, text=True).stdout)
    agent_socket = os.path.join(WORK, "agent.sock")
    agent = subprocess.Popen(["ssh-agent", "-D", "-a", agent_socket], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    env = dict(CLIENT_ENV, SSH_AUTH_SOCK=agent_socket, DISPLAY="127.0.0.1:77", COLORTERM="truecolor",
               LC_TIME="C.UTF-8", NUVO_PROBE="1")
    ports_before = listening_ports()
    nuvo_before = set(nuvo_pids())
    terminal = Terminal(ssh("-tt", "-A", "-X", "-o", "SendEnv=NUVO_PROBE",
                            "-o", "SetEnv=LD_PRELOAD=/nonexistent.so NUVO_SET=1"), env)
    try:
        seen = terminal.wait_for(*NOTICE, timeout=15)
        pids = set(nuvo_pids()) - nuvo_before
        got = environment(pids.pop()) if len(pids) == 1 else {}
        x11 = sorted(port for port in listening_ports() - ports_before if 6000 <= port < 6100)
        sockets = agent_sockets(uid)
        wanted = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "COLORTERM": "truecolor", "LC_TIME": "C.UTF-8"}
        missing = [name for name, value in wanted.items() if got.get(name) != value]
        smuggled = [name for name in ("NUVO_PROBE", "NUVO_SET", "LD_PRELOAD", "SSH_AUTH_SOCK", "DISPLAY")
                    if name in got]
        result("-A and -X: no agent socket and no X11 display for the session",
               seen and not sockets and not x11,
               f"agent sockets {sockets or 'none'}, X11 ports {x11 or 'none'}")
        result("of the client's variables only TERM, LANG, LC_* and COLORTERM arrive",
               seen and bool(got) and not missing and not smuggled,
               f"missing {missing or 'none'}, let through {smuggled or 'none'}" if got else "no nuvo to look at")
    finally:
        terminal.kill()
        terminal.wait_exit(5)
        agent.kill()
        agent.wait()


# ---------------------------------------------------------------------------
# Clients that vanish.

def killed_mid_session(count=10):
    terminals = [Terminal(ssh("-tt"), CLIENT_ENV) for _ in range(count)]
    scripts = [Script(t, [(NOTICE, " ", "notice"), (DESKTOP, "a\r", "desktop"), (("Clock",), "c\r", "Applications"),
                          (("Present Date:",), None, "Clock")], step_timeout=30) for t in terminals]
    run_scripts(scripts, timeout=60)
    at_clock = [s.terminal for s in scripts if not s.failure]

    def times(terminal):
        rows = terminal.rows()
        return [rows[i + 1] for i, row in enumerate(rows[:-1]) if "Time:" in row and "came" not in row]

    first = [times(t) for t in at_clock]
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline and any(times(t) == seen for t, seen in zip(at_clock, first)):
        ready, _, _ = select.select(at_clock, [], [], 0.1)
        for terminal in ready:
            terminal.read()
    running = sum(1 for t, seen in zip(at_clock, first) if seen and times(t) != seen)
    before = len(nuvo_pids())
    killed = time.monotonic()
    for terminal in terminals:
        terminal.kill()
    left = nuvo_pids()
    while left and time.monotonic() - killed < 2.0:
        time.sleep(0.01)
        left = nuvo_pids()
    gone_after = time.monotonic() - killed
    finish(terminals, timeout=5)
    result(f"{count} clients killed while their Clock runs leave no nuvo within 2 s",
           running == count and before >= count and not left,
           f"{running} clocks running, {before} nuvo before, {len(left)} left after {gone_after * 1000:.0f} ms")
    return gone_after * 1000


def new_nuvo(before, timeout=5.0):
    """The one nuvo that was not among `before`, once there is one."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        new = set(nuvo_pids()) - before
        if len(new) == 1:
            return new.pop()
        time.sleep(0.05)
    return None


def frozen_clients(bound, connection_bound):
    """Clients that stop without closing: frozen by SIGSTOP at the desktop
    (nothing flowing) and in the Clock (a frame every second), and one in
    the Clock whose terminal stops reading while its ssh runs on. Each
    session's nuvo must be gone within `bound` seconds and its sshd
    processes (the connection) within `connection_bound`, as doc/ssh.md
    states; returns the seconds the slowest took."""
    kinds = [("frozen at the desktop", None, True),
             ("frozen in the Clock", "a\r", True),
             ("not reading, in the Clock", "a\r", False)]
    sessions = []
    for name, then, freeze in kinds:
        before = set(nuvo_pids())
        terminal = Terminal(ssh("-tt"), CLIENT_ENV)
        steps = [(NOTICE, " ", "notice"), (DESKTOP, then, "desktop")]
        if then:
            steps += [(("Clock",), "c\r", "Applications"), (("Present Date:",), None, "Clock")]
        script = Script(terminal, steps, step_timeout=30)
        run_scripts([script], timeout=60)
        pid = new_nuvo(before)
        table = processes()
        parent = table.get(pid, (0,))[0] if pid else 0
        sshds = [p for p in (parent, table.get(parent, (0,))[0]) if p > 1 and p not in SSHD_PIDS]
        sessions.append({"name": name, "terminal": terminal, "freeze": freeze, "pid": pid, "sshd": sshds,
                         "failure": script.failure})
    started = time.monotonic()
    for session in sessions:
        if session["freeze"]:
            session["terminal"].kill(signal.SIGSTOP)
        # The other client runs on, and its terminal is never read again.
    deadline = started + connection_bound + 10
    while time.monotonic() < deadline and not all("closed" in s for s in sessions):
        time.sleep(0.5)
        alive = set(processes())
        for session in sessions:
            if "ended" not in session and session["pid"] not in alive:
                session["ended"] = time.monotonic() - started
            if "closed" not in session and not any(p in alive for p in session["sshd"]):
                session["closed"] = time.monotonic() - started
    slowest = 0.0
    for session in sessions:
        session["terminal"].kill(signal.SIGKILL)
        session["terminal"].kill(signal.SIGCONT)
        session["terminal"].wait_exit(5)
        ended, closed = session.get("ended"), session.get("closed")
        ok = (not session["failure"] and session["pid"] is not None and len(session["sshd"]) == 2 and
              ended is not None and ended <= bound and closed is not None and closed <= connection_bound)
        if session["failure"] or session["pid"] is None:
            detail = session["failure"] or "no nuvo of its own"
        else:
            detail = (f"nuvo ended after {ended:.0f} s" if ended is not None else "nuvo still ran") + ", " + \
                     (f"the connection closed after {closed:.0f} s" if closed is not None else "the connection open")
        slowest = max(slowest, ended or 1e9)
        result(f"a client {session['name']}: nuvo gone within {bound} s, the connection within "
               f"{connection_bound} s", ok, detail)
    return slowest


# ---------------------------------------------------------------------------
# A flood of slow handshakes, and who may come in at all.

def descendants(root):
    table = processes()
    found = []
    for pid in table:
        ancestor = table[pid][0]
        while ancestor > 1 and ancestor != root:
            ancestor = table.get(ancestor, (0,))[0]
        if ancestor == root:
            found.append(pid)
    return found


def handshake_flood(port, sshd_pid, seconds=30):
    """40 addresses hold slow handshakes for 30 s; a client from a new
    address logs in every few seconds throughout, and sshd's memory (all its
    processes, PSS) stays bounded."""
    flood = ssh_common.Flood("127.0.0.1", port, seconds, [f"127.0.0.{10 + a}" for a in range(40)], per_address=10)
    flood.start()
    time.sleep(2)  # the flood at full strength
    tries, logins, most_kib, most_processes, worst = 0, 0, 0, 0, 0.0
    while flood.is_alive():
        before = set(nuvo_pids())
        started = time.monotonic()
        terminal = Terminal(ssh("-tt", "-b", "127.0.0.200", port=port), CLIENT_ENV)
        tries += 1
        if terminal.wait_for(*NOTICE, timeout=10):
            logins += 1
            worst = max(worst, time.monotonic() - started)
        pids = descendants(sshd_pid)
        most_processes = max(most_processes, len(pids))
        most_kib = max(most_kib, sum(pss_kib(pid) for pid in pids) + pss_kib(sshd_pid))
        terminal.kill()
        terminal.wait_exit(5)
        new = set(nuvo_pids()) - before
        deadline = time.monotonic() + 2
        while new & set(nuvo_pids()) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(max(0.0, 3 - (time.monotonic() - started)))
    flood.join()
    result(f"a flood of slow handshakes from 40 addresses for {seconds} s: a new address logs in throughout",
           tries >= seconds // 5 and logins == tries,
           f"{logins} of {tries} logins from 127.0.0.200 reached the notice, the slowest in {worst:.1f} s; "
           f"{flood.opened} flood connections opened, {flood.most_open} at most at once")
    result("sshd's memory stays bounded under the flood", most_kib <= FLOOD_MEMORY_MIB * 1024,
           f"at most {most_processes} sshd processes, {most_kib / 1024:.0f} MiB PSS in all "
           f"(bound {FLOOD_MEMORY_MIB} MiB)")
    return most_kib / 1024, most_processes


def other_account_refused():
    """The test's sshd admits its own account alone: another account of the
    machine with a valid key in its authorized_keys is refused."""
    command = ssh("-tt", command=[SHELL_COMMAND])
    command[command.index(f"{USER}@127.0.0.1")] = f"{OTHER_USER}@127.0.0.1"
    status, text = run_command(command)
    with open(os.path.join(WORK, "keys.log"), errors="replace") as log:
        because = f"User {OTHER_USER} from 127.0.0.1 not allowed because not listed in AllowUsers" in log.read()
    ok = status not in (None, 0) and no_listing(text) and "Permission denied" in text and because
    said = " / ".join(line.strip() for line in text.strip().splitlines()[-2:]) or "nothing"
    result("another account with a valid key is refused (AllowUsers)", ok,
           f"status {status}, said: {said}" + ("" if because else "; sshd's log does not say AllowUsers"))


# ---------------------------------------------------------------------------
# The wrapper's caps and fences, and nuvo's idle and lifetime limits, on the
# sshd with small ones.

def caps_ssh(source, *options):
    return ssh("-tt", *options, port=CAPS_PORT, source=source)


def keep_busy(terminals, seconds):
    """Waits `seconds`, pressing Down on each terminal every second (a key
    that changes nothing at the notice or the desktop), reading all."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for terminal in terminals:
            if terminal.fd >= 0 and terminal.status is None:
                try:
                    terminal.send("\x1b[B")
                except OSError:
                    pass
        pause = time.monotonic() + min(1.0, max(0.0, end - time.monotonic()))
        while time.monotonic() < pause:
            ready, _, _ = select.select([t for t in terminals if t.fd >= 0], [], [], 0.1)
            for terminal in ready:
                terminal.read()


def turned_away(source, words):
    """A client from `source` that must be told `words` and closed with the
    wrapper's status; (ok, what it said)."""
    terminal = Terminal(caps_ssh(source), CLIENT_ENV)
    told = terminal.wait_for(words, timeout=15)
    status = terminal.wait_exit(10)
    if status is None:
        terminal.kill()
        terminal.wait_exit(5)
    said = next((row.strip() for row in terminal.rows() if row.strip()), "nothing")
    return told and status == TURNED_AWAY and not terminal.has(*NOTICE), f"{said!r}, status {status}"


def limits(pid):
    """/proc/PID/limits: name -> (soft, hard) as written there."""
    found = {}
    try:
        with open(f"/proc/{pid}/limits") as rows:
            for row in list(rows)[1:]:
                name, soft, hard = row[:26].strip(), row[26:47].strip(), row[47:68].strip()
                found[name] = (soft, hard)
    except OSError:
        pass
    return found


def caps_and_fences():
    """CAPS_PER_SOURCE sessions from one address, the next from it told so in
    words; then sessions from other addresses up to CAPS_SESSIONS in all,
    the next told the host is full; and each session's nuvo runs with the
    wrapper's resource limits."""
    before = set(nuvo_pids())
    held = []

    def open_all(sources):
        for source in sources:
            terminal = Terminal(caps_ssh(source), CLIENT_ENV)
            held.append(terminal)
            if not terminal.wait_for(*NOTICE, timeout=15):
                said = next((row.strip() for row in terminal.rows() if row.strip()), "nothing")
                result("the caps: sessions up to the cap get in", False,
                       f"a client from {source} saw no notice but {said!r}; {len(set(nuvo_pids()) - before)} nuvo")
                return False
        return True

    if open_all(["127.0.0.2"] * CAPS_PER_SOURCE):
        ok, said = turned_away("127.0.0.2", "Nuvo is full for your address")
        result(f"a client over the cap for its address ({CAPS_PER_SOURCE}) is told so in words, "
               f"status {TURNED_AWAY}", ok, said)
    if open_all([f"127.0.0.{3 + i}" for i in range(CAPS_SESSIONS - CAPS_PER_SOURCE)]):
        result(f"the caps: {CAPS_SESSIONS} sessions get in, {CAPS_PER_SOURCE} of them from one address", True)
        ok, said = turned_away("127.0.0.99", "Nuvo is full here")
        result(f"a client over the cap in all ({CAPS_SESSIONS}) is told so in words, status {TURNED_AWAY}", ok, said)
        pids = sorted(set(nuvo_pids()) - before)
        wanted = {"Max cpu time": (str(CAPS_CPU), str(CAPS_CPU + 5)),
                  "Max address space": (str(CAPS_MEMORY_KIB * 1024),) * 2,
                  "Max processes": ("0", "0"), "Max file size": ("0", "0"), "Max core file size": ("0", "0")}
        wrong = [f"{pid}: {name} {limits(pid).get(name)}" for pid in pids for name, value in wanted.items()
                 if limits(pid).get(name) != value]
        result("each session's nuvo runs fenced: CPU seconds, address space, no processes, no files",
               len(pids) == CAPS_SESSIONS and not wrong,
               f"{len(pids)} nuvo; " + ("; ".join(wrong[:3]) if wrong else
                                        f"cpu {CAPS_CPU}/{CAPS_CPU + 5} s, {CAPS_MEMORY_KIB} KiB, 0, 0, 0"))
    for terminal in held:
        terminal.kill()
    finish(held, timeout=5)
    deadline = time.monotonic() + 5  # their nuvo gone too, before the next check counts sessions
    while set(nuvo_pids()) - before and time.monotonic() < deadline:
        time.sleep(0.05)


def pty_spare():
    """The wrapper alone on a terminal as the account, with more spare
    terminals asked for than the kernel has: it says so and ends."""
    env = dict(CLIENT_ENV, NUVO_PTY_SPARE="100000000", NUVO_PROGRAM=os.path.join(WORK, "bin", "nuvo"))
    terminal = Terminal(["runuser", "-u", USER, "--", "env", *[f"{k}={v}" for k, v in env.items() if k.startswith("NUVO_")],
                         os.path.join(WORK, "bin", "nuvo-session")], env)
    told = terminal.wait_for("Nuvo is full here (no terminals left)", timeout=10)
    status = terminal.wait_exit(10)
    result("with too few pseudo-terminals left the wrapper says so in words", told and status == TURNED_AWAY,
           f"status {status}")


def cpu_fence():
    """The wrapper alone on a terminal as the account, with a CPU limit of 1
    s: a stream of typed keys at the desktop (the dearest input there is)
    ends the session at the limit, and Nuvo gives the terminal back."""
    env = dict(CLIENT_ENV, NUVO_CPU="1", NUVO_PROGRAM=os.path.join(WORK, "bin", "nuvo"))
    terminal = Terminal(["runuser", "-u", USER, "--", "env", *[f"{k}={v}" for k, v in env.items() if k.startswith("NUVO_")],
                         os.path.join(WORK, "bin", "nuvo-session")], env)
    ok = terminal.wait_for(*NOTICE, timeout=10)
    terminal.send(" ")
    ok = ok and terminal.wait_for(*DESKTOP, timeout=10)
    started = time.monotonic()
    sent = 0
    while ok and terminal.wait_exit(0) is None and time.monotonic() - started < 20:
        try:
            sent += os.write(terminal.fd, b"a" * 4096)
        except BlockingIOError:
            pass
        except OSError:
            break
        ready, _, _ = select.select([terminal.fd], [], [], 0.01)
        if ready:
            terminal.read()
    took = time.monotonic() - started
    status = terminal.wait_exit(10)
    if status is None:
        terminal.kill()
        terminal.wait_exit(5)
    tail = bytes(terminal.output).rsplit(b"Command:", 1)[-1]
    handed_back = re.search(rb"\x1b\[\?([0-9]*;)*1000(;[0-9]*)*l", tail) is not None
    result("a session over its CPU seconds (1 s here) ends at the limit and gives the terminal back",
           ok and status is not None and status != 0 and took < 15 and handed_back,
           f"ended {took:.1f} s into a stream of {sent / 1024:.0f} KiB of keys, status {status}, " +
           ("modes put back" if handed_back else "modes left on"))


def idle_and_lifetime():
    """Three sessions at once on the caps sshd: one that gets no key after
    the notice must end after CAPS_IDLE s with its status and words; one that
    gets a key every second after CAPS_LIFETIME s; and one whose terminal
    never answers a question, frozen (SIGSTOP) in the Clock, must lose its
    nuvo after the idle time too. Returns the seconds the frozen one took."""
    before = set(nuvo_pids())
    idle = Terminal(caps_ssh("127.0.0.31"), CLIENT_ENV)
    busy = Terminal(caps_ssh("127.0.0.32"), CLIENT_ENV)
    frozen = Terminal(caps_ssh("127.0.0.33"), CLIENT_ENV, answers=False)
    frozen_script = Script(frozen, [(NOTICE, " ", "notice"), (DESKTOP, "a\r", "desktop"),
                                    (("Clock",), "c\r", "Applications"), (("Present Date:",), None, "Clock")],
                           step_timeout=15)
    run_scripts([frozen_script, Script(idle, [(NOTICE, None, "notice")]), Script(busy, [(NOTICE, None, "notice")])],
                timeout=20)
    frozen_pid = None
    for pid in set(nuvo_pids()) - before:
        if environment(pid).get("SSH_CONNECTION", "").startswith("127.0.0.33 "):
            frozen_pid = pid
    last_key = time.monotonic()
    frozen.kill(signal.SIGSTOP)
    # The busy one gets a key every second; the others nothing.
    end = min(idle.started, busy.started) + CAPS_LIFETIME + 15
    ended = {}
    while time.monotonic() < end and (len(ended) < 3):
        if busy.status is None:
            keep_busy([busy], 1)
        else:
            time.sleep(0.2)
        for name, terminal in (("idle", idle), ("busy", busy)):
            if name not in ended and terminal.wait_exit(0) is not None:
                ended[name] = time.monotonic() - terminal.started
        if "frozen" not in ended and (frozen_pid is None or frozen_pid not in processes()):
            ended["frozen"] = time.monotonic() - last_key
    frozen.kill(signal.SIGKILL)
    frozen.kill(signal.SIGCONT)
    frozen.wait_exit(5)
    for terminal in (idle, busy):
        if terminal.status is None:
            terminal.kill()
            terminal.wait_exit(5)
    margin = 8  # a busy machine, the handshake before the notice
    for name, terminal, limit, status, words in (
            ("idle", idle, CAPS_IDLE, IDLE_STATUS, "no key for"),
            ("busy", busy, CAPS_LIFETIME, LIFETIME_STATUS, "the session has lasted")):
        took = ended.get(name)
        text = terminal.output.decode("utf-8", "replace")
        # The mouse reporting Nuvo set (mode 1000) is reset after the notice.
        handed_back = re.search(r"\x1b\[\?([0-9]*;)*1000(;[0-9]*)*l", text.rsplit("Press any key!", 1)[-1]) is not None
        result(f"a session {'without keys' if name == 'idle' else 'with a key every second'} ends after its "
               f"{'idle time' if name == 'idle' else 'lifetime'} ({limit} s): status {status}, in words, "
               f"the terminal handed back",
               took is not None and limit - 1 <= took <= limit + margin and terminal.status == status and
               words in text and handed_back,
               (f"ended after {took:.1f} s" if took else "still ran") + f", status {terminal.status}, " +
               ("said so" if words in text else "said " + repr(terminal.rows()[0].strip() or "nothing")) +
               (", modes put back" if handed_back else ", modes left on"))
    took = ended.get("frozen")
    result(f"a client frozen in the Clock whose terminal never answered: nuvo gone after the idle time "
           f"({CAPS_IDLE} s)", not frozen_script.failure and frozen_pid is not None and took is not None and
           took <= CAPS_IDLE + margin,
           frozen_script.failure or (f"nuvo ended {took:.1f} s after the last key" if took else "nuvo still ran"))
    return took or 1e9


# ---------------------------------------------------------------------------

def figure(name, measured, goal, unit, means, lower_is_better=True):
    meets = measured <= goal if lower_is_better else measured >= goal
    print(f"  {name:<48} {measured:>9.2f} {unit:<4} {goal:>9.2f} {unit:<4} {'meets' if meets else 'MISSES':<6}  {means}")


ONLY = os.environ.get("NUVO_SSH_ONLY", "")  # a check's name: that one alone (while working on it)


def main():
    print(f"sshd on 127.0.0.1:{PORT} (keys only) and 127.0.0.1:{DEMO_PORT} (no password), account {USER}")
    if ONLY:
        {"frozen": lambda: frozen_clients(HANG_UP_BOUND, CONNECTION_BOUND),
         "flood": lambda: handshake_flood(FLOOD_PORT, FLOOD_SSHD_PID),
         "accounts": other_account_refused,
         "caps": lambda: (caps_and_fences(), pty_spare(), cpu_fence(), idle_and_lifetime())}[ONLY]()
        print(f"{passed} passed, {failed} failed")
        return 1 if failed else 0
    memory, sessions, crowd_notices = fifty_at_once()
    alone = connect_to_notice()
    # The client's default key exchange (sntrup761x25519, post-quantum) costs
    # the client most of its time; the classic one for comparison.
    alone_classic = connect_to_notice("-o", "KexAlgorithms=curve25519-sha256")

    tour_through("ssh -tt host 'command': Nuvo, not the command", "-tt", command=[SHELL_COMMAND])
    refused("ssh host 'command' without a terminal: refused", ssh(command=[SHELL_COMMAND]), expect="nuvo:")
    refused("ssh -T host (no terminal): refused", ssh("-T"), expect="not a terminal")
    # The forced command stands in for the subsystem too: Nuvo, without a
    # terminal, ends at once (its words go to the server's log, not back).
    refused("ssh -s host sftp (a subsystem): refused", ssh("-s", command=["sftp"]))
    target = Target()
    local_forward(target)
    remote_forward(target)
    dynamic_forward(target)
    stdio_forward(target)
    one_session_a_connection()
    agent_x11_and_environment()
    refused("keys only: a client without a key is turned away", ssh("-tt", key=False), stdin=subprocess.DEVNULL,
            expect="Permission denied")
    tour_through("anyone without a password: a client with no key takes the tour", "-tt", port=DEMO_PORT, key=False,
                 user=DEMO_USER)

    gone_ms = killed_mid_session()
    other_account_refused()
    flood_mib, flood_processes = handshake_flood(FLOOD_PORT, FLOOD_SSHD_PID)
    frozen_s = frozen_clients(HANG_UP_BOUND, CONNECTION_BOUND)
    caps_and_fences()
    pty_spare()
    cpu_fence()
    silent_s = idle_and_lifetime()
    left = nuvo_pids()
    result("no nuvo of the test's sessions is left at the end", not left, f"{len(left)} left")

    print()
    print(f"  {'figure':<48} {'measured':>14} {'goal':>14} {'':<6}  goal means")
    nuvo_mib = memory["nuvo"] / sessions / 1024
    sshd_mib = memory["sshd"] / sessions / 1024
    figure("PSS per session: nuvo", nuvo_mib, 4.0, "MiB", f"{sessions} sessions at once, at the File menu")
    print(f"  {'PSS per session: sshd (its 2 processes)':<48} {sshd_mib:>9.2f} MiB  {'':>14} {'':<6}  "
          f"OpenSSH's share, no goal")
    print(f"  {'PSS per session: all':<48} {nuvo_mib + sshd_mib:>9.2f} MiB  {'':>14} {'':<6}  "
          f"what a session costs the machine")
    print(f"  {'page tables per session (kernel, beyond PSS)':<48} "
          f"{memory['page tables'] / sessions / 1024:>9.2f} MiB  {'':>14} {'':<6}  the 3 processes' VmPTE, no goal")
    for label, times in (("default key exchange", alone), ("curve25519-sha256", alone_classic)):
        if times:
            figure(f"connect to notice, median: {label}", statistics.median(times), 200.0, "ms",
                   f"loopback, {len(times)} connections one after another")
            figure(f"connect to notice, worst: {label}", max(times), 200.0, "ms", "the same connections")
    if crowd_notices:
        print(f"  {'connect to notice, ' + str(CLIENTS) + ' at once, worst':<48} {max(crowd_notices):>9.2f} ms   "
              f"{'':>14} {'':<6}  all connecting in the same instant, no goal")
    print(f"  {'kill to no nuvo left':<48} {gone_ms:>9.2f} ms   {2000.0:>9.2f} ms   "
          f"{'meets' if gone_ms <= 2000 else 'MISSES':<6}  within 2 s")
    figure("sshd under the flood, PSS of all its processes", flood_mib, FLOOD_MEMORY_MIB, "MiB",
           f"{flood_processes} processes at most, 40 addresses x 10 slow handshakes")
    figure("frozen or not reading to its nuvo gone, slowest", frozen_s, HANG_UP_BOUND, "s",
           "doc/ssh.md: within 45 s")
    figure("frozen, never answering, to its nuvo gone", silent_s, CAPS_IDLE + 8, "s",
           f"the idle limit, {CAPS_IDLE} s here (15 min by default)")
    print()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
