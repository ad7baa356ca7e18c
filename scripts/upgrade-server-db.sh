#!/usr/bin/env bash
# Brings a company's business database on a PostgreSQL server up to this program's version:
# the schema's upgrade steps from the version the database holds, the server's functions
# and the rights of the workstations' login, all in one transaction (a failure leaves the
# database as it was). Run it, with the owner login of the database, after installing a new
# version of the program and before the workstations open it.
#   scripts/upgrade-server-db.sh [--estacao LOGIN] postgresql://owner@host[:port]/database
# The server's password comes from libpq (~/.pgpass or PGPASSWORD), never from a prompt.
# KORVA_SQL names the korva-sql program (default: build/bizdb/tools/korva-sql).
set -euo pipefail
# The checkout, for the shared pieces and korva-sql; the current folder stays the caller's
# (the demo's documents go into its xml-demo/).
root=$(cd "$(dirname "$0")/.." && pwd)
me=upgrade-server-db
. "$root/scripts/server-db-common.sh"

usage() {
  echo "uso: $0 [--estacao LOGIN] postgresql://dono@servidor[:porta]/banco" >&2
  exit 2
}
url=""
workstation=korva_estacao
while [ $# -gt 0 ]; do
  case "$1" in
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
need_korva_sql
need_tools psql

check_connection "$database"
owner=$(q "$database" -c "SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'korva_fis'")
[ -n "$owner" ] || fail "o banco $database não tem as tabelas do sistema; crie-o com scripts/create-server-db.sh"
if [ "$owner" != "$user" ] && [ "$(q "$database" -c "SELECT rolsuper FROM pg_roles WHERE rolname = current_user")" != t ]; then
  fail "o login $user não é o dono do banco $database; rode com o dono: postgresql://$owner@$host:$port/$database"
fi
check_workstation_login "$workstation" "$database"

"$korva_sql" --database "$url" --upgrade --estacao "$workstation" </dev/null
echo "$me: banco $database em $host:$port na versão deste programa; as estações entram com o login $workstation"
