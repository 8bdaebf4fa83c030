#!/usr/bin/env bash
# Builds the chunk fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs it for a bounded time from the committed seed corpus. Exits non-zero
# when the fuzzer finds a crash, a leak or a broken invariant; the input that did it is left in
# build/fuzz/artifacts/.
#   VUNO_FUZZ_SECONDS  run time (default 60)
#   VUNO_FUZZ_JOBS     parallel compile jobs (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${VUNO_FUZZ_SECONDS:-60}
jobs=${VUNO_FUZZ_JOBS:-3}
build=build/fuzz

# The fuzz preset (CMakePresets.json, build/fuzz): every library instrumented for coverage and
# the sanitizers; the fuzzer adds libFuzzer's main. Warnings are errors, as in every build.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

# New inputs go to a scratch folder, so the committed corpus stays as it is.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$build/tests/fuzz/vuno_chunk_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$scratch" tests/fuzz/corpus
