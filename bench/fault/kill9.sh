#!/bin/bash
# Saves quotes through quotes-cli and kills each run with SIGKILL at a random
# moment, then checks that every save the runner acknowledged (exit status 0)
# is stored and that the file passes PRAGMA integrity_check. Then the same
# for backups (no file under its final name fails the check) and restores
# (the data is the old or the new, whole; when it changed, the copy of the
# old data is there), and the restore of a damaged file that the start-up
# offers (quotes.db is the damaged file or the whole copy, never missing;
# once it is the copy, the damaged bytes are kept aside).
#
#   bench/fault/kill9.sh [ITERATIONS] [MAX_DELAY_MS] [COPY_RUNS]
#
# COPY_RUNS (default 100) is the number of killed backups and of killed
# restores, on a database of 5,000 quotes.
#
# Without MAX_DELAY_MS the kills spread over twice the median time of a few
# saves that are left to finish, so they land at every stage of a save.
#
# QUOTES_CLI names the runner (default build/host/src/cli/quotes-cli), and
# QUOTES_DAMAGED_TOOL the damaged-file restore (default
# build/host/tests/damaged_restore_tool). Needs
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
saves_ok=0
[ "$lost" = 0 ] && [ "$failed" = 0 ] && [ "$integrity" = ok ] && saves_ok=1

# Backups and restores. Two sources of different content: every quote of A
# is named A, every quote of B is B, and they differ in number.
copy_runs=${3:-100}
big=$work/big.db
copies=$work/copies
mkdir -p "$copies"
make_source() {  # FILE MARK COUNT
  "$cli" --db "$1" get_business > /dev/null || exit 2
  sqlite3 "$1" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $3)
    INSERT INTO quotes (quote_number, customer_name, items, notes, total)
    SELECT '$2-' || i, '$2', '[{\"description\":\"Work\",\"qty\":1,\"price\":9}]',
           printf('%.300c', 'n'), i FROM n" || exit 2
}
make_source "$work/a.db" A 5000
make_source "$work/b.db" B 4000
cp "$work/a.db" "$big"
# What a database holds, as "MARK COUNT", or "mixed ..." / the check's text.
content() {
  local check
  check=$(sqlite3 "$1" 'PRAGMA integrity_check' 2>&1)
  [ "$check" = ok ] || { echo "damaged: $check"; return; }
  sqlite3 "$1" "SELECT CASE WHEN count(DISTINCT customer_name) = 1 THEN '' ELSE 'mixed ' END
    || group_concat(DISTINCT customer_name) || ' ' || count(*) FROM quotes"
}
median_ms() {  # COMMAND...
  local times=() k t0
  for k in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" > /dev/null || exit 2
    times+=($((($(date +%s%N) - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
kill_at_random() {  # MAX_MS COMMAND...: runs it, kills it; prints its exit status
  local max=$1 pid delay
  shift
  "$@" > /dev/null 2> "$work/err" &
  pid=$!
  delay=$((RANDOM % (max + 1)))
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  kill -9 "$pid" 2> /dev/null
  { wait "$pid"; } 2> /dev/null
  echo $?
}

backup_ms=$(median_ms "$cli" --db "$big" --save-as "$copies/timing.db" backup_database)
rm -f "$copies/timing.db"
b_killed=0 b_done=0 b_failed=0 b_bad=0
for ((i = 1; i <= copy_runs; i++)); do
  status=$(kill_at_random $((backup_ms * 2)) "$cli" --db "$big" --save-as "$copies/copy-$i.db" backup_database)
  case $status in
    0) b_done=$((b_done + 1)) ;;
    137) b_killed=$((b_killed + 1)) ;;
    *) b_failed=$((b_failed + 1)); echo "backup $i: exit $status: $(cat "$work/err")" >&2 ;;
  esac
  if [ -e "$copies/copy-$i.db" ]; then
    got=$(content "$copies/copy-$i.db")
    [ "$got" = "A 5000" ] || { b_bad=$((b_bad + 1)); echo "backup $i: a copy under its final name holds: $got" >&2; }
  elif ((status == 0)); then
    b_bad=$((b_bad + 1)); echo "backup $i: acknowledged, but no file" >&2
  fi
done
b_left=$(find "$copies" -name '.*tmp-*' | wc -l)
echo "backups: runs $copy_runs (kill after 0-$((backup_ms * 2)) ms; a backup takes $backup_ms ms)," \
  "finished $b_done, killed $b_killed, failed otherwise $b_failed;" \
  "copies under a final name that fail the check: $b_bad; temporaries left by kills: $b_left"

restore_ms=$(median_ms "$cli" --db "$big" --open "$work/a.db" restore_database)
r_killed=0 r_done=0 r_failed=0 r_lost=0
backups=$work/backups
for ((i = 1; i <= copy_runs; i++)); do
  before=$(content "$big")
  if ((i % 2)); then source=$work/b.db want="B 4000"; else source=$work/a.db want="A 5000"; fi
  safety_before=$(ls "$backups" 2> /dev/null | grep -c '^quotes-before-restore-')
  status=$(kill_at_random $((restore_ms * 2)) "$cli" --db "$big" --open "$source" restore_database)
  case $status in
    0) r_done=$((r_done + 1)) ;;
    137) r_killed=$((r_killed + 1)) ;;
    *) r_failed=$((r_failed + 1)); echo "restore $i: exit $status: $(cat "$work/err")" >&2 ;;
  esac
  after=$(content "$big")  # sqlite3 rolls back what a kill left, as the program's next start would
  if [ "$after" != "$before" ] && [ "$after" != "$want" ]; then
    r_lost=$((r_lost + 1)); echo "restore $i: the data is neither old ($before) nor new ($want): $after" >&2
  elif ((status == 0)) && [ "$after" != "$want" ]; then
    r_lost=$((r_lost + 1)); echo "restore $i: acknowledged, but the data is $after" >&2
  elif [ "$after" != "$before" ]; then
    # Newest by time written: by name, "-2.db" (a second copy in the same
    # second) sorts before ".db".
    newest=$(ls -t "$backups" 2> /dev/null | grep '^quotes-before-restore-' | head -1)
    safety_after=$(ls "$backups" 2> /dev/null | grep -c '^quotes-before-restore-')
    if ((safety_after <= safety_before)) || [ "$(content "$backups/$newest")" != "$before" ]; then
      r_lost=$((r_lost + 1)); echo "restore $i: the data changed without a good copy of the old" >&2
    fi
  fi
done
r_bad=0
for f in "$backups"/quotes-*.db; do
  case $(content "$f") in "A 5000" | "B 4000") ;; *) r_bad=$((r_bad + 1)); echo "bad copy: $f" >&2 ;; esac
done
echo "restores: runs $copy_runs (kill after 0-$((restore_ms * 2)) ms; a restore takes $restore_ms ms)," \
  "finished $r_done, killed $r_killed, failed otherwise $r_failed;" \
  "data lost or mixed: $r_lost; safety copies that fail the check: $r_bad"

# The damaged-file restore: quotes.db damaged, a good copy (A 5000) in backups/.
tool=${QUOTES_DAMAGED_TOOL:-$root/build/host/tests/damaged_restore_tool}
[ -x "$tool" ] || { echo "kill9: no damaged-file restore at $tool (build it)" >&2; exit 2; }
dmg=$work/dmg
mkdir -p "$dmg/backups"
cp "$work/a.db" "$dmg/backups/quotes-2026-12-01T080000.db"
cp "$work/b.db" "$dmg/damaged.db"
printf 'ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ' | dd of="$dmg/damaged.db" bs=1 seek=0 conv=notrunc 2> /dev/null
cp "$dmg/damaged.db" "$dmg/quotes.db"
d_ms=$(median_ms sh -c "cp '$dmg/damaged.db' '$dmg/quotes.db' && rm -f '$dmg'/quotes.db.damaged-* &&
  '$tool' '$dmg/quotes.db' '$dmg/backups/quotes-2026-12-01T080000.db'")
d_killed=0 d_done=0 d_failed=0 d_old=0 d_new=0 d_bad=0
for ((i = 1; i <= copy_runs; i++)); do
  cp "$dmg/damaged.db" "$dmg/quotes.db"
  rm -f "$dmg"/quotes.db.damaged-*
  status=$(kill_at_random $((d_ms * 2)) "$tool" "$dmg/quotes.db" "$dmg/backups/quotes-2026-12-01T080000.db")
  case $status in
    0) d_done=$((d_done + 1)) ;;
    137) d_killed=$((d_killed + 1)) ;;
    *) d_failed=$((d_failed + 1)); echo "damaged restore $i: exit $status: $(cat "$work/err")" >&2 ;;
  esac
  if [ ! -e "$dmg/quotes.db" ]; then
    d_bad=$((d_bad + 1)); echo "damaged restore $i: no quotes.db" >&2
  elif cmp -s "$dmg/quotes.db" "$dmg/damaged.db"; then
    d_old=$((d_old + 1))
    ((status == 0)) && { d_bad=$((d_bad + 1)); echo "damaged restore $i: acknowledged, still damaged" >&2; }
  elif [ "$(content "$dmg/quotes.db")" = "A 5000" ]; then
    d_new=$((d_new + 1))
    kept=0
    for f in "$dmg"/quotes.db.damaged-*; do
      case $f in *-journal | *-wal | *-shm) continue ;; esac
      [ -e "$f" ] && cmp -s "$f" "$dmg/damaged.db" && kept=1
    done
    ((kept)) || { d_bad=$((d_bad + 1)); echo "damaged restore $i: the damaged bytes were not kept" >&2; }
  else
    d_bad=$((d_bad + 1)); echo "damaged restore $i: quotes.db holds: $(content "$dmg/quotes.db")" >&2
  fi
done
d_left=$(find "$dmg" -name '.*tmp-*' | wc -l)
echo "damaged-file restores: runs $copy_runs (kill after 0-$((d_ms * 2)) ms; one takes $d_ms ms)," \
  "finished $d_done, killed $d_killed, failed otherwise $d_failed;" \
  "quotes.db the damaged file $d_old, the copy $d_new, missing or neither: $d_bad;" \
  "temporaries left by kills (swept at the next start): $d_left"

[ "$saves_ok" = 1 ] && [ "$b_bad" = 0 ] && [ "$d_bad" = 0 ] && [ "$d_failed" = 0 ] && [ "$b_failed" = 0 ] && [ "$r_lost" = 0 ] &&
  [ "$r_failed" = 0 ] && [ "$r_bad" = 0 ]
