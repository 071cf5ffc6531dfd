#!/usr/bin/env python3
"""The checks of tests/ssh/fleet.sh against its three hosts and HAProxy.

Every client logs in through the balancer from a loopback address of its
own (127.0.1.1 on), as people arrive from many addresses. One line a check,
the figures, and a last line "N passed, N failed".
"""
import os
import signal
import socket
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nuvo_pty import NOTICE, Script, Terminal, run_scripts  # noqa: E402
import ssh_common  # noqa: E402

PORT = int(os.environ["NUVO_FLEET_PORT"])
BALANCER = os.environ["NUVO_FLEET_BALANCER"]
HOSTS = os.environ["NUVO_FLEET_HOSTS"].split()
USER = os.environ["NUVO_FLEET_USER"]
KEY = os.environ["NUVO_FLEET_KEY"]
KNOWN_HOSTS = os.environ["NUVO_FLEET_KNOWN_HOSTS"]
WORK = os.environ["NUVO_FLEET_WORK"]
SSHD_PIDS = [int(pid) for pid in os.environ["NUVO_FLEET_SSHD_PIDS"].split()]
HAPROXY_PID = int(os.environ["NUVO_FLEET_HAPROXY_PID"])
SESSIONS = int(os.environ.get("NUVO_FLEET_SESSIONS", "300"))
NEW_LOGINS = int(os.environ.get("NUVO_FLEET_NEW_LOGINS", "30"))
AT_ONCE = int(os.environ.get("NUVO_FLEET_AT_ONCE", "25"))  # logins under way at a time
FLOOD_ADDRESSES = int(os.environ.get("NUVO_FLEET_FLOOD_ADDRESSES", "200"))
FLOOD_SECONDS = int(os.environ.get("NUVO_FLEET_FLOOD_SECONDS", "20"))
# doc/ssh.md: a dead host's sessions are closed within about 4 s (health
# checks a second apart, 2 s each, 2 failures); with a margin for 2 busy cores.
HOST_DOWN_BOUND = 10.0
PER_SOURCE = 4  # data/ssh/haproxy.cfg: connections at once from one address

CLIENT_ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
CLIENT_ENV.pop("LC_ALL", None)

checks = ssh_common.Checks()
result = checks.result


def address(n):
    """The n-th client address (n from 0): 127.0.1.1, 127.0.1.2, ..."""
    return f"127.0.{1 + (n // 250)}.{1 + n % 250}"


def ssh(source):
    return ["ssh", "-F", "/dev/null", "-p", str(PORT), "-b", source, "-i", KEY, "-o", "IdentitiesOnly=yes",
            "-o", f"UserKnownHostsFile={KNOWN_HOSTS}", "-o", "StrictHostKeyChecking=yes", "-o", "BatchMode=yes",
            "-o", "LogLevel=ERROR", "-o", "ConnectTimeout=15", "-o", "KexAlgorithms=curve25519-sha256",
            "-tt", f"{USER}@{BALANCER}"]


def host_of(pid, table):
    """The index of the host whose sshd the process runs under, or None."""
    ancestor = table.get(pid, (0,))[0]
    while ancestor > 1:
        if ancestor in SSHD_PIDS:
            return SSHD_PIDS.index(ancestor)
        ancestor = table.get(ancestor, (0,))[0]
    return None


def sessions_by_host():
    """{host index: [nuvo pids]}."""
    table = ssh_common.processes()
    found = {i: [] for i in range(len(HOSTS))}
    for pid, (_, name, _) in table.items():
        if name == "nuvo":
            host = host_of(pid, table)
            if host is not None:
                found[host].append(pid)
    return found


def log_in(sources, timeout):
    """Opens a session from each address, AT_ONCE under way at a time, each
    to its start-up notice; (terminals, scripts)."""
    terminals, scripts = [], []
    deadline = time.monotonic() + timeout
    pending = list(sources)
    while pending and time.monotonic() < deadline:
        batch = [Terminal(ssh(source), CLIENT_ENV) for source in pending[:AT_ONCE]]
        pending = pending[AT_ONCE:]
        batch_scripts = [Script(t, [(NOTICE, None, "notice")], step_timeout=30) for t in batch]
        run_scripts(batch_scripts, timeout=max(1.0, deadline - time.monotonic()))
        terminals += batch
        scripts += batch_scripts
    return terminals, scripts


def per_source_limit():
    """From one address: PER_SOURCE connections get sshd's banner through
    the balancer, the next is closed at once."""
    source = "127.0.3.1"
    connections, banners = [], []
    for _ in range(PER_SOURCE + 1):
        connection = socket.socket()
        connection.bind((source, 0))
        connection.settimeout(5)
        connections.append(connection)
        try:  # a connection over the limit is closed, or reset, at any point here
            connection.connect((BALANCER, PORT))
            connection.sendall(b"SSH-2.0-NuvoFleetTest\r\n")
            banners.append(connection.recv(64).startswith(b"SSH-2.0-"))
        except OSError:
            banners.append(False)
    for connection in connections:
        connection.close()
    result(f"the balancer's per-address limit: {PER_SOURCE} connections from one address, the next closed",
           banners == [True] * PER_SOURCE + [False], f"banners {banners}")


def stop_host(index):
    """Stops every process of the host (SIGSTOP: a host that hangs, or whose
    link is gone, answers nothing and closes nothing); the pids and when."""
    table = ssh_common.processes()
    theirs = [pid for pid in table if pid == SSHD_PIDS[index] or ssh_common.descends(pid, SSHD_PIDS[index], table)]
    stopped = time.monotonic()
    for pid in theirs:
        try:
            os.kill(pid, signal.SIGSTOP)
        except ProcessLookupError:
            pass
    return theirs, stopped


def main():
    print(f"HAProxy on {BALANCER}:{PORT} in front of {', '.join(HOSTS)}; {SESSIONS} sessions, "
          f"{AT_ONCE} logging in at a time")
    started = time.monotonic()
    terminals, scripts = log_in([address(n) for n in range(SESSIONS)], timeout=180)
    took = time.monotonic() - started
    reached = [s for s in scripts if not s.failure]
    latencies = sorted(s.reached["notice"] * 1000 for s in reached)
    by_host = sessions_by_host()
    counts = [len(by_host[i]) for i in range(len(HOSTS))]
    even = all(abs(c - SESSIONS / len(HOSTS)) <= max(2, SESSIONS * 0.05) for c in counts)
    problems = sorted({s.failure for s in scripts if s.failure})
    result(f"{SESSIONS} sessions through the balancer, each from its own address, reach the notice",
           len(reached) == SESSIONS, f"{len(reached)} of {SESSIONS} in {took:.0f} s" +
           ("; " + "; ".join(problems[:2]) if problems else ""))
    result("the sessions are spread evenly over the three hosts", even and sum(counts) == len(reached),
           " / ".join(str(c) for c in counts))
    memory = ssh_common.session_memory(SSHD_PIDS)
    per_source_limit()

    # The stopped host's clients are those whose connection ends.
    victim = 1
    their_count = counts[victim]
    theirs, stopped = stop_host(victim)
    live = [t for t, s in zip(terminals, scripts) if not s.failure]
    ended = {}
    deadline = stopped + HOST_DOWN_BOUND + 20
    while time.monotonic() < deadline and len(ended) < their_count:
        for terminal in live:
            if id(terminal) not in ended and terminal.wait_exit(0) is not None:
                ended[id(terminal)] = time.monotonic() - stopped
        time.sleep(0.1)
    # A moment more: a session of another host that ended too would show now.
    time.sleep(1)
    for terminal in live:
        if id(terminal) not in ended and terminal.wait_exit(0) is not None:
            ended[id(terminal)] = time.monotonic() - stopped
    slowest = max(ended.values()) if ended else float("inf")
    after = sessions_by_host()
    others_kept = all(set(by_host[i]) <= set(after[i]) for i in range(len(HOSTS)) if i != victim)
    said = sum(1 for t in live if id(t) in ended and b"closed by remote host" in t.output)
    result(f"host {victim + 1} stopped: its {their_count} sessions end within {HOST_DOWN_BOUND:.0f} s, "
           "the others' run on", len(ended) == their_count and slowest <= HOST_DOWN_BOUND and others_kept,
           f"{len(ended)} ended, the slowest after {slowest:.1f} s, {said} told \"closed by remote host\"; "
           f"the other hosts kept {'all' if others_kept else 'NOT all'} of theirs")
    left_modes = sum(1 for t in live if id(t) in ended and b"\x1b[?1000;1006h" in t.output and
                     b"\x1b[?1000;1006l" not in t.output.rsplit(b"\x1b[?1000;1006h", 1)[-1])
    print(f"  (of those, {left_modes} terminals were left with mouse reporting on: nobody was left to put "
          "it back; `reset` does)")

    # New logins now land on the two live hosts, and none is lost.
    before = {i: set(p) for i, p in sessions_by_host().items()}
    new_terminals, new_scripts = log_in([address(SESSIONS + n) for n in range(NEW_LOGINS)], timeout=90)
    now = sessions_by_host()
    landed = [len(set(now[i]) - before[i]) for i in range(len(HOSTS))]
    got_in = sum(1 for s in new_scripts if not s.failure)
    result(f"{NEW_LOGINS} new logins after the stop all get in, on the two live hosts",
           got_in == NEW_LOGINS and landed[victim] == 0 and sum(landed) == NEW_LOGINS,
           f"{got_in} of {NEW_LOGINS} reached the notice; landed " + " / ".join(str(n) for n in landed))

    for terminal in terminals + new_terminals:
        terminal.kill()
    for terminal in terminals + new_terminals:
        terminal.wait_exit(5)
    # The stopped host, woken and its sessions ended (only the test's own
    # processes); its listening sshd is left to fleet.sh's end.
    for pid in theirs:
        for sig in (signal.SIGCONT, signal.SIGKILL):
            try:
                if sig == signal.SIGCONT or pid != SSHD_PIDS[victim]:
                    os.kill(pid, sig)
            except ProcessLookupError:
                pass

    # A flood of slow handshakes from many addresses, through the balancer.
    flood = ssh_common.Flood(BALANCER, PORT, FLOOD_SECONDS, [f"127.0.4.{1 + a}" for a in range(FLOOD_ADDRESSES)],
                             per_address=2)
    flood.start()
    time.sleep(2)
    tries, logins, worst, on_hosts = 0, 0, 0.0, 0
    n = 0
    while flood.is_alive():
        # Handshakes waiting on the hosts: the flood's would show here.
        on_hosts = max(on_hosts, ssh_common.unauthenticated(SSHD_PIDS))
        begun = time.monotonic()
        terminal = Terminal(ssh(f"127.0.5.{1 + n % 250}"), CLIENT_ENV)
        n += 1
        tries += 1
        if terminal.wait_for(*NOTICE, timeout=15):
            logins += 1
            worst = max(worst, time.monotonic() - begun)
        terminal.kill()
        terminal.wait_exit(5)
        time.sleep(max(0.0, 2 - (time.monotonic() - begun)))
    flood.join()
    result(f"a flood of slow handshakes from {FLOOD_ADDRESSES} addresses x 2 for {FLOOD_SECONDS} s: "
           "a newcomer logs in throughout, none of the flood reaches a host",
           tries >= FLOOD_SECONDS // 3 and logins == tries and on_hosts <= 2,
           f"{logins} of {tries} reached the notice, the slowest in {worst:.1f} s; {flood.opened} flood "
           f"connections opened, {flood.most_open} at most at once; at most {on_hosts} handshakes waiting on the "
           "hosts")

    print()
    print("  figure                                              measured")
    print(f"  sessions held at once                               {len(reached):>8}")
    if latencies:
        p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
        print(f"  connect to notice, median                           {statistics.median(latencies):>8.0f} ms "
              f"({AT_ONCE} logging in at a time)")
        print(f"  connect to notice, p99                              {p99:>8.0f} ms")
    sessions_held = max(1, sum(counts))
    print(f"  PSS per session: nuvo / sshd / all                  {memory['nuvo'] / sessions_held / 1024:>8.2f} / "
          f"{memory['sshd'] / sessions_held / 1024:.2f} / "
          f"{(memory['nuvo'] + memory['sshd']) / sessions_held / 1024:.2f} MiB")
    print(f"  HAProxy's PSS                                       {ssh_common.pss_kib(HAPROXY_PID) / 1024:>8.1f} MiB "
          f"for {len(reached)} sessions")
    print(f"  sessions per host                                   {' / '.join(str(c) for c in counts)}")
    print(f"  a stopped host's sessions ended, slowest            {slowest:>8.1f} s  (bound "
          f"{HOST_DOWN_BOUND:.0f} s)")
    print(f"  new logins after the stop, per host                 {' / '.join(str(n) for n in landed)}")
    print(f"  newcomers through the {FLOOD_ADDRESSES}-address flood                 {logins:>4} of {tries}")
    print()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
