#!/usr/bin/env python3
"""A small HTTPS file server for the updater's tests, on 127.0.0.1 only.

usage: https_server.py ROOT CERT KEY PORT_FILE LOG_FILE

Serves the files below ROOT. Beside a file NAME, a marker file changes how NAME is answered:
  NAME.redirect  a 302 to the URL the marker holds (over HTTPS only)
  NAME.truncate  the full Content-Length, then only half of the body, then the connection closes
  NAME.nolength  the body without a Content-Length, ended by closing the connection
Every requested path is appended to LOG_FILE, one per line. Once listening, the port number
is written to PORT_FILE (written aside and renamed, so a reader never sees half of it), followed
by the port of a plain-HTTP listener serving the same files, so that a test can show that
a redirect to plain HTTP is refused and not merely unanswered.
"""
import http.server
import os
import ssl
import sys
import threading
import urllib.parse

root, cert, key, port_file, log_file = sys.argv[1:6]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        with open(log_file, "a") as log:
            log.write(path + "\n")
        local = os.path.normpath(os.path.join(root, path.lstrip("/")))
        if not local.startswith(os.path.normpath(root) + os.sep):
            self.send_error(403)
            return
        # Only the HTTPS side redirects, so a redirect followed to the plain side gets the file.
        if isinstance(self.connection, ssl.SSLSocket) and os.path.isfile(local + ".redirect"):
            with open(local + ".redirect") as marker:
                target = marker.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not os.path.isfile(local):
            self.send_error(404)
            return
        with open(local, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if os.path.isfile(local + ".truncate"):
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if not os.path.isfile(local + ".nolength"):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=plain.serve_forever, daemon=True).start()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".part", "w") as out:
    out.write("%d %d" % (server.server_address[1], plain.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
