#!/usr/bin/env bash
# Installs, builds and runs every suite (or those of the labels given, e.g. scripts/test.sh session).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${IXA_BUILD_DIR:-build}"
# No test depends on the machine's speed, so none gets a second try: a failure is a failure.
args=(--output-on-failure --parallel "$(nproc)" --timeout 120)
if [ $# -gt 0 ]; then args+=(-L "$(IFS='|'; echo "$*")"); fi
cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest "${args[@]}"
