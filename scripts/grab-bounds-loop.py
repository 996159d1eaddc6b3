#!/usr/bin/env python3
"""Runs quoralt-grab many times on varied local pages under CPU load and reports any
run that outlived its bound: start-up + every address's --max-wait and grace + the
closing of the document (what the relay allows), or that hung. Not a ctest test: it
takes minutes.

usage: scripts/grab-bounds-loop.py [RUNS] [--build FOLDER] [--load N] [--max-wait S]
"""
import argparse
import http.server
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# What the run's owner allows a worker (RunBounds in cli/grab/InterruptRelay.h, set in
# cli/grab/RelayMain.cpp): 60 s to start, --max-wait plus the worker's and the owner's
# grace per address, and 30 s to finish. The owner's own closing of the document (its
# pages are added as they come) is allowed a little more per address here.
STARTUP, WORKER_GRACE, RELAY_GRACE = 60, 15, 10


def finish_bound(addresses):
    return 30 + 2 * addresses


def bands(height):
    rows = "".join(f'<div style="height:500px;background:hsl({i * 37 % 360},60%,60%)">band {i}</div>'
                   for i in range(height // 500))
    return f"<!DOCTYPE html><html><head><title>bands {height}</title></head>" \
           f"<body style='margin:0;width:1280px'>{rows}</body></html>"


PAGES = {
    "/short": "<!DOCTYPE html><title>short</title><p>short page</p>",
    "/tall10000": bands(10000),
    "/tall30000": bands(30000),
    "/images": "<!DOCTYPE html><title>images</title>" + "".join(
        f'<img width=200 height=150 src="/slow-image?{i}">' for i in range(30)),
    "/busy-script": "<!DOCTYPE html><title>busy</title><p>busy</p>"
                    "<script>setTimeout(function(){var e=Date.now()+4000;while(Date.now()<e){}},10)</script>",
    "/grows": "<!DOCTYPE html><title>grows</title><div id=d></div><script>var n=0;"
              "setInterval(function(){d.innerHTML+='<p>'+(n++)+'</p>'},50)</script>",
    "/lazy": "<!DOCTYPE html><title>lazy</title>" + "".join(
        f'<img loading=lazy width=1200 height=900 src="/slow-image?lazy{i}">' for i in range(20)),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        try:
            if path == "/stream":  # starts at once and never ends
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(b"<!DOCTYPE html><title>stream</title>")
                while True:
                    self.wfile.write(b"<p>more</p>\n")
                    self.wfile.flush()
                    time.sleep(0.5)
            if path == "/silent":  # accepted, never answered
                time.sleep(120)
                return
            if path == "/slow-image":
                time.sleep(random.uniform(0, 0.5))
                body = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00"
                        b"\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
                self.send_response(200)
                self.send_header("Content-Type", "image/gif")
            elif path in PAGES:
                body = PAGES[path].encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
            else:
                body = b"<!DOCTYPE html><title>404</title>missing"
                self.send_response(404)
                self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("runs", nargs="?", type=int, default=200)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--load", type=int, default=2, help="busy processes beside the runs")
    parser.add_argument("--max-wait", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    grab = os.path.join(options.build, "cli", "grab", "quoralt-grab")
    random.seed(options.seed)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    load = [subprocess.Popen(["nice", "-n", "5", "sh", "-c", "while :; do :; done"])
            for _ in range(options.load)]
    choices = list(PAGES) + ["/stream", "/silent", "/missing", "javascript:alert(1)", "::::"]
    formats = ["jpg", "bmp", "gif", "pdf"]
    over = []
    misjudged = []
    seconds = []
    statuses = {}
    try:
        with tempfile.TemporaryDirectory(prefix="quoralt-bounds-") as folder:
            for run in range(options.runs):
                count = random.choice([1, 1, 2, 3])
                picks = [random.choice(choices) for _ in range(count)]
                addresses = [p if not p.startswith("/") else base + p for p in picks]
                output = os.path.join(folder, f"run{run}.{random.choice(formats)}")
                if count > 1 or output.endswith(".pdf"):
                    output = os.path.join(folder, f"run{run}.pdf")
                command = [grab, "--max-wait", str(options.max_wait), "--viewport", "1280x800",
                           "-o", output] + addresses
                bound = STARTUP + count * (options.max_wait + WORKER_GRACE + RELAY_GRACE) + finish_bound(count)
                start = time.monotonic()
                process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                           start_new_session=True)
                try:
                    _, err = process.communicate(timeout=bound + 30)
                    status = process.returncode
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    _, err = process.communicate()
                    status = "hung"
                elapsed = time.monotonic() - start
                seconds.append(elapsed)
                statuses[status] = statuses.get(status, 0) + 1
                line = f"run {run + 1}: {elapsed:.1f} s of {bound} s, status {status}, {' '.join(picks)}"
                text = err.decode(errors="replace")
                # A page that can load must never be taken for no web address, however slow the machine.
                for report in text.splitlines():
                    if report.startswith(base) and "not a web address" in report:
                        misjudged.append(report)
                        print("MISJUDGED " + report, flush=True)
                if elapsed > bound or status == "hung":
                    over.append(line)
                    print("OVER " + line + "\n  " + err.decode(errors="replace")[-600:], flush=True)
                elif (run + 1) % 20 == 0:
                    print(line, flush=True)
                for name in os.listdir(folder):
                    os.unlink(os.path.join(folder, name))
    finally:
        for process in load:
            process.kill()
        server.shutdown()
    seconds.sort()
    print(f"{len(seconds)} runs under {options.load} busy processes: "
          f"median {seconds[len(seconds) // 2]:.1f} s, longest {seconds[-1]:.1f} s, "
          f"exit statuses {statuses}, over their bound: {len(over)}, "
          f"loadable pages taken for no web address: {len(misjudged)}")
    return 1 if over or misjudged else 0


if __name__ == "__main__":
    sys.exit(main())
