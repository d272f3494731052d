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
flags=(-std=c++20 -nostdinc++ -isystem "$libcxx" -Wno-deprecated-experimental-coroutine
       -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -DFP_VERSION='"check"' -I"$root/src" -isystem "$stb")
# The headers nearly every source includes, parsed once: most of each source's check is theirs.
pch_dir="$(mktemp -d)"
trap 'rm -rf "$pch_dir"' EXIT
printf '#include <%s>\n' algorithm array chrono cmath cstdint cstring deque filesystem functional limits map \
  memory optional sstream string string_view typeindex unordered_map utility vector \
  glm/glm.hpp glm/gtc/matrix_transform.hpp glm/gtc/quaternion.hpp nlohmann/json.hpp >"$pch_dir/common.h"
"$cxx" "${flags[@]}" -x c++-header "$pch_dir/common.h" -o "$pch_dir/common.pch"
mapfile -t sources < <(cd "$root" && find src -name '*.cpp' -not -path 'src/platform/desktop/*' -not -path 'src/app/*' \
  -not -path 'src/platform/web/*' | sort)
printf '%s\n' "${sources[@]}" | (cd "$root" && xargs -P "$(nproc)" -I{} \
  "$cxx" "${flags[@]}" -include-pch "$pch_dir/common.pch" -fsyntax-only {})
echo "libc++ 13 check: ${#sources[@]} sources compiled"
