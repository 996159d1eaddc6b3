#!/usr/bin/env python3
"""Pages for the list capture tests, served on 127.0.0.1 only.

Prints the port on the first line of standard output, then serves until its
standard input closes (so it never outlives the test that started it).

  /page/NAME          a plain page titled NAME
  /slow/MS/NAME       the same page, answered after MS milliseconds
  /never/NAME         a page that starts and never finishes loading
"""
import http.server
import socketserver
import sys
import threading
import time

stopping = threading.Event()


def page(title, colour):
    return (
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
        "<body style='margin:0;background:%s'><div style='height:900px'></div></body></html>"
        % (title, colour)
    ).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_page(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if parts[0] == "page" and len(parts) == 2:
            self.send_page(page(parts[1], "#c04040"))
        elif parts[0] == "slow" and len(parts) == 3:
            stopping.wait(int(parts[1]) / 1000.0)
            self.send_page(page(parts[2], "#40c040"))
        elif parts[0] == "never" and len(parts) == 2:
            # Enough bytes at once for the browser to commit the page and show its title.
            start = page(parts[1], "#4040c0").replace(b"</body>", b"<!--" + b"." * 4096 + b"-->")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(start) + 100000))
            self.end_headers()
            self.wfile.write(start)
            self.wfile.flush()
            try:
                while not stopping.wait(0.5):
                    self.wfile.write(b" ")
                    self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    stopping.set()
    server.shutdown()


if __name__ == "__main__":
    main()
