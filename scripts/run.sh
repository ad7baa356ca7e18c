#!/usr/bin/env bash
# The run command: installs what is missing, builds the host and the module, and starts
# korva-host on the embedded demo database. Extra arguments go to korva-host.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target korva-host
exec "$BUILD_DIR/host/korva-host" "$@"
