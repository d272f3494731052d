#!/usr/bin/env bash
# Builds the game's web page (the "web" preset: Debian's emscripten, optimised) and serves it on
# 127.0.0.1. The models, pictures and sounds come from a host build's generator (the play
# preset's, or FP_WEB_HOST_ASSETS).
#
#   bash scripts/web.sh [--port N]      build, then serve until Ctrl-C (default port 8080)
#   bash scripts/web.sh --build-only    build build/web/site and stop
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || { echo "usage: $0 [--port N] [--build-only]" >&2; exit 2; }
      port="$2"
      shift 2
      ;;
    --build-only) build_only=1; shift ;;
    *) echo "usage: $0 [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh web

host_assets="${FP_WEB_HOST_ASSETS:-}"
if [ -z "$host_assets" ]; then
  cmake --preset play >/dev/null
  cmake --build --preset play --target assets
  host_assets="$PWD/build/play/assets"
fi

# Debian's emscripten 3.1.6 looks for its JavaScript modules here and runs node without its
# built-in fetch (the preset sets both for the build).
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DFP_WEB_HOST_ASSETS="$host_assets" >/dev/null
cmake --build --preset web
if [ "$build_only" = 1 ]; then
  exit 0
fi
echo "open http://127.0.0.1:$port/ (on a phone: forward the port, e.g. adb reverse tcp:$port tcp:$port)"
exec node web/serve.mjs --root build/web/site --port "$port"
