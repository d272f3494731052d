#!/usr/bin/env bash
# Runs the asset generator twice into fresh folders and fails unless both give the same bytes.
#   scripts/check-assets-deterministic.sh ASSETGEN_BINARY [--only models|pictures|sounds|font]
set -euo pipefail
assetgen=${1:?usage: check-assets-deterministic.sh ASSETGEN_BINARY [--only PART]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in a b; do
  "$assetgen" --content "$root/content" --source "$root" --out "$work/$run" "$@" >"$work/$run.log" 2>&1 || {
    cat "$work/$run.log" >&2
    exit 1
  }
done
if diff -r -q "$work/a" "$work/b"; then
  echo "check-assets-deterministic: $(find "$work/a" -type f | wc -l) files, both runs the same"
else
  echo "check-assets-deterministic: the two runs differ" >&2
  exit 1
fi
