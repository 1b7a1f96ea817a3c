#!/usr/bin/env python3
"""A small HTTP server on the loopback address for the network tests.

Prints "PORT <n>" once it listens and ends when its standard input closes.
Serves the files of the folder given as the first argument under /file/NAME
and a few hostile behaviours (see the routes below). With "--tls CERT KEY"
after the folder it speaks HTTPS.
"""
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
COUNTED = []  # the news band's /counted requests
COUNTED_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_body(302, b"moved", "text/plain", {"Location": location})

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = [p for p in url.path.split("/") if p]
        route = parts[0] if parts else ""
        try:
            if route == "file" and len(parts) >= 2:
                name = urllib.parse.unquote("/".join(parts[1:]))
                path = os.path.normpath(os.path.join(ROOT, name))
                if not path.startswith(ROOT + os.sep) or not os.path.isfile(path):
                    return self.send_body(404, b"not found", "text/plain")
                with open(path, "rb") as f:
                    return self.send_body(200, f.read())
            if route == "agent":  # echoes the user agent
                return self.send_body(200, self.headers.get("User-Agent", "").encode(), "text/plain")
            if route == "loop":  # /loop/N redirects to /loop/N+1 for ever
                n = int(parts[1]) if len(parts) > 1 else 0
                return self.redirect("/loop/%d" % (n + 1))
            if route == "hops":  # /hops/N redirects N times, then answers "arrived"
                n = int(parts[1]) if len(parts) > 1 else 0
                if n > 0:
                    return self.redirect("/hops/%d" % (n - 1))
                return self.send_body(200, b"arrived", "text/plain")
            if route == "to":  # redirects to the address in ?u=
                return self.redirect(query.get("u", [""])[0])
            if route == "status":
                return self.send_body(int(parts[1]), b"status", "text/plain")
            if route == "big":  # ?n bytes, no length announced
                n = int(query.get("n", ["0"])[0])
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                chunk = b"x" * 65536
                while n > 0:
                    self.wfile.write(chunk[: min(n, len(chunk))])
                    n -= len(chunk)
                return
            if route == "smalllie":  # announces 10 bytes, never trusted for sizing
                self.send_response(200)
                self.send_header("Content-Length", "10")
                self.end_headers()
                self.wfile.write(b"0123456789")
                return
            if route == "trickle":  # one byte a second
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                for _ in range(100000):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(1)
                return
            if route == "stall":  # accepts and says nothing
                time.sleep(600)
                return
            # ---- the news band's cases: addresses a headline names, counted ----
            if route == "counted":  # counts the request, then 404
                with COUNTED_LOCK:
                    COUNTED.append(url.path)
                return self.send_body(404, b"not found", "text/plain")
            if route == "count":  # how many /counted requests arrived
                with COUNTED_LOCK:
                    return self.send_body(200, str(len(COUNTED)).encode(), "text/plain")
            # ---- end of the news band's routes ----
            return self.send_body(404, b"not found", "text/plain")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) >= 5 and sys.argv[2] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closed the pipe: end
    os._exit(0)


if __name__ == "__main__":
    main()
