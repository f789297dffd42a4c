#!/usr/bin/env bash
# Compares quotes-cli with the sqlite3 shell, whole processes, on a database
# of ROWS quotes (default 100,000):
#   list_quotes              vs  sqlite3 -json  of the same SELECT
#   export_csv --save-as F   vs  sqlite3 -csv   of the export SELECT, into F
#   get_quote  (one quote)   vs  sqlite3 -json  SELECT of that quote
#   save_quote (a new quote) vs  sqlite3        INSERT of the same quote
# The two programs run interleaved (A B A B ...) so a load change on the
# machine hits both alike; each line gives min/median/max per program and the
# ratio of the medians (below 1.0: quotes-cli is faster).
#
# Usage: bench/core/run.sh [ROWS]
#   PAIRS=n        pairs for list/export (default 11)
#   SINGLE_PAIRS=n pairs for get_quote/save_quote (default 41)
#   QUOTES_CLI=... a built runner to use instead of building build-bench/
set -euo pipefail
ROWS="${1:-100000}"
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
INSERT INTO customers (name, email, phone, address)
  VALUES ('Harbor Bakery', 'orders@harbor.example', '+1 214 555 0100', '1 Quay Street');
SQL

exec python3 - "$QUOTES_CLI" "$DB" "$WORK" "$ROWS" "${PAIRS:-11}" "${SINGLE_PAIRS:-41}" <<'PY'
import json, os, statistics, subprocess, sys, time

cli, db, work, rows, pairs, single_pairs = sys.argv[1:]
pairs, single_pairs = int(pairs), int(single_pairs)
devnull = os.devnull

QUOTE_COLUMNS = ("id,quote_number,customer_name,customer_email,customer_phone,customer_address,"
                 "quote_date,valid_until,items,subtotal,tax,total,notes,currency,discount_type,"
                 "discount_value,status")
LIST_SQL = ("SELECT id,quote_number,customer_name,quote_date,valid_until,total,status,currency "
            "FROM quotes ORDER BY id DESC")
EXPORT_SQL = ("SELECT quote_number,quote_date,valid_until,status,customer_name,customer_email,"
              "customer_phone,currency,subtotal,discount_value,tax,total,notes FROM quotes ORDER BY id DESC")
QUOTE = {
    "quote_number": "QT-BENCH", "customer_name": "Harbor Bakery",
    "customer_email": "orders@harbor.example", "customer_phone": "+1 214 555 0100",
    "customer_address": "1 Quay Street", "quote_date": "2025-03-01", "valid_until": "2025-03-31",
    "items": '[{"description":"Oak shelf","qty":2,"price":125.5}]',
    "subtotal": 251.0, "tax": 7.5, "total": 269.83, "notes": "Delivery as agreed",
    "currency": "USD", "discount_type": "percent", "discount_value": 0, "status": "draft",
}
def sql_text(v):
    return "'" + str(v).replace("'", "''") + "'"
INSERT_SQL = ("INSERT INTO quotes (quote_number,customer_name,customer_email,customer_phone,"
              "customer_address,quote_date,valid_until,items,subtotal,tax,total,notes,currency,"
              "discount_type,discount_value,status) VALUES (" + ",".join(
                  str(QUOTE[k]) if isinstance(QUOTE[k], (int, float)) else sql_text(QUOTE[k])
                  for k in ("quote_number", "customer_name", "customer_email", "customer_phone",
                            "customer_address", "quote_date", "valid_until", "items", "subtotal",
                            "tax", "total", "notes", "currency", "discount_type", "discount_value",
                            "status")) + ")")
GET_ID = int(rows) // 2

def run(argv, stdout_path):
    with open(stdout_path, "wb") as out:
        t0 = time.perf_counter()
        subprocess.run(argv, stdout=out, check=True)
        return (time.perf_counter() - t0) * 1000

def compare(label, a, b, n):
    """Runs a and b (name, argv, stdout) alternately n times after one warm-up each."""
    run(a[1], a[2]); run(b[1], b[2])  # page cache, first open
    ta, tb = [], []
    for i in range(n):
        # Alternate which goes first, so neither always follows the other.
        first, second = (a, b) if i % 2 == 0 else (b, a)
        t1 = run(first[1], first[2]); t2 = run(second[1], second[2])
        (ta, tb)[first is b].append(t1); (ta, tb)[second is b].append(t2)
    print(f"{label}  ({n} pairs, ms)")
    for (name, _, _), t in ((a, ta), (b, tb)):
        print(f"  {name:<26} min {min(t):8.2f}   median {statistics.median(t):8.2f}   max {max(t):8.2f}")
    ratios = sorted(x / y for x, y in zip(ta, tb))
    print(f"  ratio of medians {statistics.median(ta) / statistics.median(tb):.2f}"
          f"   (pairwise ratios min {ratios[0]:.2f} median {statistics.median(ratios):.2f} max {ratios[-1]:.2f})")

print(f"database: {rows} quotes; quotes-cli {cli}; {subprocess.run(['sqlite3', '--version'], capture_output=True, text=True).stdout.split()[0]} shell")
compare("list_quotes",
        ("quotes-cli list_quotes", [cli, "--db", db, "list_quotes"], devnull),
        ("sqlite3 -json SELECT", ["sqlite3", "-json", db, LIST_SQL], devnull), pairs)
compare("export_csv",
        ("quotes-cli export_csv", [cli, "--db", db, "--save-as", os.path.join(work, "cli.csv"), "export_csv"], devnull),
        ("sqlite3 -csv SELECT > file", ["sqlite3", "-csv", db, EXPORT_SQL], os.path.join(work, "shell.csv")), pairs)
compare("get_quote (one process, one quote)",
        ("quotes-cli get_quote", [cli, "--db", db, "get_quote", json.dumps({"id": GET_ID})], devnull),
        ("sqlite3 -json SELECT", ["sqlite3", "-json", db, f"SELECT {QUOTE_COLUMNS} FROM quotes WHERE id={GET_ID}"], devnull),
        single_pairs)
compare("save_quote (one process, a new quote)",
        ("quotes-cli save_quote", [cli, "--db", db, "save_quote", json.dumps({"quote": QUOTE})], devnull),
        ("sqlite3 INSERT", ["sqlite3", db, INSERT_SQL], devnull), single_pairs)
PY
