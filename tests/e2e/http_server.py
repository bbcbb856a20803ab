#!/usr/bin/python3
"""A static HTTP server on 127.0.0.1 for end-to-end tests.

Serves one folder on a free port (or on --port), which it writes to --port-file once it listens,
over HTTPS when given --certificate (a PEM file holding the certificate and its key), and
appends every request to --log as one JSON object a line:
    {"method": "GET", "path": "/index.html?x=1", "cookie": "a=b" or null, "host": "..."}
Responses are never cached (Cache-Control: no-store), so every load reaches the log.

Any path takes ?server_delay=SECONDS (alone or among other parameters, which stay the page's
own): the answer comes that much later, as from a slow server.

Three paths are special: /set-cookie?NAME=VALUE[&max_age=SECONDS][&path=PATH][&redirect=URL]
answers with a Set-Cookie header (and an empty page, or a redirect),
/status?code=NUMBER answers with that status and a page of the server's own, and
/attachment?name=FILE answers with a short text that asks to be saved as FILE
(Content-Disposition: attachment).

With --header-line-limit BYTES it refuses a request any of whose header lines is longer, as
servers with ordinary limits do (nginx and Apache take 8 KB a line): with 431 (Request Header
Fields Too Large), or with --header-refusal 400 as nginx words it (400 "Request Header Or
Cookie Too Large"). Refused requests are logged with "refused": true.
"""

import argparse
import functools
import http.client
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse


# Header lines of up to 1 MiB by default, where Python's default is 64 KiB: 180 cookies of 4 KB
# fit, a store that nothing kept within limits does not. --header-line-limit sets it lower.
http.client._MAXLINE = 1 << 20

# nginx's answer to a request whose header does not fit its buffers.
NGINX_TOO_LARGE = (b"<html>\r\n<head><title>400 Request Header Or Cookie Too Large</title></head>\r\n"
                   b"<body>\r\n<center><h1>400 Bad Request</h1></center>\r\n"
                   b"<center>Request Header Or Cookie Too Large</center>\r\n"
                   b"<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n")


class Handler(http.server.SimpleHTTPRequestHandler):
    log_path = None
    log_lock = threading.Lock()
    header_refusal = 431

    def send_error(self, code, message=None, explain=None):
        # http.server answers 431 for a header line over http.client._MAXLINE, before it has
        # read the request's headers.
        if code != 431:
            super().send_error(code, message, explain)
            return
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": self.command, "path": self.path, "cookie": None,
                                  "host": None, "refused": True}) + "\n")
        # The rest of the header is read first, as nginx does: a socket closed with unread data
        # is reset, and the client could lose the answer.
        while self.rfile.readline(1 << 20) not in (b"\r\n", b"\n", b""):
            pass
        if self.header_refusal == 431:
            super().send_error(code, message, explain)
            return
        self.close_connection = True
        self.send_response(400)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(NGINX_TOO_LARGE)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(NGINX_TOO_LARGE)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def record(self):
        entry = {"method": self.command, "path": self.path,
                 "cookie": self.headers.get("Cookie"), "host": self.headers.get("Host")}
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def do_GET(self):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        delay = dict(urllib.parse.parse_qsl(url.query)).get("server_delay")
        if delay:
            time.sleep(float(delay))
        if url.path == "/set-cookie":
            self.set_cookie(urllib.parse.parse_qsl(url.query))
        elif url.path == "/status":
            self.status(int(dict(urllib.parse.parse_qsl(url.query)).get("code", "200")))
        elif url.path == "/attachment":
            self.attachment(dict(urllib.parse.parse_qsl(url.query)).get("name", "file.txt"))
        else:
            super().do_GET()

    def do_HEAD(self):
        self.record()
        super().do_HEAD()

    def set_cookie(self, pairs):
        options = {key: value for key, value in pairs if key in ("max_age", "path", "redirect")}
        cookies = [(key, value) for key, value in pairs if key not in options]
        self.send_response(302 if "redirect" in options else 200)
        for name, value in cookies:
            attributes = [f"{name}={value}", f"Path={options.get('path', '/')}"]
            if "max_age" in options:
                attributes.append(f"Max-Age={int(options['max_age'])}")
            self.send_header("Set-Cookie", "; ".join(attributes))
        if "redirect" in options:
            self.send_header("Location", options["redirect"])
        body = b"<!doctype html><title>cookie set</title>"
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def status(self, code):
        body = (f"<!doctype html><title>status {code}</title>"
                f"<body style='margin:0;height:100vh;background:#3c8c78'>{code}</body>").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def attachment(self, name):
        body = b"a file to save\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Disposition", f'attachment; filename="{name}"')
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):  # the JSON log is the record; keep stderr quiet
        pass


def serve_announced(server, port_file_path):
    """Writes the server's port to `port_file_path` in one step, so a reader never sees half of
    it, then serves until killed."""
    partial = port_file_path + ".part"
    with open(partial, "w", encoding="utf-8") as port_file:
        port_file.write(str(server.server_address[1]))
    os.replace(partial, port_file_path)
    server.serve_forever()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder to serve")
    parser.add_argument("--log", required=True, help="file that receives one line a request")
    parser.add_argument("--port-file", required=True, help="file that receives the port")
    parser.add_argument("--port", type=int, default=0, help="port to listen on, 0 for any free one")
    parser.add_argument("--certificate", help="PEM file with certificate and key: serve HTTPS")
    parser.add_argument("--header-line-limit", type=int,
                        help="refuse requests with a longer header line (bytes)")
    parser.add_argument("--header-refusal", type=int, choices=(431, 400), default=431,
                        help="how to refuse them: 431, or 400 as nginx does")
    args = parser.parse_args(argv)

    Handler.log_path = args.log
    Handler.header_refusal = args.header_refusal
    if args.header_line_limit:
        http.client._MAXLINE = args.header_line_limit
    open(args.log, "a", encoding="utf-8").close()
    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    if args.certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.certificate)
        # Handshakes happen in each request's thread: a client that refuses the certificate
        # cannot hold up the others.
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    serve_announced(server, args.port_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
