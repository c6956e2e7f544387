#!/usr/bin/env python3
"""A time-stamping authority on the loopback address, for the signing test.

tsa.py CONFIG CERT KEY: answers each RFC 3161 request POSTed to http://127.0.0.1:PORT/ with the
reply `openssl ts -reply` makes, signed with CERT and KEY under CONFIG's default TSA section.
Prints "port PORT" once it listens, and stops by itself after two minutes.
"""
import http.server
import subprocess
import sys
import tempfile
import threading

config, cert, key = sys.argv[1:4]


class Stamp(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.NamedTemporaryFile() as request, tempfile.NamedTemporaryFile() as reply:
            request.write(query)
            request.flush()
            made = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", request.name,
                                   "-signer", cert, "-inkey", key, "-out", reply.name],
                                  capture_output=True)
            body = reply.read() if made.returncode == 0 else b""
        if not body:
            sys.stderr.write(made.stderr.decode(errors="replace"))
            self.send_error(500, "no reply")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Stamp)
threading.Timer(120, server.shutdown).start()
print("port", server.server_address[1], flush=True)
server.serve_forever()
