"""What tests/ssh/ssh_test.py and fleet_test.py share: the checks' tally,
the process table, memory, and a flood of slow handshakes."""
import os
import socket
import threading
import time


class Checks:
    """One line a check, "PASS  name: detail" or "FAIL  ..."; the tally."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def result(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        print(f"{'PASS' if ok else 'FAIL'}  {name}" + (f": {detail}" if detail else ""), flush=True)


def processes():
    """pid -> (parent, command name, uid) for every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            table[int(entry)] = (int(fields["PPid"]), fields["Name"].strip(), int(fields["Uid"].split()[0]))
        except (OSError, KeyError, ValueError):
            pass
    return table


def descends(pid, root, table):
    """True when `root` is an ancestor of `pid`."""
    ancestor = table.get(pid, (0,))[0]
    while ancestor > 1:
        if ancestor == root:
            return True
        ancestor = table.get(ancestor, (0,))[0]
    return False


def environment(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            pairs = environ.read().split(b"\0")
    except OSError:
        return {}
    return dict(pair.decode("utf-8", "replace").split("=", 1) for pair in pairs if b"=" in pair)


def kib(path, field, pid):
    """A "Field: N kB" line of /proc/PID/<path>; 0 when the process is gone."""
    try:
        with open(f"/proc/{pid}/{path}") as lines:
            for line in lines:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pss_kib(pid):
    return kib("smaps_rollup", "Pss", pid)


def session_memory(sshd_pids):
    """PSS in KiB of the processes below the given sshd: {"nuvo": .., "sshd": ..}."""
    table = processes()
    memory = {"nuvo": 0, "sshd": 0}
    for pid, (_, name, _) in table.items():
        if any(descends(pid, root, table) for root in sshd_pids):
            # sshd runs under the name of the link it was started by (sshd-nuvo-...)
            memory["nuvo" if name == "nuvo" else "sshd"] += pss_kib(pid)
    return memory


def unauthenticated(sshd_pids):
    """The sshd processes below the listeners that run no session (no nuvo below them)."""
    table = processes()
    below = [pid for pid in table if any(descends(pid, root, table) for root in sshd_pids)]
    with_nuvo = {table[pid][0] for pid in below if table[pid][1] == "nuvo"}
    parents = {table[pid][0] for pid in with_nuvo}
    return sum(1 for pid in below if table[pid][1].startswith("sshd") and table[pid][0] in sshd_pids and
               pid not in parents and pid not in with_nuvo)


class Flood(threading.Thread):
    """Connections from the given loopback addresses, `per_address` each,
    that send one byte of a handshake every 5 s; one that the other end
    closes is opened again a second later. Runs `seconds` and stops."""

    def __init__(self, host, port, seconds, addresses, per_address=2):
        super().__init__(daemon=True)
        self.host, self.port, self.seconds = host, int(port), seconds
        self.slots = [a for a in addresses for _ in range(per_address)]
        self.opened = 0
        self.most_open = 0

    def open(self, address):
        connection = socket.socket()
        connection.setblocking(False)
        connection.bind((address, 0))
        connection.connect_ex((self.host, self.port))
        self.opened += 1
        return connection

    def run(self):
        end = time.monotonic() + self.seconds
        live = {}  # socket -> [slot, next send]
        waiting = []  # (when, slot): closed by the other end, opened again a second later
        for slot, address in enumerate(self.slots):
            live[self.open(address)] = [slot, time.monotonic()]
        while time.monotonic() < end:
            now = time.monotonic()
            for connection, state in list(live.items()):
                closed = False
                try:
                    if connection.recv(4096) == b"":
                        closed = True
                except BlockingIOError:
                    pass
                except OSError:
                    closed = True
                if not closed and now >= state[1]:
                    try:
                        connection.send(b"S")
                        state[1] = now + 5
                    except BlockingIOError:
                        pass
                    except OSError:
                        closed = True
                if closed:
                    connection.close()
                    del live[connection]
                    waiting.append((now + 1, state[0]))
            while waiting and waiting[0][0] <= now:
                _, slot = waiting.pop(0)
                live[self.open(self.slots[slot])] = [slot, now]
            self.most_open = max(self.most_open, len(live))
            time.sleep(0.1)
        for connection in live:
            connection.close()
