#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 at the given port (./build.sh serve).

    tools/serve.py [--host ADDR] PORT FOLDER     serve until Ctrl+C
    tools/serve.py [--host ADDR] --check PORT    only see that the port is free

--host listens on another address than 127.0.0.1 (0.0.0.0 or :: for every
one), for a browser on another machine: a preview server, not a host. A port
that is taken, or an address this machine does not have, is said in one
line, and the status is 1.

It sends the headers a careful host would: the page's own content security
policy (from index.html) with frame-ancestors 'none', which only a header
can carry; nosniff; a year's cache lifetime for the files named by their
content hash, which never change, and none for index.html and the service
worker, which name them. The page needs none of these to work.
"""
import errno
import functools
import http.server
import ipaddress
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


def listening_address(host, port):
    """The family and socket address to bind for HOST and PORT; exits with
    one line when HOST is no address or name this machine can listen on."""
    try:
        found = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)
    except (socket.gaierror, UnicodeError) as error:
        sys.exit(f"build.sh serve: cannot listen on '{host}' ({error}); "
                 f"give an address of this machine, such as 0.0.0.0")
    family, _, _, _, address = found[0]
    return family, address


def url_host(host):
    return f"[{host}]" if ":" in host else host


def cannot_bind(host, port, error):
    if error.errno == errno.EADDRNOTAVAIL:
        sys.exit(f"build.sh serve: {host} is not an address of this machine ({error.strerror}); "
                 f"give one of its own, or 0.0.0.0 for every one")
    sys.exit(f"build.sh serve: port {port} on {host} is taken ({error.strerror}); "
             f"give another: ./build.sh serve PORT")


def is_loopback(address):
    return ipaddress.ip_address(address[0].split("%", 1)[0]).is_loopback


def main(argv):
    args = argv[1:]
    host = "127.0.0.1"
    if len(args) >= 2 and args[0] == "--host":
        host, args = args[1], args[2:]
    check = len(args) == 2 and args[0] == "--check"
    if not check and len(args) != 2:
        sys.exit("usage: tools/serve.py [--host ADDR] PORT FOLDER | [--host ADDR] --check PORT")
    port = int(args[1] if check else args[0])
    family, address = listening_address(host, port)
    if check:
        with socket.socket(family) as probe:
            # As the server binds: a port some connection has just left is free.
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(address)
            except OSError as error:
                cannot_bind(host, port, error)
        return 0
    folder = args[1]
    handler = functools.partial(CarefulHost, directory=folder)
    server_class = type("Server", (http.server.ThreadingHTTPServer,), {"address_family": family})
    try:
        server = server_class(address[:2], handler)
    except OSError as error:
        cannot_bind(host, port, error)
    if ipaddress.ip_address(address[0].split("%", 1)[0]).is_unspecified:
        print(f"Nuvo is at http://{socket.gethostname()}:{port}/ and every other address of this machine "
              f"(Ctrl+C stops the server)", flush=True)
    else:
        print(f"Nuvo is at http://{url_host(host)}:{port}/ (Ctrl+C stops the server)", flush=True)
    if not is_loopback(address):
        print("This is a preview server, not a host: to offer the page to others, put build-web/site/ "
              "on a real web server.", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
