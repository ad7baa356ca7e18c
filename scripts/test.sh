#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds with every core and runs
# the whole suite. Exits non-zero on any failure. BUILD_DIR overrides the build folder.
# A throwaway PostgreSQL server on 127.0.0.1 serves the server backend's cases
# (KORVA_PG_URL); when it cannot start, those cases are skipped and the run says so.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)

bash scripts/install-deps.sh

t0=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVA_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"
t1=$(date +%s)

pg_dir=""
if [ -z "${KORVA_PG_URL:-}" ]; then
  pg_dir=$(mktemp -d /tmp/korva-pg-test.XXXXXX)
  pg_port=$((54000 + RANDOM % 900))
  if url=$(bash scripts/pg-test-server.sh start "$pg_dir" "$pg_port" 2>"$pg_dir/start.err"); then
    export KORVA_PG_URL=$url
    echo "test: PostgreSQL test server at $KORVA_PG_URL"
  else
    echo "test: the PostgreSQL test server could not start; the server backend's cases are skipped ($(tail -1 "$pg_dir/start.err" 2>/dev/null))"
  fi
fi
stop_server() {
  if [ -n "$pg_dir" ]; then
    bash scripts/pg-test-server.sh stop "$pg_dir" >/dev/null 2>&1 || true
    rm -rf "$pg_dir"
  fi
}
trap stop_server EXIT

status=0
( cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$JOBS" ) || status=$?
t2=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s, build folder: $(du -sh "$BUILD_DIR" | cut -f1)"
exit $status
