#!/usr/bin/env python3
"""Serves the browser build (scripts/web --serve): each file's precompressed
copy when the browser accepts it (brotli, then gzip) with its Content-Encoding,
the plain file otherwise; no-cache, so a rebuilt game is seen on reload.

    scripts/web-serve.py DIR HOST PORT
"""
import functools, http.server, os, sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".html": "text/html"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = {a.split(";")[0].strip() for a in self.headers.get("Accept-Encoding", "").split(",")}
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + ext):
                f = open(path + ext, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", enc)
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                self.end_headers()
                return f
        return super().send_head()

    def log_message(self, *args):
        pass  # one line per request buries the game's output

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=root))
    print(f"web-serve: http://{host}:{server.server_address[1]}/", flush=True)  # port 0: the one taken
    server.serve_forever()
