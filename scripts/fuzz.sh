#!/usr/bin/env bash
# Fuzzes every reader of outside bytes with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 14, the "fuzz" preset) for a bounded time, starting from the
# seed files in fuzz/corpus/<name>/:
#   save      the progress record reader
#   settings  the stored-settings reader
#   scene     the scene and prefab loader
#   model     the glTF model loader
#   audio     the WAV and OGG Vorbis decoders
#   scripts/fuzz.sh [SECONDS]        seconds for the save reader (default 60); the others get less
# Exits non-zero on any crash, leak, timeout, oversized allocation or sanitizer report; the
# input that caused it is left in build/fuzz/artifacts/<name>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [SECONDS]  (a whole number of seconds, at least 1)" >&2
  exit 2
fi
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
out="$root/build/fuzz"

# fuzz_one NAME SECONDS MAX_LEN MALLOC_LIMIT_MB
fuzz_one() {
  local name="$1" secs="$2" max_len="$3" malloc_mb="$4"
  local target="$out/fuzz/fuzz_$name" corpus="$out/corpus/$name" artifacts="$out/artifacts/$name/" log="$out/fuzz_$name.log"
  mkdir -p "$corpus" "$artifacts"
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

# A save is a few hundred bytes, so any single allocation of a megabyte means a length from the
# file was trusted.
fuzz_one save "$seconds" 4096 1
fuzz_one settings $(( (seconds + 1) / 2 )) 4096 16
fuzz_one scene $(( (seconds + 1) / 2 )) 16384 64
fuzz_one model $(( (seconds + 3) / 4 )) 131072 512
fuzz_one audio $(( (seconds + 3) / 4 )) 65536 128
