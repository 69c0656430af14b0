#!/usr/bin/env bash
# tools/cluster.sh as a user runs it: up with two servers, status naming every
# part as answering, a request through nginx reaching a server, an image asked
# twice coming from nginx's cache the second time, then down leaving no process
# and status saying so. Skips (exit 0 with a note) when PostgreSQL, Redis or
# nginx is not installed.
#   bash tests/cluster/cluster_test.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export OVERPAINT_BUILD_DIR="${1:-$root/build}"
for tool in /usr/lib/postgresql/15/bin/initdb redis-server nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 0; }
done

# A run of free loopback ports: PostgreSQL, Redis, nginx, then the servers at +11, +12.
base="$(python3 - <<'PY'
import random, socket
for _ in range(50):
    base = random.randrange(20000, 40000)
    ports = [base, base + 1, base + 2, base + 11, base + 12]
    try:
        socks = []
        for p in ports:
            s = socket.socket(); s.bind(("127.0.0.1", p)); socks.append(s)
        for s in socks: s.close()
        print(base); break
    except OSError:
        for s in socks: s.close()
PY
)"
export OVERPAINT_CLUSTER_PORT="$base"
export OVERPAINT_CLUSTER_DIR
OVERPAINT_CLUSTER_DIR="$(mktemp -d /tmp/overpaint-cluster-test-XXXXXX)"
chmod 755 "$OVERPAINT_CLUSTER_DIR"
cluster() { bash "$root/tools/cluster.sh" "$@"; }
trap 'cluster down >/dev/null 2>&1 || true; rm -rf "$OVERPAINT_CLUSTER_DIR"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

out="$(cluster up 2)" || fail "up: $out"
grep -q "overpaint --server http://127.0.0.1:$((base + 2))/" <<<"$out" || fail "up printed no URL: $out"

status="$(cluster status)" || fail "status after up: $status"
for part in postgres redis server-1 server-2 nginx; do
  grep -Eq "^$part .* answering$" <<<"$status" || fail "$part not answering: $status"
done

# Through nginx to a server: the token exchange answers with a Base64 token.
nginx="http://127.0.0.1:$((base + 2))"
token_reply="$(curl -s "$nginx/api/token?id=ABCDEFGHIJK-LMNOPQRSTUVW")"
python3 -c 'import base64,sys; assert "|-|-|" in base64.b64decode(sys.argv[1]).decode()' "${token_reply//\"/}" \
  || fail "no token through nginx: $token_reply"

# The sample paintings' images: the first request goes to a server, the second
# is answered from nginx's cache.
image_hash="$(PGPASSFILE="$OVERPAINT_CLUSTER_DIR/pgpass" psql -h 127.0.0.1 -p "$base" -U postgres -d overpaint \
  -tAc "SELECT image_hash FROM paintings LIMIT 1")"
[[ -n "$image_hash" ]] || fail "no sample painting in PostgreSQL"
image="/images/$image_hash.png"
first="$(curl -s -o /dev/null -D - "$nginx$image" | tr -d '\r')"
second="$(curl -s -o /dev/null -D - "$nginx$image" | tr -d '\r')"
grep -q "^HTTP/1.1 200" <<<"$first" || fail "image $image not served: $first"
grep -qi "^X-Cache-Status: HIT" <<<"$second" || fail "image not cached by nginx: $second"

pids="$(cat "$OVERPAINT_CLUSTER_DIR"/server-*/pid "$OVERPAINT_CLUSTER_DIR/nginx/nginx.pid" \
  "$OVERPAINT_CLUSTER_DIR/redis/redis.pid")"
cluster down >/dev/null || fail "down"
for pid in $pids; do ! kill -0 "$pid" 2>/dev/null || fail "process $pid still runs after down"; done
! status="$(cluster status)" || fail "status after down says all is well: $status"
grep -q "answering$" <<<"$(grep -v 'not answering' <<<"$status")" && fail "something answers after down: $status"
echo "cluster up, status and down: passed"
