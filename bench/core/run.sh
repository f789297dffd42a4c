#!/usr/bin/env bash
# Compares quotes-cli with the sqlite3 shell on a database of 100,000 quotes:
#   list_quotes             vs  sqlite3 -json  of the same SELECT
#   export_csv --save-as F  vs  sqlite3 -csv   of the export SELECT, into F
# Whole processes, median wall time of RUNS runs each (default 9). A ratio at
# or below 1.0 means quotes-cli is as fast as the shell or faster.
#
# Usage: bench/core/run.sh [ROWS]   (QUOTES_CLI=path to use a built runner)
set -euo pipefail
ROWS="${1:-100000}"
RUNS="${RUNS:-9}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"

if [[ -z "${QUOTES_CLI:-}" ]]; then
  cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUOTES_BUILD_SHELL=OFF -DQUOTES_BUILD_TESTS=OFF >/dev/null
  ninja -C "$ROOT/build-bench" -j2 quotes-cli >/dev/null
  QUOTES_CLI="$ROOT/build-bench/host/src/cli/quotes-cli"
fi
command -v sqlite3 >/dev/null || { echo "sqlite3 (the shell) is needed" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
DB="$WORK/quotes.db"

"$QUOTES_CLI" --db "$DB" get_business >/dev/null  # schema and seed row
sqlite3 "$DB" <<SQL
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ROWS)
INSERT INTO quotes (quote_number, customer_name, customer_email, customer_phone,
  customer_address, quote_date, valid_until, items, subtotal, tax, total, notes,
  currency, discount_type, discount_value, status)
SELECT printf('QT-%04d', i),
  CASE i % 4 WHEN 0 THEN 'Harbor Bakery' WHEN 1 THEN 'Northgate Joinery, Ltd'
             WHEN 2 THEN 'Émile "Chef" Durand' ELSE 'Acme ' || i END,
  'customer' || i || '@example.com', '+1 214 555 ' || (1000 + i % 9000),
  i || ' Quay Street' || char(10) || 'Portside',
  date('2024-01-01', '+' || (i % 700) || ' days'),
  CASE WHEN i % 3 = 0 THEN '' ELSE date('2024-02-01', '+' || (i % 700) || ' days') END,
  '[{"description":"Oak shelf","qty":' || (1 + i % 5) || ',"price":' || (i % 997) * 1.25 || '}]',
  (i % 997) * 1.25 * (1 + i % 5), 7.5, (i % 997) * 1.25 * (1 + i % 5) * 1.075,
  CASE i % 5 WHEN 0 THEN 'Thanks, see you soon' WHEN 1 THEN ''
             WHEN 2 THEN 'Delivery "as agreed"' || char(10) || 'second line'
             ELSE 'Plain note ' || i END,
  CASE i % 7 WHEN 0 THEN 'EUR' ELSE 'USD' END,
  CASE i % 2 WHEN 0 THEN 'percent' ELSE 'flat' END, i % 10,
  CASE i % 5 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted'
             WHEN 3 THEN 'declined' ELSE 'expired' END
FROM n;
SQL

LIST_SQL="SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency FROM quotes ORDER BY id DESC"
EXPORT_SQL="SELECT quote_number,quote_date,valid_until,status,customer_name,customer_email, customer_phone,currency,subtotal,discount_value,tax,total,notes FROM quotes ORDER BY id DESC"

python3 - "$QUOTES_CLI" "$DB" "$WORK" "$RUNS" "$LIST_SQL" "$EXPORT_SQL" "$ROWS" <<'PY'
import os, statistics, subprocess, sys, time
cli, db, work, runs, list_sql, export_sql, rows = sys.argv[1:]
runs = int(runs)

def median_time(argv, stdout_path):
    times = []
    for _ in range(runs + 1):  # the first run warms the page cache
        with open(stdout_path, "wb") as out:
            t0 = time.perf_counter()
            subprocess.run(argv, stdout=out, check=True)
            times.append(time.perf_counter() - t0)
    return statistics.median(times[1:])

devnull = os.devnull
csv_cli = os.path.join(work, "cli.csv")
csv_shell = os.path.join(work, "shell.csv")
t_list_cli = median_time([cli, "--db", db, "list_quotes"], devnull)
t_list_sh = median_time(["sqlite3", "-json", db, list_sql], devnull)
t_csv_cli = median_time([cli, "--db", db, "--save-as", csv_cli, "export_csv"], devnull)
t_csv_sh = median_time(["sqlite3", "-csv", db, export_sql], csv_shell)

print(f"{rows} quotes, median of {runs} runs each")
print(f"list_quotes : quotes-cli {t_list_cli*1000:8.1f} ms   sqlite3 -json {t_list_sh*1000:8.1f} ms"
      f"   ratio {t_list_cli/t_list_sh:.2f}")
print(f"export_csv  : quotes-cli {t_csv_cli*1000:8.1f} ms   sqlite3 -csv  {t_csv_sh*1000:8.1f} ms"
      f"   ratio {t_csv_cli/t_csv_sh:.2f}")
PY
