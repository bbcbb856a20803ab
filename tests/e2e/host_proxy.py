#!/usr/bin/python3
"""An HTTP proxy on 127.0.0.1 that gives the local test servers real host names.

A program whose http_proxy points here may ask for http://launcher.example.test/page.html: the
proxy passes the request, Host header and all, to the local server that --host maps that name
to. Requests for 127.0.0.1 or localhost go to the port they name, so that a scenario's other
servers stay reachable through the proxy as well. Any other host name is answered with 502, as
a name that does not resolve. No name is ever looked up.

    host_proxy.py --host launcher.example.test=8001 --host ads.other.test=8002 \
        --port-file FILE --log FILE

The port it listens on goes to --port-file once it listens; every request is appended to --log
as one JSON object a line: {"method": "GET", "url": "http://...", "port": 8001 or null}.
"""

import argparse
import http.client
import http.server
import json
import sys
import threading
import urllib.parse

from http_server import serve_announced

# Headers that belong to one connection and are not passed on (RFC 9110, section 7.6.1).
HOP_BY_HOP = {"connection", "keep-alive", "proxy-authenticate", "proxy-authorization",
              "proxy-connection", "te", "trailer", "transfer-encoding", "upgrade"}
LOCAL_HOSTS = {"127.0.0.1", "localhost"}


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    hosts = {}
    log_path = None
    log_lock = threading.Lock()

    def record(self, port):
        entry = {"method": self.command, "url": self.path, "port": port}
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def backend_port(self, url):
        host = (url.hostname or "").lower()
        if host in self.hosts:
            return self.hosts[host]
        if host in LOCAL_HOSTS and url.port:
            return url.port
        return None

    def forward(self):
        url = urllib.parse.urlsplit(self.path)
        port = self.backend_port(url) if url.scheme == "http" else None
        self.record(port)
        if port is None:
            self.send_error(502, "unknown host")
            return
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in HOP_BY_HOP}
        target = urllib.parse.urlunsplit(("", "", url.path or "/", url.query, ""))
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        try:
            connection.request(self.command, target, body=body, headers=headers)
            response = connection.getresponse()
            payload = response.read()
        except OSError as error:
            self.send_error(502, f"the local server does not answer: {error}")
            return
        finally:
            connection.close()
        self.send_response(response.status, response.reason)
        for name, value in response.getheaders():
            if name.lower() not in HOP_BY_HOP and name.lower() != "content-length":
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    do_GET = do_HEAD = do_POST = forward

    def log_message(self, format, *args):  # the JSON log is the record; keep stderr quiet
        pass


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", action="append", default=[], metavar="NAME=PORT",
                        help="serve host NAME from the local server on PORT")
    parser.add_argument("--log", required=True, help="file that receives one line a request")
    parser.add_argument("--port-file", required=True, help="file that receives the port")
    args = parser.parse_args(argv)

    for mapping in args.host:
        name, _, port = mapping.partition("=")
        ProxyHandler.hosts[name.lower()] = int(port)
    ProxyHandler.log_path = args.log
    open(args.log, "a", encoding="utf-8").close()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ProxyHandler)
    server.daemon_threads = True
    serve_announced(server, args.port_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
