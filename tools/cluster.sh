#!/usr/bin/env bash
# A whole museum on one machine, for trying things and for load runs: PostgreSQL
# and Redis in folders of their own on loopback ports (never the system's), N
# overpaint-server processes over them, and nginx in front rendered from
# deploy/nginx.conf.template.
#
#   tools/cluster.sh up [N]      start (N servers, default 3) and print the game's URL
#   tools/cluster.sh status      each part, its process and whether it answers
#   tools/cluster.sh down        stop everything; the data stays for the next up
#   tools/cluster.sh restart-server I   kill -9 server I (1..N) and start it again
#
# Settings from the environment:
#   OVERPAINT_CLUSTER_DIR   the cluster's folder (default ./cluster-data)
#   OVERPAINT_CLUSTER_PORT  first of its ports (default 18700): PostgreSQL, Redis,
#                           nginx, then one per server
#   OVERPAINT_BUILD_DIR     where the programs were built (default build/)
#   OVERPAINT_NGINX_WORKERS nginx worker processes (default auto)
#   OVERPAINT_SERVER_ARGS   extra flags for every server
# Run as root, PostgreSQL runs as the "postgres" user (it refuses root); the rest
# as root. Needs the PostgreSQL 15 binaries, redis-server, nginx and curl
# (tools/setup.sh installs them). Touches nothing outside its folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${OVERPAINT_CLUSTER_DIR:-$PWD/cluster-data}"
build="${OVERPAINT_BUILD_DIR:-$root/build}"
base="${OVERPAINT_CLUSTER_PORT:-18700}"
pg_bin=/usr/lib/postgresql/15/bin

die() { echo "cluster: $*" >&2; exit 1; }

# Ports and the server count are kept in the folder, so status and down need no
# arguments and a second up cannot start a cluster on other ports by mistake.
load_state() {
  [[ -f "$dir/cluster.env" ]] || return 1
  # shellcheck disable=SC1091
  source "$dir/cluster.env"
}

pg_user() { if [[ $(id -u) == 0 ]]; then echo postgres; fi; }

as_pg() {  # command...: as the PostgreSQL owner
  local user; user="$(pg_user)"
  if [[ -n "$user" ]]; then runuser -u "$user" -- "$@"; else "$@"; fi
}

alive() { [[ -f "$1" ]] && kill -0 "$(head -n1 "$1")" 2>/dev/null; }

answers_http() { [[ "$(curl -s -o /dev/null -m 2 -w '%{http_code}' "http://127.0.0.1:$1/api/collections/weekly")" != 000 ]]; }
answers_pg() { "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" -t 2; }
answers_redis() { [[ "$(redis-cli -h 127.0.0.1 -p "$redis_port" ping 2>/dev/null)" == PONG ]]; }

wait_for() {  # what seconds command...
  local what="$1" seconds="$2"; shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || die "$what did not answer within ${seconds}s"
    sleep 0.2
  done
}

conninfo() { echo "host=127.0.0.1 port=$pg_port dbname=overpaint user=postgres"; }

start_postgres() {
  local pg="$dir/pg" user; user="$(pg_user)"
  mkdir -p "$pg"
  if [[ -n "$user" ]]; then
    id "$user" >/dev/null 2>&1 || die "running as root and there is no $user user to run PostgreSQL as"
    chown "$user" "$pg"
    runuser -u "$user" -- test -x "$pg" || die "$user cannot reach $pg: pick an OVERPAINT_CLUSTER_DIR it can enter"
  fi
  chmod 700 "$pg"
  if [[ ! -f "$pg/data/PG_VERSION" ]]; then
    # A password of the cluster's own, never a trust login: anyone on the
    # machine can reach a loopback port. Clients read it from the pgpass file.
    local password; password="$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    (umask 077; printf '%s\n' "$password" >"$pg/password")
    if [[ -n "$user" ]]; then chown "$user" "$pg/password"; fi
    as_pg "$pg_bin/initdb" -D "$pg/data" -U postgres -A scram-sha-256 --pwfile="$pg/password" -E UTF8 --no-sync \
      >"$pg/initdb.log" 2>&1 || die "initdb failed; see $pg/initdb.log"
    rm -f "$pg/password"
    (umask 077; printf '127.0.0.1:%s:*:postgres:%s\n' "$pg_port" "$password" >"$dir/pgpass")
  fi
  mkdir -p "$pg/run"
  if [[ -n "$user" ]]; then chown "$user" "$pg/run"; fi
  if ! alive "$pg/data/postmaster.pid"; then
    as_pg "$pg_bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 start \
      -o "-p $pg_port -k $pg/run -c listen_addresses=127.0.0.1 -c max_connections=400 -c shared_buffers=512MB" \
      >"$pg/pg_ctl.log" 2>&1 || die "PostgreSQL did not start; see $pg/server.log"
  fi
  wait_for PostgreSQL 60 answers_pg
  export PGPASSFILE="$dir/pgpass"
  if [[ "$(psql -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'overpaint'")" != 1 ]]; then
    psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -c "CREATE DATABASE overpaint" >/dev/null
  fi
}

start_redis() {
  mkdir -p "$dir/redis"
  alive "$dir/redis/redis.pid" && return
  # Positions, allowances and votes already counted: nothing Redis must keep
  # over a restart, so no snapshots.
  redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir/redis" --save "" --appendonly no \
    --daemonize yes --pidfile "$dir/redis/redis.pid" --logfile "$dir/redis/redis.log" --maxclients 10000
  wait_for Redis 30 answers_redis
}

start_server() {  # index
  local i="$1" port=$((base + 10 + $1)) sdir="$dir/server-$1"
  mkdir -p "$sdir"
  alive "$sdir/pid" && return
  # shellcheck disable=SC2086
  PGPASSFILE="$dir/pgpass" OVERPAINT_USER_ID_KEY="$(cat "$dir/user-id-key")" setsid \
    "$build/apps/overpaint-server" --listen "127.0.0.1:$port" --data "$sdir/data" --postgres "$(conninfo)" \
    --redis "127.0.0.1:$redis_port" --trusted-proxy 127.0.0.1 --public-url "http://127.0.0.1:$nginx_port/" --quiet \
    ${OVERPAINT_SERVER_ARGS:-} >>"$sdir/server.log" 2>&1 </dev/null &
  echo $! >"$sdir/pid"
}

render_nginx() {
  local ndir="$dir/nginx" servers="" i
  mkdir -p "$ndir/logs" "$ndir/temp" "$ndir/cache"
  for ((i = 1; i <= count; i++)); do
    servers+="        server 127.0.0.1:$((base + 10 + i)) max_fails=1 fail_timeout=2s;"$'\n'
  done
  local template; template="$(cat "$root/deploy/nginx.conf.template")"
  template="${template//@PREFIX@/$ndir}"
  template="${template//@LISTEN@/127.0.0.1:$nginx_port}"
  template="${template//@WORKERS@/${OVERPAINT_NGINX_WORKERS:-auto}}"
  template="${template//@SERVERS@/${servers%$'\n'}}"
  printf '%s\n' "$template" >"$ndir/nginx.conf"
}

start_nginx() {
  render_nginx
  nginx -t -q -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/logs/error.log" \
    || die "nginx refused its configuration"
  if alive "$dir/nginx/nginx.pid"; then
    nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/logs/error.log" -s reload
  else
    nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/logs/error.log"
  fi
  wait_for nginx 30 answers_http "$nginx_port"
}

stop_pidfile() {  # name pidfile
  alive "$2" || return 0
  local pid; pid="$(head -n1 "$2")"
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "cluster: $1 did not stop in 10 s; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
}

cmd_up() {
  local want="${1:-3}"
  [[ "$want" =~ ^[1-9][0-9]*$ ]] || die "N must be a positive number, got $want"
  [[ -x "$build/apps/overpaint-server" ]] || die "no $build/apps/overpaint-server: build it first"
  mkdir -p "$dir"
  chmod 755 "$dir"  # PostgreSQL's owner and nginx's workers enter it
  if load_state && alive "$dir/nginx/nginx.pid" && ((want != count)); then
    die "a cluster of $count servers is running in $dir: run down first"
  fi
  count="$want" pg_port="$base" redis_port=$((base + 1)) nginx_port=$((base + 2))
  printf 'count=%s\npg_port=%s\nredis_port=%s\nnginx_port=%s\nbase=%s\n' \
    "$count" "$pg_port" "$redis_port" "$nginx_port" "$base" >"$dir/cluster.env"
  if [[ ! -s "$dir/user-id-key" ]]; then
    (umask 077; head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$dir/user-id-key")
  fi
  start_postgres
  start_redis
  if [[ ! -f "$dir/seeded" ]]; then
    PGPASSFILE="$dir/pgpass" OVERPAINT_USER_ID_KEY="$(cat "$dir/user-id-key")" \
      "$build/apps/overpaint-server" --data "$dir/seed-data" --postgres "$(conninfo)" seed 60 >/dev/null
    touch "$dir/seeded"
  fi
  local i
  for ((i = 1; i <= count; i++)); do start_server "$i"; done
  for ((i = 1; i <= count; i++)); do wait_for "server $i" 60 answers_http $((base + 10 + i)); done
  start_nginx
  echo "museum up: $count servers behind nginx"
  echo "play:  build/apps/overpaint --server http://127.0.0.1:$nginx_port/"
}

status_line() {  # name pidfile address answers-command...
  local name="$1" pidfile="$2" address="$3"; shift 3
  local pid="-" state="not answering"
  alive "$pidfile" && pid="$(head -n1 "$pidfile")"
  "$@" && state="answering"
  printf '%-10s %-16s pid %-8s %s\n' "$name" "$address" "$pid" "$state"
  [[ "$state" == answering ]]
}

cmd_status() {
  load_state || die "no cluster in $dir"
  local ok=0 i
  status_line postgres "$dir/pg/data/postmaster.pid" "127.0.0.1:$pg_port" answers_pg || ok=1
  status_line redis "$dir/redis/redis.pid" "127.0.0.1:$redis_port" answers_redis || ok=1
  for ((i = 1; i <= count; i++)); do
    status_line "server-$i" "$dir/server-$i/pid" "127.0.0.1:$((base + 10 + i))" answers_http $((base + 10 + i)) || ok=1
  done
  status_line nginx "$dir/nginx/nginx.pid" "127.0.0.1:$nginx_port" answers_http "$nginx_port" || ok=1
  return $ok
}

cmd_down() {
  load_state || die "no cluster in $dir"
  local i
  stop_pidfile nginx "$dir/nginx/nginx.pid"
  for ((i = 1; i <= count; i++)); do stop_pidfile "server-$i" "$dir/server-$i/pid"; done
  stop_pidfile redis "$dir/redis/redis.pid"
  if alive "$dir/pg/data/postmaster.pid"; then
    as_pg "$pg_bin/pg_ctl" -D "$dir/pg/data" -m fast -w -t 60 stop >/dev/null \
      || stop_pidfile postgres "$dir/pg/data/postmaster.pid"
  fi
  echo "museum down; data kept in $dir"
}

cmd_restart_server() {  # index
  load_state || die "no cluster in $dir"
  local i="${1:-}"
  [[ "$i" =~ ^[0-9]+$ ]] && ((i >= 1 && i <= count)) || die "restart-server wants 1..$count"
  if alive "$dir/server-$i/pid"; then kill -KILL "$(cat "$dir/server-$i/pid")"; fi
  for _ in $(seq 50); do alive "$dir/server-$i/pid" || break; sleep 0.1; done
  start_server "$i"
  wait_for "server $i" 60 answers_http $((base + 10 + i))
}

case "${1:-}" in
  up) cmd_up "${2:-3}" ;;
  status) cmd_status ;;
  down) cmd_down ;;
  restart-server) cmd_restart_server "${2:-}" ;;
  *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
