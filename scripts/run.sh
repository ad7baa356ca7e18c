#!/usr/bin/env bash
# The run command: installs what is missing, builds the host and the module, starts the demo
# fiscal-document manager (korva-manager-demo, 127.0.0.1:8090, password from the setting
# EDOC_SENHA: KORVA_EDOC_SENHA, the installation file, else the demo's own drawn below; its
# insurer's endorsement service on 127.0.0.1:8091) and korva-host on the embedded demo
# database. Extra arguments go to korva-host.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target korva-host korva-manager-demo

# The demo's installation settings that the roads need and a new user has not set: the demo
# manager's password (EDOC_SENHA) and the cipher key of the boletos' snapshot
# (CHAVE_CRIPTOGRAFIA). They are drawn at random once, kept in a file only the user reads, and
# given to both programs; a value of the environment or of the installation file wins.
config_file=${KORVA_CONFIG:-${XDG_CONFIG_HOME:-$HOME/.config}/korva/korva.ini}
demo_secrets=${XDG_DATA_HOME:-$HOME/.local/share}/korva-host/demo-instalacao.env
if [[ ! -f "$demo_secrets" ]]; then
  mkdir -p "$(dirname "$demo_secrets")"
  (umask 077 && printf 'EDOC_SENHA=%s\nCHAVE_CRIPTOGRAFIA=%s\n' "$(openssl rand -hex 16)" "$(openssl rand -hex 32)" >"$demo_secrets")
fi
while IFS='=' read -r name value; do
  [[ -z "$name" ]] && continue
  env_name="KORVA_$name"
  if [[ -z "${!env_name:-}" ]] && ! grep -qiE "^[[:space:]]*${name}[[:space:]]*=" "$config_file" 2>/dev/null; then
    export "$env_name=$value"
  fi
done <"$demo_secrets"

# The demo manager reads the same database as the host.
manager_args=()
database=${XDG_DATA_HOME:-$HOME/.local/share}/korva-host/korva.db
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [[ "${args[$i]}" == "--database" && $((i + 1)) -lt ${#args[@]} ]]; then
    manager_args=(--database "${args[$((i + 1))]}")
    database=${args[$((i + 1))]}
  fi
done

source scripts/demo-senhas.sh

"$BUILD_DIR/tests/support/manager/korva-manager-demo" "${manager_args[@]}" &
manager_pid=$!
trap 'kill "$manager_pid" 2>/dev/null || true' EXIT
KORVA_AVERBACAO_ATM_HOST=${KORVA_AVERBACAO_ATM_HOST:-http://127.0.0.1:8091} "$BUILD_DIR/host/korva-host" "$@"
