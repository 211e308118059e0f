#!/usr/bin/env bash
# Configures (once) and builds the whole project in build/, in parallel and incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VARN_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "${VARN_JOBS:-$(nproc)}"
