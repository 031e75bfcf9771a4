#!/bin/sh
# Serves a built site over HTTP as a static host should (tools/web_serve.py:
# the compressed copies, the types, the cache lifetimes), as `make web-serve`
# does and as the phone benchmark serves it (bench/web_phone_bench.mjs), so
# that both measure the same server:  web_serve.sh SITE BIND PORT
set -eu
if [ $# -ne 3 ] || [ ! -f "$1/index.html" ]; then
    echo "usage: web_serve.sh SITE BIND PORT (SITE: a folder made by make web, with its index.html)" >&2
    exit 2
fi
exec python3 "$(dirname "$0")/web_serve.py" "$1" --bind "$2" --port "$3"
