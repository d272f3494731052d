#!/usr/bin/env bash
# Prints one line per generated asset, "sha256  path", sorted by path, so that two runs of the
# asset tool can be compared with diff. Usage: scripts/hash-assets.sh [ASSETS_DIR]
# (default build/asan/assets). The build stamp is left out: it changes on every run.
set -euo pipefail
dir="${1:-build/asan/assets}"
if [ ! -d "$dir" ]; then
  echo "hash-assets: no folder $dir" >&2
  exit 1
fi
cd "$dir"
find . -type f ! -name .generated -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
