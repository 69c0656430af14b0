#!/usr/bin/env bash
# The failure drill: players on a cluster of three servers behind nginx, one
# server killed with kill -9 a third of the way in and started again at once (as
# systemd's Restart=always does), then every write the players were told had
# succeeded looked up in PostgreSQL. Reports the errors the players saw while the
# process was gone, the seconds until errors stopped and the process answered
# again, and the acknowledged writes missing from the database (the goal is 0).
#
#   tools/failure_drill.sh [PLAYERS] [SECONDS]        (defaults 1000 and 60)
#
# Runs its own cluster (tools/cluster.sh) in a fresh folder on ports from
# OVERPAINT_CLUSTER_PORT (default 18900) and takes it down at the end; keeps the
# folder when OVERPAINT_DRILL_KEEP=1. Needs a build with overpaint-server and
# overpaint-load (OVERPAINT_BUILD_DIR, default build/), python3 and psql.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
players="${1:-1000}"
seconds="${2:-60}"
build="${OVERPAINT_BUILD_DIR:-$root/build}"
export OVERPAINT_BUILD_DIR="$build"
export OVERPAINT_CLUSTER_PORT="${OVERPAINT_CLUSTER_PORT:-18900}"
export OVERPAINT_CLUSTER_DIR
OVERPAINT_CLUSTER_DIR="$(mktemp -d /tmp/overpaint-drill-XXXXXX)"
work="$OVERPAINT_CLUSTER_DIR"
chmod 755 "$work"
load_pid=""

finish() {
  [[ -n "$load_pid" ]] && kill "$load_pid" 2>/dev/null || true
  bash "$root/tools/cluster.sh" down >/dev/null 2>&1 || true
  if [[ "${OVERPAINT_DRILL_KEEP:-}" == 1 ]]; then echo "drill folder kept: $work"; else rm -rf "$work"; fi
}
trap finish EXIT

ulimit -n "$(ulimit -Hn)"
bash "$root/tools/cluster.sh" up 3 >/dev/null
source "$work/cluster.env"
victim=2

start_ms="$(date +%s%3N)"
"$build/apps/overpaint-load" --url "http://127.0.0.1:$nginx_port/" --players "$players" --seconds "$seconds" \
  --ramp "$(python3 -c "print(min(30, $seconds / 4))")" --threads 4 --source-addresses "$(((players + 4) / 5))" \
  --places "$(((players + 49) / 50))" --progress-seconds 0.5 --write-log "$work/writes.jsonl" \
  >"$work/load.txt" 2>"$work/progress.txt" &
load_pid=$!

sleep "$(python3 -c "print($seconds / 3)")"
kill_ms="$(date +%s%3N)"
bash "$root/tools/cluster.sh" restart-server "$victim"
back_ms="$(date +%s%3N)"
wait "$load_pid" || true
load_pid=""

# Every acknowledged write, looked up by its key: accounts by name, paintings by
# id, likes as rows from distinct players since the run began.
python3 - "$work/writes.jsonl" "$work/acked.csv" <<'PY'
import collections, csv, json, sys
likes = collections.defaultdict(set)
rows = []
for line in open(sys.argv[1]):
    w = json.loads(line)
    if w["kind"] == "signup": rows.append(("signup", w["username"], 1))
    elif w["kind"] in ("step1", "step2"): rows.append((w["kind"], w["id"], 1))
    elif w["kind"] == "like": likes[w["id"]].add(w["player"])
rows += [("like", pid, len(voters)) for pid, voters in likes.items()]
with open(sys.argv[2], "w", newline="") as f: csv.writer(f).writerows(rows)
PY
export PGPASSFILE="$work/pgpass"
psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -d overpaint -v ON_ERROR_STOP=1 -v start="$start_ms" >"$work/check.txt" <<SQL
CREATE TEMP TABLE acked (kind TEXT, key TEXT, expected INTEGER);
\copy acked FROM '$work/acked.csv' WITH (FORMAT csv)
SELECT a.kind, SUM(a.expected) AS acknowledged,
       SUM(LEAST(a.expected, CASE a.kind
             WHEN 'signup' THEN (SELECT COUNT(*) FROM users u WHERE u.username = a.key)
             WHEN 'like' THEN (SELECT COUNT(*) FROM likes l WHERE l.painting_id = a.key AND l.created >= :start)
             ELSE (SELECT COUNT(*) FROM paintings p WHERE p.id = a.key) END)) AS found
FROM acked a GROUP BY a.kind ORDER BY a.kind;
SQL

python3 - "$work/progress.txt" "$work/check.txt" "$start_ms" "$kill_ms" "$back_ms" <<'PY'
import re, sys
progress, check = open(sys.argv[1]).read(), open(sys.argv[2]).read()
start, kill, back = (int(x) for x in sys.argv[3:6])
# Cumulative errors against the wall clock of each progress line.
points = [(int(m.group(1)), int(m.group(2))) for m in re.finditer(r"unix_ms=(\d+) .*? errors=(\d+)", progress)]
before = max([e for t, e in points if t <= kill] or [0])
final = points[-1][1] if points else 0
last_rise = kill
for (t0, e0), (t1, e1) in zip(points, points[1:]):
    if e1 > e0 and t1 > kill: last_rise = t1
recovered = (max(back, last_rise) - kill) / 1000
print(f"killed server 2 at {(kill - start) / 1000:.1f}s into the run; it answered again {(back - kill) / 1000:.1f}s later")
print(f"errors while it was gone: {final - before} (before the kill: {before})")
print(f"seconds to recover (errors stopped and the process answered): {recovered:.1f}")
lost = 0
for line in check.splitlines():
    cells = [c.strip() for c in line.split("|")]
    if len(cells) == 3 and cells[1].isdigit():
        kind, acked, found = cells[0], int(cells[1]), int(cells[2])
        lost += acked - found
        print(f"{kind:7s} acknowledged {acked:7d}  found {found:7d}  lost {acked - found}")
print(f"acknowledged writes lost: {lost}")
PY
echo "--- load"
cat "$work/load.txt"
