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

declare -A row
for i in "${!ROWS[@]}"; do
  for d in ${ROWS[$i]}; do row[$d]=$i; done
done

found=0
for d in "${!row[@]}"; do
  [ -d "$d" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    [[ $hit =~ (#[[:space:]]*include[[:space:]]*\"([a-z_]+)/[^\"]*\") ]] || continue
    target=${BASH_REMATCH[2]}
    [ "$target" = "$d" ] && continue
    [ -n "${row[$target]:-}" ] || continue
    if [ "${row[$target]}" -le "${row[$d]}" ]; then
      echo "$file: ${BASH_REMATCH[1]}"
      found=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s*"[a-z_]+/' "$d" --include='*.h' --include='*.cpp' --include='*.inc' || true)
done

# Inside edoc/: the client without windows (edoc/ itself) below the manager frame
# (edoc/gerenciador/), the frame below the kinds of document it hosts, a sub-folder each. A
# kind uses the frame and the client, never another kind; the frame reaches a kind only
# through its registry (edoc/gerenciador/PaginaEDoc.h), never by an include.
KINDS=" nfe cte mdfe nfse pdv "
part_of() {
  local rest=${1#edoc/}
  local top=${rest%%/*}
  if [ "$top" = "$rest" ]; then echo base
  elif [ "$top" = gerenciador ] || [[ $KINDS == *" $top "* ]]; then echo "$top"
  else echo base
  fi
}
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ $hit =~ (#[[:space:]]*include[[:space:]]*\"edoc/([a-z_]+)/[^\"]*\") ]] || continue
  target=${BASH_REMATCH[2]}
  own=$(part_of "$file")
  if [[ $KINDS == *" $target "* ]] && [ "$target" != "$own" ]; then
    echo "$file: ${BASH_REMATCH[1]}"
    found=1
  elif [ "$target" = gerenciador ] && [ "$own" = base ]; then
    echo "$file: ${BASH_REMATCH[1]}"
    found=1
  fi
done < <(grep -rnE '^\s*#\s*include\s*"edoc/[a-z_]+/' edoc --include='*.h' --include='*.cpp' --include='*.inc' || true)

# A kind reaches the window through what the window offers it (edoc/gerenciador/Moldura.h)
# and its public header, never through the window's own controls and datasets
# (edoc/gerenciador/U_eDocPrivate.h).
for k in $KINDS; do
  [ -d "edoc/$k" ] || continue
  while IFS= read -r hit; do
    echo "${hit%%:*}: ${hit#*:*:}"
    found=1
  done < <(grep -rnE '^\s*#\s*include\s*"edoc/gerenciador/U_eDocPrivate\.h"' "edoc/$k" --include='*.h' --include='*.cpp' --include='*.inc' || true)
done

# Includes are written from the project's root, in double quotes ("edoc/nfe/PaginaNFe.h"): a
# relative path ("../nfe/PaginaNFe.h") or a project folder in angle brackets would pass by
# the rules above.
folders=$(printf '%s|' "${!row[@]}")
folders=${folders%|}
while IFS= read -r hit; do
  echo "${hit%%:*}: ${hit#*:*:}"
  found=1
done < <(grep -rnE "^\s*#\s*include\s*(\"\.\.?/|<($folders)/)" "${!row[@]}" --include='*.h' --include='*.cpp' --include='*.inc' 2>/dev/null || true)

# The link graph of edoc/ follows the same order: the client's target links neither the frame
# nor a kind, the frame's (korva_edoc_gerenciador) no kind, a kind no other kind.
for cm in edoc/CMakeLists.txt edoc/*/CMakeLists.txt; do
  own=$(part_of "${cm%/CMakeLists.txt}/x")
  for t in $(grep -v '^\s*#' "$cm" | grep -oE 'korva_edoc_[a-z]+' | sort -u); do
    t=${t#korva_edoc_}
    if [[ $KINDS == *" $t "* ]] && [ "$t" != "$own" ]; then
      echo "$cm: korva_edoc_$t"
      found=1
    elif [ "$t" = gerenciador ] && [ "$own" = base ]; then
      echo "$cm: korva_edoc_$t"
      found=1
    fi
  done
done
exit $found
