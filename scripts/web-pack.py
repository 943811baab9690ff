#!/usr/bin/env python3
"""Finishes the browser build's folder (scripts/web): writes each game file's
size before compression into the page (its progress bar) and the build's
version into the service worker (a new build replaces the stored one), then
adds the precompressed copies the server sends: .gz always, .br when Debian's
`brotli` is installed.

    scripts/web-pack.py DIR
"""
import gzip, hashlib, json, os, re, shutil, subprocess, sys

GAME = ["colorgame.js", "colorgame.wasm", "colorgame.data"]
STORED = GAME + ["loader.js", "index.html", "manifest.webmanifest", "icon.png"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def fill(path, mark, value):
    text = open(path).read()
    new, n = re.subn(r"/\*%s\*/.*?/\*%s\*/" % (mark, mark), lambda m: value, text, flags=re.S)
    if n != 1:
        sys.exit(f"web-pack: {path}: expected one /*{mark}*/.../*{mark}*/ placeholder, found {n}")
    open(path, "w").write(new)


def main(d):
    for n in STORED + ["sw.js"]:
        if not os.path.isfile(os.path.join(d, n)):
            sys.exit(f"web-pack: {d}/{n} is missing")
    h = hashlib.sha256()
    for n in STORED:
        h.update(open(os.path.join(d, n), "rb").read())
    version = h.hexdigest()[:16]
    sizes = {n: os.path.getsize(os.path.join(d, n)) for n in GAME}
    fill(os.path.join(d, "index.html"), "CG_BUILD", json.dumps({"version": version, "sizes": sizes}))
    fill(os.path.join(d, "sw.js"), "CG_VERSION", json.dumps(version))
    brotli = shutil.which("brotli")
    for n in sorted(os.listdir(d)):
        p = os.path.join(d, n)
        if not n.endswith(COMPRESSED):
            continue
        with open(p, "rb") as src, open(p + ".gz", "wb") as dst:
            dst.write(gzip.compress(src.read(), 9, mtime=0))
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o", p + ".br", p], check=True)
    print(f"web-pack: version {version}, compressed copies: gzip{', brotli' if brotli else ' (no brotli tool)'}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
