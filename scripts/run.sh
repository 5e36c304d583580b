#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in for the platform's server on a free
# loopback port, points the application at it and starts the application (under xvfb-run when
# there is no display). Prints the sample user's name and password.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
bash scripts/build.sh
BUILD_DIR="${IXA_BUILD_DIR:-build}"
# Without a display the whole run goes under xvfb-run, before any secret is read, so the display
# server inherits none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a bash "$0" "$@"
fi

# The stand-in's signing key and the sample password are random, made on the first run and kept
# only for this user (0600), so a restarted application finds its session still valid.
CONFIG_DIR="${IXA_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/korvalis-ixa}"
SECRETS="$CONFIG_DIR/local-backend.env"
mkdir -p "$CONFIG_DIR"
if [ ! -s "$SECRETS" ]; then
  (
    umask 077
    printf 'IXA_TOKEN_SIGNING_KEY=%s\nIXA_LOCAL_PASSWORD=%s\n' \
      "$(head -c 27 /dev/urandom | base64 | tr '+/' '-_')" \
      "$(head -c 9 /dev/urandom | base64 | tr '+/' 'xy')" >"$SECRETS"
  )
fi
# Each secret goes only to the process that needs it: the sample password to the stand-in alone, so
# nothing the application starts (the file opener) inherits it.
secret() { sed -n "s/^$1=//p" "$SECRETS" | head -n 1; }
SIGNING_KEY="$(secret IXA_TOKEN_SIGNING_KEY)"
LOCAL_PASSWORD="$(secret IXA_LOCAL_PASSWORD)"
LOCAL_USER="${IXA_LOCAL_USER:-ana.rios}"
unset IXA_TOKEN_SIGNING_KEY IXA_LOCAL_PASSWORD
# The key that signs the stand-in's published installer: made by the stand-in on its first run
# (0600); its public half goes to the application, which starts only installers it verifies.
UPDATE_KEY="$CONFIG_DIR/local-backend-update-key.pem"

URL_FILE="$(mktemp)"
rm -f "$URL_FILE"
# Given as the command's own environment, never on a command line that every user can read.
IXA_TOKEN_SIGNING_KEY="$SIGNING_KEY" IXA_LOCAL_PASSWORD="$LOCAL_PASSWORD" IXA_LOCAL_USER="$LOCAL_USER" \
  IXA_LOCAL_UPDATE_KEY="$UPDATE_KEY" "$BUILD_DIR/tools/ixa_local_backend" --url-file "$URL_FILE" >/dev/null &
BACKEND_PID=$!
trap 'kill "$BACKEND_PID" 2>/dev/null || true; rm -f "$URL_FILE"' EXIT
for _ in $(seq 1 100); do
  [ -s "$URL_FILE" ] && break
  kill -0 "$BACKEND_PID" 2>/dev/null || { echo "run.sh: the local back end did not start" >&2; exit 1; }
  sleep 0.1
done
BASE_URL="$(cat "$URL_FILE")"

echo "Local back end: $BASE_URL"
echo "Sample user:    $LOCAL_USER"
echo "Password:       $LOCAL_PASSWORD"

# The application drops the signing key from its own environment once it has read it.
IXA_TOKEN_SIGNING_KEY="$SIGNING_KEY" IXA_BASE_URL="$BASE_URL" IXA_UPDATE_PUBLIC_KEY="$(cat "$UPDATE_KEY.pub")" \
  "$BUILD_DIR/bundle/korvalis_ixa" "$@"
