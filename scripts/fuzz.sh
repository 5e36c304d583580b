#!/usr/bin/env bash
# Builds the libFuzzer programs (clang) and runs each for a while, by default 60 s; pass the
# programs to run, e.g. scripts/fuzz.sh fuzz_json. IXA_FUZZ_SECONDS sets the time per program.
# Each program starts from the real inputs checked in under fuzz/corpus/<program> and the keys its
# readers look up in fuzz/<program>.dict; what it finds grows in build/fuzz-corpus/<program>, and
# a crash leaves its input in build/fuzz-crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
# The normal build builds the fuzz programs wherever clang and its libFuzzer are installed.
bash scripts/build.sh
BUILD_DIR="${IXA_BUILD_DIR:-build}"
FUZZ_DIR="$BUILD_DIR/fuzz-build/fuzz"
if [ ! -d "$FUZZ_DIR" ]; then
  echo "No fuzz programs in $FUZZ_DIR: they need clang and libclang-rt (scripts/install-deps.sh)" >&2
  exit 1
fi
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  programs=(fuzz_json fuzz_records fuzz_channel_codec fuzz_ecma_pattern fuzz_reply_cards fuzz_business_token
            fuzz_team_store fuzz_cloud_items fuzz_update_manifest fuzz_team_replies fuzz_session_records
            fuzz_export_writers fuzz_data_protection)
fi
# Longest input per program: replies reach far past 64 KB (size faults live there); patterns stay
# short, as the application's own are.
max_len() {
  case "$1" in
    fuzz_reply_cards|fuzz_team_replies|fuzz_export_writers) echo 4194304 ;;
    fuzz_ecma_pattern) echo 512 ;;
    *) echo 65536 ;;
  esac
}
mkdir -p "$BUILD_DIR/fuzz-crashes"
export QT_QPA_PLATFORM=offscreen
for program in "${programs[@]}"; do
  corpus="$BUILD_DIR/fuzz-corpus/$program"
  mkdir -p "$corpus"
  echo "== $program"
  "$FUZZ_DIR/$program" -max_total_time="${IXA_FUZZ_SECONDS:-60}" -max_len="$(max_len "$program")" -rss_limit_mb=4096 \
    -dict="fuzz/$program.dict" -artifact_prefix="$BUILD_DIR/fuzz-crashes/$program-" "$corpus" "fuzz/corpus/$program"
done
