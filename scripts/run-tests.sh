#!/usr/bin/env bash
# Installs what is needed, builds VUNO three ways and runs every test: the default build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer build (threading
# tests), and a bounded run of the chunk fuzzer. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export MESA_SHADER_CACHE_DISABLE=true

echo "== default build"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan

echo "== ThreadSanitizer build (threading tests)"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "== the same test names in every build"
test_names() { ctest --test-dir "build/$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
for build in asan tsan; do
  if ! diff <(test_names default) <(test_names "$build") > /dev/null; then
    echo "run-tests.sh: build/$build lists other test names than build/default" >&2
    exit 1
  fi
done

echo "== chunk fuzzer (60 s unless VUNO_FUZZ_SECONDS says otherwise)"
scripts/run-fuzz.sh
echo "== all tests passed"
