#!/usr/bin/env bash
# Creates a company's business database on a PostgreSQL server: the database, the system's
# schemas and the owner KORVA, optionally with the demo data.
#   scripts/create-server-db.sh [--demo] postgresql://user@host[:port]/database
# The server's password comes from libpq (~/.pgpass or PGPASSWORD), never from the command
# line. The logins' passwords come from the environment:
#   KORVA_OWNER_PASSWORD  the owner KORVA                    (always)
#   KORVA_ROLE_PASSWORD   the role KORVA_USER                (always)
#   KORVA_OPERADOR_PASSWORD, KORVA_SUPERVISOR_PASSWORD        (with --demo)
# The database must not exist yet; when anything fails it is dropped again, so a second run
# starts clean. KORVA_SQL names the korva-sql program (default: build/bizdb/tools/korva-sql).
set -euo pipefail
cd "$(dirname "$0")/.."

demo=()
url=""
for a in "$@"; do
  case "$a" in
    --demo) demo=(--demo) ;;
    postgresql://* | postgres://*) url=$a ;;
    *)
      echo "uso: $0 [--demo] postgresql://usuário@servidor[:porta]/banco" >&2
      exit 2
      ;;
  esac
done
if [ -z "$url" ]; then
  echo "uso: $0 [--demo] postgresql://usuário@servidor[:porta]/banco" >&2
  exit 2
fi

# postgresql://user@host[:port]/database, nothing else: a password in the address would sit
# in the shell's history and in the process list.
rest=${url#*://}
if [[ "$rest" == *\?* ]]; then
  echo "create-server-db: o endereço não aceita parâmetros (a senha vem de ~/.pgpass ou PGPASSWORD)" >&2
  exit 2
fi
userinfo=${rest%%@*}
if [ "$userinfo" = "$rest" ] || [[ "$userinfo" == *:* ]] || [ -z "$userinfo" ]; then
  echo "create-server-db: o endereço precisa do usuário e não pode trazer a senha (postgresql://usuário@servidor/banco)" >&2
  exit 2
fi
hostport=${rest#*@}
database=${hostport#*/}
hostport=${hostport%%/*}
if [ -z "$database" ] || [ "$database" = "$hostport" ] || ! [[ "$database" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
  echo "create-server-db: o nome do banco deve ter só letras, dígitos e _ (e não começar por dígito)" >&2
  exit 2
fi
host=${hostport%%:*}
port=5432
[[ "$hostport" == *:* ]] && port=${hostport#*:}
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "create-server-db: porta inválida: $port" >&2
  exit 2
fi

if [ -z "${KORVA_OWNER_PASSWORD:-}" ] || [ -z "${KORVA_ROLE_PASSWORD:-}" ]; then
  echo "create-server-db: defina KORVA_OWNER_PASSWORD e KORVA_ROLE_PASSWORD (as senhas do dono KORVA e do papel KORVA_USER)" >&2
  exit 2
fi
if [ ${#demo[@]} -gt 0 ] && { [ -z "${KORVA_OPERADOR_PASSWORD:-}" ] || [ -z "${KORVA_SUPERVISOR_PASSWORD:-}" ]; }; then
  echo "create-server-db: com --demo defina também KORVA_OPERADOR_PASSWORD e KORVA_SUPERVISOR_PASSWORD" >&2
  exit 2
fi

korva_sql=${KORVA_SQL:-build/bizdb/tools/korva-sql}
if [ ! -x "$korva_sql" ]; then
  echo "create-server-db: korva-sql não encontrado em $korva_sql (compile-o ou defina KORVA_SQL)" >&2
  exit 1
fi
for tool in createdb dropdb psql; do
  if ! command -v "$tool" >/dev/null; then
    echo "create-server-db: $tool não encontrado (pacote postgresql-client)" >&2
    exit 1
  fi
done

pg=(-h "$host" -p "$port" -U "$userinfo")
if ! createdb "${pg[@]}" -E UTF8 -T template0 "$database"; then
  echo "create-server-db: não foi possível criar o banco $database em $host:$port (ele já existe?)" >&2
  exit 1
fi
created=1
cleanup() {
  if [ "$created" = 1 ]; then
    dropdb "${pg[@]}" --if-exists "$database" || true
    echo "create-server-db: nada ficou no servidor; o banco $database foi removido" >&2
  fi
}
trap cleanup EXIT

# Oracle's functions of the server (package postgresql-<version>-orafce), for what the
# administrators write by hand in psql; the system itself needs only its own schema korva_ora.
if ! psql "${pg[@]}" -d "$database" -v ON_ERROR_STOP=1 -q -c "CREATE EXTENSION IF NOT EXISTS orafce" 2>/dev/null; then
  echo "create-server-db: a extensão orafce não está instalada no servidor; o sistema funciona sem ela" >&2
fi

"$korva_sql" --database "$url" --create "${demo[@]}"
created=0
echo "create-server-db: banco $database criado em $host:$port${demo:+ com os dados de demonstração}"
