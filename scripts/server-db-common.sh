# The pieces scripts/create-server-db.sh and scripts/upgrade-server-db.sh share (sourced):
# the address read apart, the server's tools run so that they never ask for a password
# (-w; the password comes from ~/.pgpass or PGPASSWORD) and never wait on a server that does
# not answer (PGCONNECT_TIMEOUT), and a failed connection told with its reason.

# The name of the calling script, for its messages.
me=${me:-$(basename "$0" .sh)}

fail() {
  echo "$me: $*" >&2
  exit 1
}

# postgresql://user@host[:port]/database, nothing else: a password in the address would sit
# in the shell's history and in the process list. Sets user, host, port and database.
parse_address() {
  local url=$1 rest userinfo hostport
  rest=${url#*://}
  if [[ "$rest" == *\?* ]]; then
    echo "$me: o endereço não aceita parâmetros (a senha vem de ~/.pgpass ou PGPASSWORD)" >&2
    exit 2
  fi
  userinfo=${rest%%@*}
  if [ "$userinfo" = "$rest" ] || [[ "$userinfo" == *:* ]] || [ -z "$userinfo" ]; then
    echo "$me: o endereço precisa do usuário e não pode trazer a senha (postgresql://usuário@servidor/banco)" >&2
    exit 2
  fi
  hostport=${rest#*@}
  database=${hostport#*/}
  hostport=${hostport%%/*}
  if [ -z "$database" ] || [ "$database" = "$hostport" ] || ! [[ "$database" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    echo "$me: o nome do banco deve ter só letras, dígitos e _ (e não começar por dígito)" >&2
    exit 2
  fi
  host=${hostport%%:*}
  port=5432
  [[ "$hostport" == *:* ]] && port=${hostport#*:}
  if ! [[ "$port" =~ ^[0-9]+$ ]]; then
    echo "$me: porta inválida: $port" >&2
    exit 2
  fi
  user=$userinfo
}

# A login name as the server keeps it (lower case, letters, digits and _).
check_login_name() {
  if ! [[ "$1" =~ ^[a-z_][a-z0-9_]*$ ]]; then
    echo "$me: o login $1 deve ter só letras minúsculas, dígitos e _" >&2
    exit 2
  fi
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool não encontrado (pacote postgresql-client)"
  done
}

need_korva_sql() {
  korva_sql=${KORVA_SQL:-$root/build/bizdb/tools/korva-sql}
  [ -x "$korva_sql" ] || fail "korva-sql não encontrado em $korva_sql (compile-o ou defina KORVA_SQL)"
}

export PGCONNECT_TIMEOUT=${PGCONNECT_TIMEOUT:-10}

# psql on database $1 with the rest as its arguments: no prompt, no ~/.psqlrc, one value a line.
q() {
  local db=$1
  shift
  psql -w -X -q -At -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U "$user" -d "$db" "$@" </dev/null
}

# Connects to database $1 once; on failure says why and stops.
check_connection() {
  local db=$1 err
  if err=$(q "$db" -c "SELECT 1" 2>&1 >/dev/null); then
    return 0
  fi
  case "$err" in
    *"no password supplied"*)
      fail "o servidor $host:$port pede a senha de $user e ela não está em ~/.pgpass nem em PGPASSWORD (o script nunca a pergunta)" ;;
    *"password authentication failed"*)
      fail "o servidor $host:$port recusou a senha de $user (veja ~/.pgpass ou PGPASSWORD)" ;;
    *"role \"$user\" does not exist"*)
      fail "o login $user não existe no servidor $host:$port; o administrador do servidor o cria com: sudo -u postgres createuser --createdb --pwprompt $user" ;;
    *"database \"$db\" does not exist"*)
      fail "o banco $db não existe em $host:$port" ;;
    *timeout* | *"Connection refused"* | *"could not connect"* | *"could not translate host name"*)
      fail "o servidor $host:$port não responde ($(echo "$err" | head -1))" ;;
    *)
      fail "não foi possível conectar a $host:$port como $user: $(echo "$err" | head -2 | tr '\n' ' ')" ;;
  esac
}

# The workstations' login exists, or the script stops saying how to create it.
check_workstation_login() {
  local login=$1
  if [ "$(q "$2" -c "SELECT count(*) FROM pg_roles WHERE rolname = '$login'")" != 1 ]; then
    fail "o login das estações $login não existe no servidor; o administrador do servidor o cria com: sudo -u postgres createuser --pwprompt $login"
  fi
}
