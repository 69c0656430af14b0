#!/usr/bin/env bash
# Capacity of a museum on this machine: a cluster of SERVERS overpaint-server
# processes behind nginx over PostgreSQL and Redis (tools/cluster.sh, in a fresh
# folder), PLAYERS simulated players for SECONDS (overpaint-load), then the
# load's table per endpoint and the CPU each part used (cores = CPU seconds /
# wall seconds, read from /proc), so the part that saturates first shows.
#
#   bash bench/cluster_load.sh [SERVERS] [PLAYERS] [SECONDS]     (defaults 3 10000 300)
#
# Players connect from PLAYERS/5 loopback addresses and are spread over
# PLAYERS/50 places (scene and theme), as a busy museum's players are; set
# OVERPAINT_LOAD_RAMP for the seconds over which players start (default a fifth of
# the run, at most 60), OVERPAINT_LOAD_THREADS for the load generator's event-loop
# threads (default 6) and OVERPAINT_LOAD_ARGS for other overpaint-load flags;
# OVERPAINT_SERVER_ARGS reaches every server (tools/cluster.sh). Ports from
# OVERPAINT_CLUSTER_PORT (default 19000). Needs a build (OVERPAINT_BUILD_DIR,
# default build/) with overpaint-server and overpaint-load.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
servers="${1:-3}"
players="${2:-10000}"
seconds="${3:-300}"
build="${OVERPAINT_BUILD_DIR:-$root/build}"
export OVERPAINT_BUILD_DIR="$build"
export OVERPAINT_CLUSTER_PORT="${OVERPAINT_CLUSTER_PORT:-19000}"
export OVERPAINT_CLUSTER_DIR
OVERPAINT_CLUSTER_DIR="$(mktemp -d /tmp/overpaint-bench-XXXXXX)"
work="$OVERPAINT_CLUSTER_DIR"
chmod 755 "$work"
trap 'bash "$root/tools/cluster.sh" down >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

ulimit -n "$(ulimit -Hn)"
bash "$root/tools/cluster.sh" up "$servers" >/dev/null
source "$work/cluster.env"

# Process ids of each part, children included (PostgreSQL backends, nginx workers).
parts() {
  local pg; pg="$(head -n1 "$work/pg/data/postmaster.pid")"
  echo "postgres $pg $(pgrep -P "$pg" | tr '\n' ' ')"
  echo "redis $(cat "$work/redis/redis.pid")"
  local ngx; ngx="$(cat "$work/nginx/nginx.pid")"
  echo "nginx $ngx $(pgrep -P "$ngx" | tr '\n' ' ')"
  local i
  for ((i = 1; i <= count; i++)); do echo "server-$i $(cat "$work/server-$i/pid")"; done
}
cpu_sample() {  # file: one "part pid ticks" line per process
  parts | while read -r part pids; do
    for pid in $pids; do
      [[ -r /proc/$pid/stat ]] || continue
      awk -v part="$part" -v pid="$pid" '{ sub(/^.*\) /, ""); print part, pid, $12 + $13 }' "/proc/$pid/stat"
    done
  done >"$1"
}

cpu_sample "$work/cpu-before"
start="$(date +%s.%N)"
# shellcheck disable=SC2086
/usr/bin/time -f "load %e s wall, %U s user, %S s system" "$build/apps/overpaint-load" \
  --url "http://127.0.0.1:$nginx_port/" --players "$players" --seconds "$seconds" \
  --ramp "${OVERPAINT_LOAD_RAMP:-$(python3 -c "print(min(60, $seconds / 5))")}" --threads "${OVERPAINT_LOAD_THREADS:-6}" --source-addresses "$(((players + 4) / 5))" \
  --places "$(((players + 49) / 50))" --progress-seconds 10 ${OVERPAINT_LOAD_ARGS:-} 2>&1 | tee "$work/load.txt" || true
end="$(date +%s.%N)"
cpu_sample "$work/cpu-after"

echo "--- CPU by part over the run (cores busy on average)"
python3 - "$work/cpu-before" "$work/cpu-after" "$start" "$end" "$(getconf CLK_TCK)" <<'PY'
import collections, sys
def read(path):
    out = {}
    for line in open(path):
        part, pid, ticks = line.split()
        out[(part, pid)] = int(ticks)
    return out
before, after = read(sys.argv[1]), read(sys.argv[2])
wall, hz = float(sys.argv[4]) - float(sys.argv[3]), int(sys.argv[5])
cores = collections.defaultdict(float)
for key, ticks in after.items():
    cores[key[0]] += (ticks - before.get(key, 0)) / hz / wall
for part in sorted(cores):
    print(f"{part:10s} {cores[part]:6.2f}")
print(f"{'all':10s} {sum(cores.values()):6.2f}   (machine: {__import__('os').cpu_count()} cores; wall {wall:.0f} s)")
PY
