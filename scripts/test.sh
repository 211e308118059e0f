#!/usr/bin/env bash
# Sets up the machine, builds everything (benchmarks included, not run) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VARN_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --output-on-failure --no-tests=error "$@"
