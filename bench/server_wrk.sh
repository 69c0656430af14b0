#!/usr/bin/env bash
# Throughput of overpaint-server on loopback beside nginx serving the same reply
# bytes as static files: get/files/0, get/top/0 and likes/like/ID at 16 and 256
# connections (requests per second, p99, socket errors). Needs wrk, nginx and
# python3; run from the repository root after building:
#
#   bash bench/server_wrk.sh [build-dir]
#
# With OVERPAINT_WRK_REDIS=1 the server keeps its shared state in a throwaway
# redis-server of the script's own (as several processes behind a proxy do).
set -euo pipefail
build="${1:-build}"
work="$(mktemp -d /tmp/overpaint-wrk-XXXXXX)"
chmod 755 "$work"  # nginx workers read the files as their own user
server_port=18090
nginx_port=18091
redis_port=18092
trap 'kill "$(cat "$work/srv.pid")" 2>/dev/null || true; [[ -f $work/nginx.pid ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true; [[ -f $work/redis.pid ]] && kill "$(cat "$work/redis.pid")" 2>/dev/null || true; rm -rf "$work"' EXIT

shared=()
if [[ "${OVERPAINT_WRK_REDIS:-}" == "1" ]]; then
  redis-server --port $redis_port --bind 127.0.0.1 --save "" --appendonly no --dir "$work" \
    --daemonize no --logfile "$work/redis.log" &
  echo $! >"$work/redis.pid"
  sleep 0.3
  shared=(--redis 127.0.0.1:$redis_port)
fi

"$build/apps/overpaint-server" --data "$work/data" seed 60 >/dev/null
"$build/apps/overpaint-server" --data "$work/data" --listen 127.0.0.1:$server_port --quiet --no-rate-limits "${shared[@]}" \
  >"$work/srv.log" 2>&1 &
echo $! >"$work/srv.pid"
sleep 0.5

# The token string of the game's scheme (default alphabet, marker and offset cycle).
token=$(python3 - "$server_port" <<'PY'
import base64, random, string, sys, urllib.parse, urllib.request
alpha = string.ascii_uppercase + string.ascii_lowercase + string.digits
gid = ''.join(random.choice(alpha) for _ in range(23))
pos = random.randrange(23); gid = gid[:pos] + '-' + gid[pos:]
body = urllib.request.urlopen(f'http://127.0.0.1:{sys.argv[1]}/api/token?id={gid}').read().decode()
tok, tsmod, valid, sts = base64.b64decode(body).decode().split('|-|-|')
parts = [gid, tok, str(int(tsmod) + int(sts))]; idx = [0, 0, 0]; out = []
while any(idx[i] < len(parts[i]) for i in range(3)):
    for i in range(3):
        if idx[i] < len(parts[i]): out.append(parts[i][idx[i]]); idx[i] += 1
cycle = [2, 4, 1, 3]
print(urllib.parse.quote(''.join(chr(ord(c) + cycle[i % 4]) for i, c in enumerate(out)), safe=''))
PY
)
api="http://127.0.0.1:$server_port/api"
id=$(curl -s "$api/get/top/0?token=$token" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["id"])')
mkdir -p "$work/www"
curl -s "$api/get/files/0?token=$token" >"$work/www/files0"
curl -s "$api/get/top/0?token=$token" >"$work/www/top0"
curl -s "$api/likes/like/$id?token=$token" >"$work/www/like"
cat >"$work/nginx.conf" <<NGINX
worker_processes $(nproc);
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  default_type application/json;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:$nginx_port reuseport; root $work/www; }
}
NGINX
nginx -c "$work/nginx.conf"
sleep 0.3

run() {  # url connections
  wrk -t4 -c"$2" -d5s --latency "$1" 2>&1 | awk '/Requests\/sec/ {r=$2} / 99%/ {p=$2} /Socket errors|Non-2xx/ {e=e" "$0} END {printf "%s req/s, p99 %s%s", r, p, e}'
}
for c in 16 256; do
  for pair in "files0 get/files/0" "top0 get/top/0" "like likes/like/$id"; do
    set -- $pair
    echo "c=$c $2: server $(run "$api/$2?token=$token" "$c") | nginx $(run "http://127.0.0.1:$nginx_port/$1" "$c")"
  done
done
