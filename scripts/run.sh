#!/usr/bin/env bash
# The run command: installs what is missing, builds the host and the module, starts the demo
# fiscal-document manager (korva-manager-demo, 127.0.0.1:8090, password from the setting
# EDOC_SENHA: KORVA_EDOC_SENHA or the installation file; its insurer's endorsement service on
# 127.0.0.1:8091) and korva-host on the embedded demo database. Extra arguments go to korva-host.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target korva-host korva-manager-demo

# The demo manager reads the same database as the host.
manager_args=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [[ "${args[$i]}" == "--database" && $((i + 1)) -lt ${#args[@]} ]]; then
    manager_args=(--database "${args[$((i + 1))]}")
  fi
done
"$BUILD_DIR/tests/support/manager/korva-manager-demo" "${manager_args[@]}" &
manager_pid=$!
trap 'kill "$manager_pid" 2>/dev/null || true' EXIT
KORVA_AVERBACAO_ATM_HOST=${KORVA_AVERBACAO_ATM_HOST:-http://127.0.0.1:8091} "$BUILD_DIR/host/korva-host" "$@"
