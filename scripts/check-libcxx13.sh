#!/usr/bin/env bash
# Compiles the engine and the game with clang 14 against libc++ 13, the standard library of
# the browser toolchain, to catch what it lacks (std::format, ranges pipes, jthread, ...).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cxx="$(command -v clang++-14 || command -v clang++)"
libcxx=/usr/lib/llvm-13/include/c++/v1
if [ ! -d "$libcxx" ]; then
  echo "libc++ 13 headers missing at $libcxx" >&2
  exit 1
fi
stb="$(dirname "$(find /usr/include -name stb_image.h -print -quit)")"
# The browser backend needs emscripten's headers: the web build compiles it with clang 14 and
# emscripten's own libc++.
mapfile -t sources < <(cd "$root" && find src -name '*.cpp' -not -path 'src/platform/desktop/*' -not -path 'src/app/*' \
  -not -path 'src/platform/web/*' | sort)
printf '%s\n' "${sources[@]}" | (cd "$root" && xargs -P "$(nproc)" -I{} \
  "$cxx" -std=c++20 -fsyntax-only -nostdinc++ -isystem "$libcxx" -Wno-deprecated-experimental-coroutine \
  -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -DFP_VERSION='"check"' -Isrc -isystem "$stb" {})
echo "libc++ 13 check: ${#sources[@]} sources compiled"
