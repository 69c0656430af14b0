#!/usr/bin/env bash
# Throughput of overpaint-server on loopback beside nginx serving the same reply
# bytes as static files: get/files/0, get/top/0 and a repeated likes/like/ID at
# 16 and 256 connections; then a like storm (every request a new like: random
# client addresses through X-Forwarded-For, as behind a proxy) and feed pages
# alone and during a smaller storm. Each line: requests per second, p50, p99,
# socket errors; every scenario runs OVERPAINT_WRK_ROUNDS times (default 3)
# with 8 wrk threads. Needs wrk, nginx and python3; run from the repository
# root after building:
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
"$build/apps/overpaint-server" --data "$work/data" --listen 127.0.0.1:$server_port --quiet --no-rate-limits --trusted-proxy 127.0.0.1 "${shared[@]}" \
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

rounds="${OVERPAINT_WRK_ROUNDS:-3}"
summary='/Requests\/sec/ {r=$2} / 50%/ {m=$2} / 99%/ {p=$2} /Socket errors|Non-2xx/ {e=e" "$0} END {printf "%s req/s, p50 %s, p99 %s%s", r, m, p, e}'
run() {  # url connections [wrk options...]
  local url="$1" c="$2"
  shift 2
  wrk -t8 -c"$c" -d5s --latency "$@" "$url" 2>&1 | awk "$summary"
}
for c in 16 256; do
  for pair in "files0 get/files/0" "top0 get/top/0" "like likes/like/$id"; do
    set -- $pair
    for ((r = 1; r <= rounds; r++)); do
      echo "c=$c $2 #$r: server $(run "$api/$2?token=$token" "$c") | nginx $(run "http://127.0.0.1:$nginx_port/$1" "$c")"
    done
  done
done

# New likes only: each request names a painting and a client address drawn at
# random, so (painting, address) pairs practically never repeat.
ids=$(curl -s "$api/get/files/0?token=$token" | python3 -c 'import json,sys; d=json.load(sys.stdin); print(" ".join(f["id"] for f in d["step1"]+d["step2"]))')
cat >"$work/storm.lua" <<LUA
local ids = {}
for id in string.gmatch("$ids", "%S+") do ids[#ids + 1] = id end
-- Each wrk thread has a Lua state of its own: a number per thread keeps their
-- address sequences apart.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("number", threads)
end
function init(args)
  math.randomseed(os.time() * 1000 + (number or 0) * 7919)
end
request = function()
  local address = string.format("10.%d.%d.%d", math.random(0, 255), math.random(0, 255), math.random(1, 254))
  return wrk.format("GET", "/api/likes/like/" .. ids[math.random(#ids)] .. "?token=$token",
                    { ["X-Forwarded-For"] = address })
end
LUA
for ((r = 1; r <= rounds; r++)); do
  echo "like storm c=256 #$r: server $(run "$api/likes/like" 256 -s "$work/storm.lua")"
done
# Feed pages with and without a like storm of 16 connections beside them.
storm_wrk() { wrk -t2 -c16 -d7s --latency -s "$work/storm.lua" "$api/likes/like" 2>&1 | awk "$summary"; }
for ((r = 1; r <= rounds; r++)); do
  echo "c=256 get/files/0 quiet #$r: server $(run "$api/get/files/0?token=$token" 256)"
  storm_wrk >"$work/storm.out" &
  storm=$!
  sleep 1
  during=$(run "$api/get/files/0?token=$token" 256)
  wait $storm
  echo "c=256 get/files/0 during storm #$r: server $during | storm $(cat "$work/storm.out")"
done
