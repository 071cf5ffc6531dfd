#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 at the given port (./build.sh serve).

    tools/serve.py PORT FOLDER     serve until Ctrl+C
    tools/serve.py --check PORT    only see that the port is free

A port that is taken is said in one line, and the status is 1.
"""
import functools
import http.server
import socket
import sys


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
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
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
