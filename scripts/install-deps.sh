#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only the missing ones. With --run also
# what the run needs to read replies aloud (the speech engine with its Spanish voices), which the
# tests never use.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-speech-dev qt6-svg-dev qt6-declarative-dev
  libqt6svg6 libqt6opengl6-dev qcoro-qt6-dev qt6-translations-l10n
  nlohmann-json3-dev libssl-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  fonts-roboto fonts-noto-color-emoji
  xvfb xauth python3 libxcb1-dev
  python3-openpyxl libreoffice-calc-nogui qpdf poppler-utils libxlsxwriter-dev libhpdf-dev
  clang libclang-rt-14-dev
)
RUN_PACKAGES=(speech-dispatcher speech-dispatcher-espeak-ng espeak-ng qt6-speech-speechd-plugin)
if [ "${1:-}" = "--run" ]; then PACKAGES+=("${RUN_PACKAGES[@]}"); fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
