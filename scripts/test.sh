#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole suite; then builds the engine's test programs
# with ThreadSanitizer in a second build folder and runs them again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

# A sanitizer's options: these defaults first and then what the user set, so that the user's
# value wins for an option both name and every other default stays in force.
with_defaults() {
  local defaults=$1 user=${2:-}
  echo "$defaults${user:+:$user}"
}

build_dir=${QELT_TEST_BUILD_DIR:-$root/build-tests}
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQELT_SANITIZE=ON -DQELT_BUILD_TESTS=ON

export ASAN_OPTIONS
ASAN_OPTIONS=$(with_defaults detect_leaks=1:abort_on_error=1:strict_string_checks=1 "${ASAN_OPTIONS:-}")
export UBSAN_OPTIONS
UBSAN_OPTIONS=$(with_defaults print_stacktrace=1:halt_on_error=1 "${UBSAN_OPTIONS:-}")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"

# Only the engine: the program's tests run under AddressSanitizer alone.
tsan_dir=${QELT_TSAN_BUILD_DIR:-$root/build-tsan}
"$root/scripts/build.sh" "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_TSAN=ON -DQELT_BUILD_TESTS=ON \
  -DQELT_BUILD_APP=OFF
export TSAN_OPTIONS
TSAN_OPTIONS=$(with_defaults "second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt" \
  "${TSAN_OPTIONS:-}")
ctest --test-dir "$tsan_dir" --output-on-failure -j"$(nproc)"
