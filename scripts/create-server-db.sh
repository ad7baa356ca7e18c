#!/usr/bin/env bash
# Creates a company's business database on a PostgreSQL server: the database, the system's
# schemas at this program's version, the owner KORVA and the role KORVA_USER of the system,
# the rights of the workstations' login, optionally with the demo data.
#   scripts/create-server-db.sh [--demo] [--estacao LOGIN] postgresql://owner@host[:port]/database
# The owner login needs the CREATEDB attribute; it becomes the owner of the database and of
# every object in it. The workstations' login (default korva_estacao) must exist; it gets
# only what the screens need (reading and writing the tables, the sequences, the functions).
# The server's password comes from libpq (~/.pgpass or PGPASSWORD), never from the command
# line nor from a prompt. The logins' passwords of the system come from the environment:
#   KORVA_OWNER_PASSWORD  the owner KORVA                    (always)
#   KORVA_ROLE_PASSWORD   the role KORVA_USER                (always)
#   KORVA_OPERADOR_PASSWORD, KORVA_SUPERVISOR_PASSWORD        (with --demo)
# Everything is checked before anything is made; the database must not exist yet; when
# anything fails it is dropped again, so a second run starts clean. KORVA_SQL names the
# korva-sql program (default: build/bizdb/tools/korva-sql).
set -euo pipefail
# The checkout, for the shared pieces and korva-sql; the current folder stays the caller's
# (the demo's documents go into its xml-demo/).
root=$(cd "$(dirname "$0")/.." && pwd)
me=create-server-db
. "$root/scripts/server-db-common.sh"

usage() {
  echo "uso: $0 [--demo] [--estacao LOGIN] postgresql://dono@servidor[:porta]/banco" >&2
  exit 2
}
demo=()
url=""
workstation=korva_estacao
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) demo=(--demo) ;;
    --estacao) [ $# -ge 2 ] || usage; workstation=$2; shift ;;
    --estacao=*) workstation=${1#--estacao=} ;;
    postgresql://* | postgres://*) url=$1 ;;
    *) usage ;;
  esac
  shift
done
[ -n "$url" ] || usage
parse_address "$url"
check_login_name "$workstation"

if [ -z "${KORVA_OWNER_PASSWORD:-}" ] || [ -z "${KORVA_ROLE_PASSWORD:-}" ]; then
  echo "$me: defina KORVA_OWNER_PASSWORD e KORVA_ROLE_PASSWORD (as senhas do dono KORVA e do papel KORVA_USER)" >&2
  exit 2
fi
if [ ${#demo[@]} -gt 0 ] && { [ -z "${KORVA_OPERADOR_PASSWORD:-}" ] || [ -z "${KORVA_SUPERVISOR_PASSWORD:-}" ]; }; then
  echo "$me: com --demo defina também KORVA_OPERADOR_PASSWORD e KORVA_SUPERVISOR_PASSWORD" >&2
  exit 2
fi
need_korva_sql
need_tools createdb dropdb psql

# Before anything is made: the server answers, the login may create databases, the database
# is not there yet, the workstations' login is.
check_connection postgres
if [ "$(q postgres -c "SELECT rolcreatedb OR rolsuper FROM pg_roles WHERE rolname = current_user")" != t ]; then
  fail "o login $user não pode criar bancos (falta-lhe o atributo CREATEDB); o administrador do servidor o concede com: sudo -u postgres psql -c 'ALTER ROLE $user CREATEDB'"
fi
if [ "$(q postgres -c "SELECT count(*) FROM pg_database WHERE datname = '$database'")" != 0 ]; then
  fail "o banco $database já existe em $host:$port e foi deixado como estava; para levá-lo à versão deste programa use scripts/upgrade-server-db.sh"
fi
check_workstation_login "$workstation" postgres

pg=(-w -h "$host" -p "$port" -U "$user")
if ! err=$(createdb "${pg[@]}" -E UTF8 -T template0 "$database" 2>&1 </dev/null); then
  fail "não foi possível criar o banco $database em $host:$port: $err"
fi
created=1
cleanup() {
  if [ "$created" = 1 ]; then
    dropdb "${pg[@]}" --if-exists "$database" </dev/null || true
    echo "$me: nada ficou no servidor; o banco $database foi removido" >&2
  fi
}
trap cleanup EXIT

# Oracle's functions of the server (package postgresql-<version>-orafce), for what the
# administrators write by hand in psql; the system itself needs only its own schema korva_ora.
if ! q "$database" -c "CREATE EXTENSION IF NOT EXISTS orafce" 2>/dev/null; then
  echo "$me: a extensão orafce não foi criada (não está instalada, ou só o administrador do servidor a cria: sudo -u postgres psql -d $database -c 'CREATE EXTENSION orafce'); o sistema funciona sem ela" >&2
fi

"$korva_sql" --database "$url" --create "${demo[@]}" --estacao "$workstation" </dev/null
created=0
echo "$me: banco $database criado em $host:$port${demo:+ com os dados de demonstração}; as estações entram com o login $workstation"
