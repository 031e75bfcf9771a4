#!/usr/bin/env python3
"""web_serve.py SITE [--bind ADDRESS] [--port PORT]: serves the browser build's
site as a static host should (docs/platforms.md, "On any static host").

- Each file with its Content-Type; a folder, a dot file or a name outside
  SITE is a 404, and only GET and HEAD are answered.
- A file with a compressed copy beside it (NAME.br, NAME.gz, made by
  `make web`) is sent as that copy when the browser accepts its encoding
  (Content-Encoding, and Vary: Accept-Encoding).
- Cache-Control: the page, the service worker, the manifest, robots.txt and
  the icons are asked again each time (no-cache); every other file for a
  year, as the page asks for them by the site's version (?v=), so a new
  build is new URLs. An ETag answers a repeated question with 304.
Standard library only.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json", ".json": "application/json", ".txt": "text/plain; charset=utf-8",
    ".layout": "text/plain; charset=utf-8", ".png": "image/png", ".webp": "image/webp", ".svg": "image/svg+xml",
    ".ogg": "audio/ogg", ".flac": "audio/flac", ".wav": "audio/wav", ".woff2": "font/woff2", ".ttf": "font/ttf",
    ".css": "text/css; charset=utf-8", ".bundle": "application/octet-stream",
}
# Asked again each time: what names the versions of everything else.
FRESH = {"index.html", "service-worker.js", "manifest.webmanifest", "robots.txt"}
FRESH_FOLDERS = ("icons/",)
LONG = "public, max-age=31536000, immutable"
# Encodings by preference, and the suffix of their copies.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header accepts (q > 0)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "hadith-web-serve"
    sys_version = ""
    root = "."
    quiet = True

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def file_of(self):
        """The site's path asked for (index.html for the root), or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not path.startswith("/") or "\0" in path:
            return None
        rel = path.lstrip("/") or "index.html"
        parts = rel.split("/")
        if any(p in ("", ".", "..") or p.startswith(".") for p in parts):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return rel, full

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        found = self.file_of()
        if not found:
            self.send_error(404)
            return
        rel, full = found
        _, ext = os.path.splitext(rel)
        sent, encoding = full, None
        ok = accepted(self.headers.get("Accept-Encoding"))
        compressible = any(os.path.isfile(full + suffix) for _, suffix in ENCODINGS)
        for name, suffix in ENCODINGS:
            if name in ok and os.path.isfile(full + suffix):
                sent, encoding = full + suffix, name
                break
        try:
            st = os.stat(sent)
            with open(sent, "rb") as f:
                data = f.read() if body else b""
        except OSError:
            self.send_error(404)
            return
        tag = '"%x-%x%s"' % (st.st_size, int(st.st_mtime_ns), "-" + encoding if encoding else "")
        fresh = rel in FRESH or rel.startswith(FRESH_FOLDERS)
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache" if fresh else LONG)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Cache-Control", "no-cache" if fresh else LONG)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        if body:
            self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build's site as a static host should.")
    parser.add_argument("site")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8023)
    parser.add_argument("--log", action="store_true", help="print a line for each request")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"web_serve.py: {args.site}: no site here (no index.html); make web builds one", file=sys.stderr)
        return 1
    Handler.root = os.path.realpath(args.site)
    Handler.quiet = not args.log
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    except OSError as e:
        print(f"web_serve.py: cannot listen on {args.bind}:{args.port} ({e.strerror})", file=sys.stderr)
        return 1
    print(f"serving {args.site} on http://{args.bind}:{server.server_address[1]}/ (Ctrl+C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
