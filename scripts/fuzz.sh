#!/usr/bin/env bash
# Fuzzes the save file reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang 14) for a bounded time, starting from the seed files in fuzz/corpus/save/.
#   scripts/fuzz.sh [SECONDS]        default 60
# Exits non-zero on any crash, leak, timeout, oversized allocation or sanitizer report; the
# input that caused it is left in build/fuzz/artifacts/.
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
target="$out/fuzz_save_reader"
corpus="$out/corpus/save"       # what the fuzzer finds; the committed seeds stay untouched
artifacts="$out/artifacts/"
log="$out/fuzz_save_reader.log"
mkdir -p "$corpus" "$artifacts"

# The reader is pure: the target is built from the codec sources alone.
"$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$root/fuzz/fuzz_save_reader.cpp" "$root/src/data/GameDataCodec.cpp" -o "$target"

# -malloc_limit_mb: a save is a few hundred bytes, so any single allocation of a megabyte
# means a length from the file was trusted.
set +e
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$target" -max_total_time="$seconds" -max_len=4096 -timeout=5 -rss_limit_mb=512 -malloc_limit_mb=1 \
  -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$root/fuzz/corpus/save" >"$log" 2>&1
status=$?
set -e

if [ "$status" -ne 0 ] ||
   grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: " "$log"; then
  tail -n 40 "$log" >&2
  echo "fuzz_save_reader: FAILED (exit $status); full log $log, inputs in $artifacts" >&2
  exit 1
fi
grep -E "^(Done|stat::number_of_executed_units)" "$log" || true
echo "fuzz_save_reader: ${seconds}s, no crash, leak or sanitizer report"
