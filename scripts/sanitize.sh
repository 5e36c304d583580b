#!/usr/bin/env bash
# Builds the test suites with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (reused
# from run to run; benchmarks, tools and fuzz programs are left out) and runs every suite there, or
# the suites of the labels given, e.g. scripts/sanitize.sh session. IXA_JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR="${IXA_ASAN_BUILD_DIR:-build-asan}"
JOBS="${IXA_JOBS:-$(nproc)}"
# A null pointer handed on with a size of 0 stays recoverable so that ubsan.supp can silence Qt 6.4's own
# QList comparison of two empty lists (memcmp of a null pointer); halt_on_error still stops on every other.
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=nonnull-attribute -fno-omit-frame-pointer"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIXA_BUILD_BENCH=OFF -DIXA_BUILD_FUZZERS=OFF \
  -DCMAKE_CXX_FLAGS="$SANITIZE" -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE" \
  "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target ixa_suites
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$PWD/scripts/ubsan.supp:print_stacktrace=1:halt_on_error=1"
args=(--output-on-failure --parallel "$JOBS" --timeout 600)
if [ $# -gt 0 ]; then args+=(-L "$(IFS='|'; echo "$*")"); fi
cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest "${args[@]}"
