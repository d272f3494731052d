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

# The targets run side by side, as many at a time as there are processors (each is single-threaded).
slots=$(nproc 2>/dev/null || echo 1)
running=0
failed=0
start_fuzzer() {
  if [ "$running" -ge "$slots" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$@" &
  running=$((running + 1))
}

# A save is a few hundred bytes, so any single allocation of a megabyte means a length from the
# file was trusted.
start_fuzzer save "$seconds" 4096 1
start_fuzzer settings $(( (seconds + 1) / 2 )) 4096 16
start_fuzzer scene $(( (seconds + 1) / 2 )) 16384 64
start_fuzzer model $(( (seconds + 3) / 4 )) 131072 512
start_fuzzer audio $(( (seconds + 3) / 4 )) 65536 128
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
