#!/usr/bin/env bash
# Builds the game (optimised, without its tests) and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake --preset play >/dev/null
cmake --build --preset play --target fossil-puzzle
exec ./build/play/src/app/fossil-puzzle "$@"
