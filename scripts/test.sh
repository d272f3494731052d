#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer (warnings are errors),
# generates the assets and checks every model with the Khronos glTF validator, fuzzes the readers of outside bytes for a bounded time, builds the
# web page and plays it in Chromium (screenshots in build/web/browser-test), and runs every test
# (under a virtual X display, for the screenshot tests).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step says how long it took, so a slow machine's log shows where its time went.
step() {
  local began=$SECONDS
  "$@"
  echo "== $* took $((SECONDS - began)) s"
}
step bash scripts/install-deps.sh
step cmake --preset asan
step cmake --build --preset asan
step bash scripts/validate-gltf.sh build/asan/assets
step bash scripts/fuzz.sh "${FP_FUZZ_SECONDS:-60}"
# The web page, built once (optimised) from the assets just generated, and played in Chromium.
FP_WEB_HOST_ASSETS="$PWD/build/asan/assets" step bash scripts/web.sh --build-only
step node web/test/browser-test.mjs --site build/web/site --out build/web/browser-test
step xvfb-run -a -s "-screen 0 2560x1440x24" ctest --preset asan
