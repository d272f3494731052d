#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 14) for a bounded time, starting from the seed files in
# fuzz/corpus/<name>/:
#   save      the progress record reader
#   settings  the stored-settings reader
#   scene     the scene and prefab loader
#   model     the glTF model loader
#   audio     the WAV and OGG Vorbis decoders
#   scripts/fuzz.sh [SECONDS]        seconds for the save reader (default 60); the others get half
# Exits non-zero on any crash, leak, timeout, oversized allocation or sanitizer report; the
# input that caused it is left in build/fuzz/artifacts/<name>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [SECONDS]  (a whole number of seconds, at least 1)" >&2
  exit 2
fi
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "fuzz: clang++-14 not found" >&2
  exit 2
fi
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -DFP_VERSION='"fuzz"' -I"$root/src" -isystem /usr/include/stb)

# fuzz_one NAME SECONDS MAX_LEN MALLOC_LIMIT_MB SOURCES...
fuzz_one() {
  local name="$1" secs="$2" max_len="$3" malloc_mb="$4"
  shift 4
  local target="$out/fuzz_$name" corpus="$out/corpus/$name" artifacts="$out/artifacts/$name/" log="$out/fuzz_$name.log"
  mkdir -p "$corpus" "$artifacts"
  "$cxx" "${flags[@]}" "$@" -o "$target"
  set +e
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$target" -max_total_time="$secs" -max_len="$max_len" -timeout=5 -rss_limit_mb=1024 \
    -malloc_limit_mb="$malloc_mb" -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1
  local status=$?
  set -e
  if [ "$status" -ne 0 ] ||
     grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: " "$log"; then
    tail -n 40 "$log" >&2
    echo "fuzz_$name: FAILED (exit $status); full log $log, inputs in $artifacts" >&2
    return 1
  fi
  grep -E "^stat::number_of_executed_units" "$log" || true
  echo "fuzz_$name: ${secs}s, no crash, leak or sanitizer report"
}

# The engine sources the readers need, compiled once, in parallel (without the fuzzer's main).
objects="$out/objects"
mkdir -p "$objects"
object_flags=("${flags[@]/-fsanitize=fuzzer,address,undefined/-fsanitize=fuzzer-no-link,address,undefined}")
jobs=0
while IFS= read -r source; do
  object="$objects/$(echo "${source#"$root"/}" | tr '/' '_').o"
  "$cxx" "${object_flags[@]}" -c "$source" -o "$object" &
  jobs=$((jobs + 1))
  if [ "$jobs" -ge "$(nproc)" ]; then wait -n; jobs=$((jobs - 1)); fi
done < <(find "$root/src/platform" "$root/src/game/DemoComponents.cpp" "$root/src/data/StageCatalogue.cpp" -name '*.cpp' \
              -not -path '*/desktop/*' -not -path '*/glrender/*' | sort)
wait
mapfile -t core_sources < <(find "$objects" -name '*.o' | sort)

# A save is a few hundred bytes, so any single allocation of a megabyte means a length from the
# file was trusted.
fuzz_one save "$seconds" 4096 1 "$root/fuzz/fuzz_save_reader.cpp" "$root/src/data/GameDataCodec.cpp"
fuzz_one settings $(( (seconds + 1) / 2 )) 4096 16 "$root/fuzz/fuzz_settings.cpp" "${core_sources[@]}"
fuzz_one scene $(( (seconds + 1) / 2 )) 16384 64 "$root/fuzz/fuzz_scene.cpp" "${core_sources[@]}"
fuzz_one model $(( (seconds + 3) / 4 )) 131072 512 "$root/fuzz/fuzz_model.cpp" "${core_sources[@]}"
fuzz_one audio $(( (seconds + 3) / 4 )) 65536 128 "$root/fuzz/fuzz_audio.cpp" "${core_sources[@]}"
