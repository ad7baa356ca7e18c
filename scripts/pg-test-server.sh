#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests of the server backend, on 127.0.0.1.
#   scripts/pg-test-server.sh start [folder] [port]   prints the KORVA_PG_URL to use
#   scripts/pg-test-server.sh stop  [folder]
# The folder (default /tmp/korva-pg-test) holds the cluster and the log; the port defaults
# to 54329. Run as root, the server runs as the user "postgres" (initdb refuses root).
# Trust authentication on 127.0.0.1 only: a test server, never a production one. With
# KORVA_PG_TEST_PASSWORD set when the cluster is first made, the login korva needs that
# password instead (scram-sha-256), for the cases of a server that asks for one.
set -euo pipefail
cmd=${1:-}
dir=${2:-/tmp/korva-pg-test}
port=${3:-54329}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "pg-test-server: PostgreSQL server programs not found (package postgresql)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi
}
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      auth=--auth=trust
      if [ -n "${KORVA_PG_TEST_PASSWORD:-}" ]; then
        printf '%s\n' "$KORVA_PG_TEST_PASSWORD" >"$dir/senha"
        [ "$(id -u)" -eq 0 ] && chown postgres "$dir/senha"
        auth="--auth=scram-sha-256 --pwfile='$dir/senha'"
      fi
      as_owner "'$bin/initdb' -D '$dir/data' -U korva $auth -E UTF8 --locale=C.UTF-8" >"$dir/initdb.log" 2>&1
      rm -f "$dir/senha"
    fi
    as_owner "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -t 60 -o \"-p $port -k '$dir' -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off\" start" >/dev/null
    PGPASSWORD=${KORVA_PG_TEST_PASSWORD:-} as_owner "'$bin/createdb' -w -h 127.0.0.1 -p $port -U korva korva_test" 2>/dev/null || true
    echo "postgresql://korva@127.0.0.1:$port/korva_test"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "'$bin/pg_ctl' -D '$dir/data' -m fast -w stop" >/dev/null
    fi
    ;;
  *)
    echo "usage: $0 start|stop [folder] [port]" >&2
    exit 2
    ;;
esac
