#!/usr/bin/env bash
# Installs the Debian packages the game needs: `install-deps.sh play` what building and playing
# it needs, `install-deps.sh web` that and what the web page needs (emscripten, Node.js),
# `install-deps.sh` (or `check`) all of it and what the tests, the fuzzers, the model checks and
# the browser test need too. Idempotent and non-interactive: does nothing when everything is
# installed.
set -euo pipefail

what="${1:-check}"
case "$what" in
  play | web | check) ;;
  *) echo "usage: $0 [play|web|check]" >&2; exit 2 ;;
esac

# Building and playing: the compiler, the libraries, the font the asset tool draws from.
packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libstb-dev libtinygltf-dev
  libsdl2-dev libopenal-dev libgles-dev libegl-dev libgl1-mesa-dri
  libfreetype-dev libmeshoptimizer-dev fonts-nanum
)
# Checking: the test and benchmark libraries, clang for the fuzzers and the libc++ 13 check, lld
# for linking the sanitized build, a virtual display for the screenshot tests, Node.js for the
# glTF validator.
if [ "$what" = check ]; then
  packages+=(clang-14 libclang-rt-14-dev libc++-13-dev libc++abi-13-dev lld
             libgtest-dev libgmock-dev libbenchmark-dev xvfb)
fi
# The web page: the compiler, and Node.js for packing and serving it; the browser test drives
# Debian's Chromium.
if [ "$what" = web ] || [ "$what" = check ]; then
  packages+=(emscripten)
fi
if [ "$what" = check ]; then
  packages+=(chromium)
fi
if [ "$what" != play ]; then
  if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
