#!/usr/bin/env bash
# Installs what is missing, builds, runs a short run of every fuzz target
# (clang, sanitizers), then every test (no display needed).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
fuzz/run.sh --smoke
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 900
