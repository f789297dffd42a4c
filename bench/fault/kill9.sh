#!/bin/bash
# Saves quotes through quotes-cli and kills each run with SIGKILL at a random
# moment, then checks that every save the runner acknowledged (exit status 0)
# is stored and that the file passes PRAGMA integrity_check.
#
#   bench/fault/kill9.sh [ITERATIONS] [MAX_DELAY_MS]
#
# Without MAX_DELAY_MS the kills spread over twice the median time of a few
# saves that are left to finish, so they land at every stage of a save.
#
# QUOTES_CLI names the runner (default build/host/src/cli/quotes-cli). Needs
# sqlite3. Not part of the test suite: a fault-injection run for a person to
# read; it prints its figures and exits 1 when a check fails.
set -u

iterations=${1:-500}
max_delay_ms=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${QUOTES_CLI:-$root/build/host/src/cli/quotes-cli}
[ -x "$cli" ] || { echo "kill9: no runner at $cli (build it, or set QUOTES_CLI)" >&2; exit 2; }
command -v sqlite3 > /dev/null || { echo "kill9: sqlite3 is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/quotes.db
acked=$work/acked.txt
: > "$acked"

# One quote inserted beforehand, so that every other run updates it: the
# kills land in inserts and in updates alike.
"$cli" --db "$db" save_quote '{"quote":{"quote_number":"K-base","total":1}}' > /dev/null || exit 2

if [ -z "$max_delay_ms" ]; then
  times=()
  for k in 1 2 3 4 5 6 7; do
    t0=$(date +%s%N)
    "$cli" --db "$db" save_quote '{"quote":{"id":1,"quote_number":"K-base","total":1}}' > /dev/null || exit 2
    times+=($((($(date +%s%N) - t0) / 1000000)))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 4p)
  max_delay_ms=$((median * 2))
  echo "a save takes ${median} ms (median of 7; min $(printf '%s\n' "${times[@]}" | sort -n | head -1)," \
    "max $(printf '%s\n' "${times[@]}" | sort -n | tail -1))"
fi

killed=0 finished=0 failed=0
for ((i = 1; i <= iterations; i++)); do
  if ((i % 2)); then
    args="{\"quote\":{\"quote_number\":\"K-$i\",\"customer_name\":\"Kill $i\",\"total\":$i}}"
  else
    args="{\"quote\":{\"id\":1,\"quote_number\":\"K-base\",\"notes\":\"run $i\",\"total\":$i}}"
  fi
  "$cli" --db "$db" save_quote "$args" > "$work/out" 2> "$work/err" &
  pid=$!
  delay=$((RANDOM % (max_delay_ms + 1)))
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  kill -9 "$pid" 2> /dev/null
  { wait "$pid"; } 2> /dev/null
  status=$?
  if ((status == 0)); then
    finished=$((finished + 1))
    printf '%s %s\n' "$i" "$(cat "$work/out")" >> "$acked"
  elif ((status == 137)); then
    killed=$((killed + 1))
  else
    failed=$((failed + 1))
    echo "run $i: exit $status: $(cat "$work/err")" >&2
  fi
done

# Every acknowledged insert is stored under its number; the last acknowledged
# update of the base quote is stored unless a later, killed update got in.
lost=0
while read -r i id; do
  if ((i % 2)); then
    n=$(sqlite3 "$db" "SELECT count(*) FROM quotes WHERE id = $id AND quote_number = 'K-$i' AND total = $i")
    [ "$n" = 1 ] || { lost=$((lost + 1)); echo "lost: insert $i (id $id)" >&2; }
  fi
done < "$acked"
last_update=$(awk '$1 % 2 == 0 { n = $1 } END { print n + 0 }' "$acked")
stored_run=$(sqlite3 "$db" "SELECT substr(notes, 5) FROM quotes WHERE id = 1")
if ((last_update > 0)) && ((${stored_run:-0} < last_update)); then
  lost=$((lost + 1))
  echo "lost: update $last_update (stored: run ${stored_run:-none})" >&2
fi
# Killed inserts that were stored all the same (killed after the commit).
late=$(sqlite3 "$db" "SELECT count(*) FROM quotes WHERE quote_number LIKE 'K-%' AND quote_number <> 'K-base'")
late=$((late - $(awk '$1 % 2 == 1' "$acked" | wc -l)))
integrity=$(sqlite3 "$db" 'PRAGMA integrity_check')
rows=$(sqlite3 "$db" 'SELECT count(*) FROM quotes')

echo "runs: $iterations (kill after 0-$max_delay_ms ms)"
echo "acknowledged: $finished, killed: $killed ($late killed inserts stored anyway), failed otherwise: $failed"
echo "acknowledged saves missing: $lost"
echo "quote rows: $rows, integrity_check: $integrity"
[ "$lost" = 0 ] && [ "$failed" = 0 ] && [ "$integrity" = ok ]
