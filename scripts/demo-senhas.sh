# Sourced by scripts/run.sh, with `database` (the demo database the host opens) and
# `config_file` (the installation file) set: the demo users' passwords (OPERADOR, the
# session's user, and KORVA), which the login confirmations ask ("Recibo de materiais").
# They are drawn once into a file only the user reads and given to a demo database when it is
# created (KORVA_PASSWORD, KORVA_DEMO_KORVA_PASSWORD); a value of the environment or of the
# installation file wins. A database made earlier without them keeps logins no password
# proves, and the user is told how to make a new one.
demo_logins=${XDG_DATA_HOME:-$HOME/.local/share}/korva-host/demo-senhas.env
if [[ ! -f "$demo_logins" ]]; then
  mkdir -p "$(dirname "$demo_logins")"
  (umask 077 && printf 'OPERADOR=%s\nKORVA=%s\n' "$(openssl rand -hex 6)" "$(openssl rand -hex 6)" >"$demo_logins")
fi
if [[ "$database" != postgresql://* ]]; then
  if [[ ! -e "$database" ]]; then
    if [[ -z "${KORVA_PASSWORD:-}" ]] && ! grep -qiE "^[[:space:]]*PASSWORD[[:space:]]*=" "$config_file" 2>/dev/null; then
      export KORVA_PASSWORD="$(sed -n 's/^OPERADOR=//p' "$demo_logins")"
    fi
    if [[ -z "${KORVA_DEMO_KORVA_PASSWORD:-}" ]] && ! grep -qiE "^[[:space:]]*DEMO_KORVA_PASSWORD[[:space:]]*=" "$config_file" 2>/dev/null; then
      export KORVA_DEMO_KORVA_PASSWORD="$(sed -n 's/^KORVA=//p' "$demo_logins")"
    fi
    echo "run.sh: as senhas dos usuários OPERADOR e KORVA do banco de demonstração novo estão em $demo_logins" >&2
  else
    echo "run.sh: as senhas dos usuários OPERADOR e KORVA estão em $demo_logins; valem para os bancos de demonstração" \
      "que o run.sh criou com elas (um banco criado antes não tem senha que confirme: apague-o ou use --database NOVO.db)" >&2
  fi
fi
