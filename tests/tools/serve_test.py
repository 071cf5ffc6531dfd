#!/usr/bin/env python3
"""./build.sh serve's server (tools/serve.py): where it listens (127.0.0.1,
or the address --host names), what it says of an address or port it cannot
have, and build.sh's refusal of a serve line it cannot read."""
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.join(HERE, "..", "..")
SERVE = os.path.join(REPO, "tools", "serve.py")


def free_port(host):
    with socket.socket() as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


def answers(host, port):
    """The page's body and headers from host:port, or None when nothing listens there."""
    try:
        with urllib.request.urlopen(f"http://{host}:{port}/", timeout=5) as reply:
            return reply.read().decode(), reply.headers
    except OSError:
        return None


class Listening(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        with open(os.path.join(self.folder, "index.html"), "w", encoding="utf-8") as f:
            f.write("the page")

    def serve(self, *args):
        server = subprocess.Popen([sys.executable, SERVE, *args, self.folder],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(server.stdout.close)
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        first = server.stdout.readline()
        return server, first

    def wait_for(self, host, port):
        for _ in range(50):
            got = answers(host, port)
            if got:
                return got
            time.sleep(0.1)
        return None

    def test_each_address_asked_for_and_only_there(self):
        # 127.0.0.2 is loopback too, but another address than the default one.
        cases = [([], "127.0.0.1", "127.0.0.2", "http://127.0.0.1:"),
                 (["--host", "127.0.0.2"], "127.0.0.2", "127.0.0.1", "http://127.0.0.2:")]
        for args, there, elsewhere, said in cases:
            with self.subTest(args=args):
                port = free_port(there)
                _, first = self.serve(*args, str(port))
                self.assertIn(f"{said}{port}/", first)
                got = self.wait_for(there, port)
                self.assertIsNotNone(got, f"nothing answered on {there}:{port}")
                body, headers = got
                self.assertEqual(body, "the page")
                self.assertIn("frame-ancestors 'none'", headers["Content-Security-Policy"])
                self.assertIsNone(answers(elsewhere, port), f"{elsewhere}:{port} answered too")

    def test_another_machines_address_gets_the_preview_note(self):
        port = free_port("127.0.0.1")
        server, first = self.serve("--host", "0.0.0.0", str(port))
        self.assertIn("every other address of this machine", first)
        self.assertIn("preview server, not a host", server.stdout.readline())
        self.assertIsNotNone(self.wait_for("127.0.0.1", port))

    def test_what_it_cannot_have_is_one_line_and_status_1(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            cases = [(["--check", str(port)], f"port {port} on 127.0.0.1 is taken"),
                     ([str(port), self.folder], f"port {port} on 127.0.0.1 is taken"),
                     # TEST-NET-1: no machine has it.
                     (["--host", "192.0.2.1", "--check", "8000"], "192.0.2.1 is not an address of this machine"),
                     (["--host", "no-such-host.invalid", "--check", "8000"], "cannot listen on 'no-such-host.invalid'")]
            for args, said in cases:
                with self.subTest(args=args):
                    run = subprocess.run([sys.executable, SERVE, *args], capture_output=True, text=True, timeout=30)
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(said, run.stderr)
                    self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                    self.assertEqual(run.stdout, "")

    def test_build_sh_refuses_a_serve_line_it_cannot_read(self):
        # Refused before anything is installed or built.
        cases = [(["--host"], "--host needs an address"),
                 (["--host", ""], "--host needs an address"),
                 (["--host", "127.0.0.1", "8000", "8001"], "usage:"),
                 (["8000", "--host", "127.0.0.1"], "usage:"),
                 (["--host", "127.0.0.1", "http"], "'http' is not a port number")]
        for args, said in cases:
            with self.subTest(args=args):
                run = subprocess.run([os.path.join(REPO, "build.sh"), "serve", *args],
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2)
                self.assertIn(said, run.stderr)


if __name__ == "__main__":
    unittest.main()
