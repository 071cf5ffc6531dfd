#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 at the given port (./build.sh serve).

    tools/serve.py PORT FOLDER     serve until Ctrl+C
    tools/serve.py --check PORT    only see that the port is free

A port that is taken is said in one line, and the status is 1.

It sends the headers a careful host would: the page's own content security
policy (from index.html) with frame-ancestors 'none', which only a header
can carry; nosniff; a year's cache lifetime for the files named by their
content hash, which never change, and none for index.html and the service
worker, which name them. The page needs none of these to work.
"""
import functools
import http.server
import os
import re
import socket
import sys

HASHED = re.compile(r"^[\w-]+\.[0-9a-f]{12}\.[\w.]+$")


def page_policy(folder):
    """The policy index.html states in its meta element, and frame-ancestors."""
    try:
        with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
            found = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', f.read())
    except OSError:
        found = None
    policy = found.group(1) if found else "default-src 'self'"
    return policy + "; frame-ancestors 'none'"


class CarefulHost(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        self.send_header("Content-Security-Policy", page_policy(self.directory))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        if HASHED.match(name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def taken(port, error):
    sys.exit(f"build.sh serve: port {port} on 127.0.0.1 is taken ({error.strerror}); "
             f"give another: ./build.sh serve PORT")


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        port = int(argv[2])
        with socket.socket() as probe:
            # As the server binds: a port some connection has just left is free.
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(("127.0.0.1", port))
            except OSError as error:
                taken(port, error)
        return 0
    port, folder = int(argv[1]), argv[2]
    handler = functools.partial(CarefulHost, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        taken(port, error)
    print(f"Nuvo is at http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
