#!/usr/bin/env bash
# Installs what is needed, checks the format, builds VUNO three ways and runs every test: the
# default build (GCC), the AddressSanitizer + UndefinedBehaviorSanitizer build (clang, so that
# both compilers build every target and pass every test), the ThreadSanitizer build (GCC,
# threading tests), and a bounded run of the chunk fuzzer. Fails when any check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export MESA_SHADER_CACHE_DISABLE=true

echo "== format (clang-format --dry-run --Werror with .clang-format)"
source_files() {
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z '*.c' '*.cpp' '*.h'
  else
    find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
if ! source_files | xargs -0 clang-format --dry-run --Werror; then
  echo "run-tests.sh: the files above are not formatted; run clang-format -i on them" >&2
  exit 1
fi

# --fresh: each preset's compiler and cache variables always apply. (A build folder configured
# before with another compiler would otherwise drop its cache once and lose them.)
echo "== default build (GCC)"
cmake --preset default --fresh
cmake --build --preset default -j "$jobs"
ctest --preset default

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang)"
cmake --preset asan --fresh
cmake --build --preset asan -j "$jobs"
ctest --preset asan

echo "== ThreadSanitizer build (threading tests)"
cmake --preset tsan --fresh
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
