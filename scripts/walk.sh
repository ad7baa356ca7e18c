#!/usr/bin/env bash
# Walks the main road of the module in a real window and takes its screenshots: the invoice
# list and its import tab, the invoice editor and its tabs, the item editor and the title
# editor. A developer runs it by hand (it is not part of CI) and looks at the pictures.
#
#   bash scripts/walk.sh [OUT_DIR]          (default: walk-shots/ in the current folder)
#
# Needs Xvfb, openbox, xdotool and imagemagick (apt-get install xvfb openbox xdotool
# imagemagick). Settings through the environment:
#   BUILD_DIR   the build folder with host/korva-host (default: build)
#   DISPLAY_NUM the X display to start (default: 57)
#   SCREEN      the virtual screen (default: 1366x768x24, a small notebook)
#   INVOICE     the SEQUENCIAL_NOTA_ENTRADA the editor opens (default: 17, the demo invoice 4148)
#   ITEM        the SEQUENCIAL_ITEM_ENTRADA the item editor opens (default: 0, a new item)
#   TABS        how many tabs of the editor to page through (default: 8)
#   DEMO_DB     a demo database to copy instead of building a new one (default: the test
#               suite's copy in BUILD_DIR/test-templates, when there is one)
#   TITLE_KEYS  xdotool keys, in the editor, that reach the title editor from its first tab
#               (default: none: the title editor is then not walked)
set -euo pipefail

OUT=${1:-walk-shots}
BUILD_DIR=${BUILD_DIR:-build}
DISPLAY_NUM=${DISPLAY_NUM:-57}
SCREEN=${SCREEN:-1366x768x24}
INVOICE=${INVOICE:-17}
ITEM=${ITEM:-0}
TABS=${TABS:-8}
TITLE_KEYS=${TITLE_KEYS:-}
HOST="$BUILD_DIR/host/korva-host"

for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "walk: $tool is missing (apt-get install xvfb openbox xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$HOST" ] || { echo "walk: $HOST not built (cmake --build $BUILD_DIR --target korva-host korvanotaentrada)" >&2; exit 1; }

mkdir -p "$OUT"
WORK=$(mktemp -d)
DB="$WORK/walk.db"
DEMO_DB=${DEMO_DB:-$(ls -t "$BUILD_DIR"/test-templates/demo-*.db 2>/dev/null | head -1 || true)}
if [ -n "$DEMO_DB" ] && [ -f "$DEMO_DB" ]; then
  cp "$DEMO_DB" "$DB"
  [ -f "$DEMO_DB.autonomous" ] && cp "$DEMO_DB.autonomous" "$DB.autonomous"
fi
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb ":$DISPLAY_NUM" -screen 0 "$SCREEN" -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
PIDS+=($!)
sleep 1
export QT_QPA_PLATFORM=xcb
export KORVA_USER_NAME=${KORVA_USER_NAME:-SUPERVISOR}

shot() {   # shot NAME: the whole screen, as the user sees it
  sleep "${SETTLE:-1.5}"
  import -window root "$OUT/$1.png"
  echo "walk: $OUT/$1.png"
}

# waitwin TITLE: the id of the visible window with that title (WAIT seconds at most, default
# 180: the first run builds the demo database)
waitwin() {
  local id=""
  for _ in $(seq $(( ${WAIT:-180} * 5 ))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "walk: no window \"$1\" appeared" >&2
  return 1
}

# run TITLE ARGS...: starts the host with ARGS and waits for its window
run() {
  local title=$1; shift
  "$HOST" --database "$DB" "$@" >"$WORK/host.log" 2>&1 &
  HOST_PID=$!
  PIDS+=($HOST_PID)
  WIN=$(waitwin "$title") || { cat "$WORK/host.log" >&2; return 1; }
  xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
}

stop() { kill "$HOST_PID" 2>/dev/null || true; wait "$HOST_PID" 2>/dev/null || true; }

# The list, then its import tab (the page control's next tab).
run "Notas Entrada"
shot 01-lista
xdotool key --window "$WIN" ctrl+Tab
shot 05-importacao-xml
stop

# The invoice editor and each of its tabs.
run "Detalhes Nota Entrada" --invoice "$INVOICE"
shot 02-editor
for i in $(seq "$TABS"); do
  xdotool key --window "$WIN" ctrl+Tab
  shot "02-editor-aba-$i"
done
if [ -n "$TITLE_KEYS" ]; then
  xdotool key --window "$WIN" ctrl+Home $TITLE_KEYS
  waitwin "Título Pagar Detalhe" >/dev/null && shot 04-titulo || true
fi
stop

# The item editor on one item of the invoice.
run "Detalhes Item Entrada" --invoice "$INVOICE" --item "$ITEM"
shot 03-item
stop

echo "walk: screenshots in $OUT"
