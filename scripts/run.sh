#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the web server on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VARN_BUILD_DIR:-build}
server="$BUILD_DIR/programs/varn_qmv"
if [ ! -x "$server" ]; then
  echo "Everything is built; the web server varn_qmv is not part of this version yet."
  exit 0
fi
exec "$server" runasexe "$@"
