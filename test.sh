#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (no display needed),
# then a short run of every fuzz target (clang, sanitizers).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 900
fuzz/run.sh --smoke
