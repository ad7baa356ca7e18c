#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds with every core and runs
# the whole suite. Exits non-zero on any failure. BUILD_DIR overrides the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)

bash scripts/install-deps.sh

t0=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"
t1=$(date +%s)
status=0
( cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$JOBS" ) || status=$?
t2=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s, build folder: $(du -sh "$BUILD_DIR" | cut -f1)"
exit $status
