#!/usr/bin/env bash
# The layer map of docs/README.md held against the code: every include of one top folder by
# another that does not run to a lower row (a higher row, or the same row) is printed as
# "file: include"; the exit status is 1 when there is any. Sub-folders belong to their top
# folder; tests/ and bench/ stand above everything and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# One row a line, from the top; the folders of a row do not use each other.
ROWS=(
  "host"
  "module"
  "xml_import printing"
  "invoice_items"
  "incoming_invoice"
  "payables edoc"
  "boletos"
  "connectors transport_service"
  "shell bizdb"
  "fiscal_documents platform"
)

folders=()
for r in "${ROWS[@]}"; do
  for d in $r; do [ -d "$d" ] && folders+=("$d"); done
done
[ ${#folders[@]} -gt 0 ] || exit 0

# One pass over every include line ("folder/file:line:text"): the including file's top
# folder, the included file's top folder and their rows.
rows=$(IFS=';'; echo "${ROWS[*]}")
{ grep -rnE '^\s*#\s*include *"[a-z_]+/' "${folders[@]}" --include='*.h' --include='*.cpp' --include='*.inc' || true; } \
  | awk -v rows="$rows" '
    BEGIN {
      n = split(rows, line, ";")
      for (i = 1; i <= n; i++) {
        m = split(line[i], names, " ")
        for (j = 1; j <= m; j++) row[names[j]] = i - 1
      }
      found = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      d = file; sub(/\/.*/, "", d)
      if (!match($0, /.*#include *"/)) next
      rest = substr($0, RLENGTH + 1)
      if (!match(rest, /^[a-z_]+\//)) next
      target = substr(rest, 1, RLENGTH - 1)
      if (target == d || !(target in row)) next
      if (row[target] <= row[d]) {
        match(rest, /^[^"]*"/)
        inc = substr($0, 1, length($0) - length(rest))
        sub(/.*#include/, "#include", inc)
        print file ": " inc substr(rest, 1, RLENGTH)
        found = 1
      }
    }
    END { exit found }'
