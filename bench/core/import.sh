#!/usr/bin/env bash
# Imports a CSV file of ROWS customers (default 10,000) into a fresh database,
# whole processes, against the sqlite3 shell's own CSV import of the same file:
#   quotes-cli --open F import_customers '{"apply":true}'
#     vs  sqlite3 -cmd '.import --csv --skip 1 F customers_in' + INSERT ... SELECT
# and the preview alone (import_customers without arguments). Each run starts
# from a copy of the same empty database. The programs run interleaved
# (A B A B ...); each line gives min/median/max per program and the ratio of
# the medians (below 1.0: quotes-cli is faster). The target: under a second.
#
# Usage: bench/core/import.sh [ROWS]
#   PAIRS=n        pairs (default 11)
#   QUOTES_CLI=... a built runner to use instead of building build-bench/
set -euo pipefail
ROWS="${1:-10000}"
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
"$QUOTES_CLI" --db "$WORK/empty.db" get_business >/dev/null  # schema and seed row

exec python3 - "$QUOTES_CLI" "$WORK" "$ROWS" "${PAIRS:-11}" <<'PY'
import csv, json, os, shutil, statistics, subprocess, sys, time

cli, work, rows, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
src = os.path.join(work, "customers.csv")
with open(src, "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)  # CR LF, quotes where needed, as spreadsheets write
    w.writerow(["Name", "Email", "Phone", "Address", "Notes", "Customer since"])
    for i in range(rows):
        w.writerow([f"Customer {i} " + ("Ltd" if i % 3 else "Émile \"Chef\" Durand"),
                    f"customer{i}@example.com", f"+1 214 555 {1000 + i % 9000}",
                    f"{i} Quay Street\nPortside", "Prefers e-mail, weekdays" if i % 2 else "",
                    "2024-01-01"])
empty = os.path.join(work, "empty.db")
db = os.path.join(work, "run.db")
SHELL_SQL = [
    "CREATE TEMP TABLE customers_in (name, email, phone, address, notes, since)",
    f".import --csv --skip 1 {src} customers_in",
    "BEGIN",
    "INSERT INTO customers (name,email,phone,address,notes) "
    "SELECT trim(name),email,phone,address,notes FROM customers_in "
    "WHERE trim(name) != '' AND lower(trim(name)) NOT IN (SELECT lower(name) FROM customers)",
    "COMMIT",
]

def run(argv):
    shutil.copyfile(empty, db)
    t0 = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t0) * 1000

def count():
    out = subprocess.run(["sqlite3", db, "SELECT count(*) FROM customers"], capture_output=True, text=True)
    return int(out.stdout)

def compare(label, a, b):
    run(a[1]); run(b[1])  # page cache
    ta, tb = [], []
    for i in range(pairs):
        first, second = (a, b) if i % 2 == 0 else (b, a)
        t1 = run(first[1])
        n1 = count()
        t2 = run(second[1])
        n2 = count()
        (ta, tb)[first is b].append(t1); (ta, tb)[second is b].append(t2)
    print(f"{label}  ({pairs} pairs, ms)")
    for (name, _), t in ((a, ta), (b, tb)):
        print(f"  {name:<36} min {min(t):8.2f}   median {statistics.median(t):8.2f}   max {max(t):8.2f}")
    print(f"  ratio of medians {statistics.median(ta) / statistics.median(tb):.2f}")

print(f"{rows} customers, {os.path.getsize(src)} bytes of CSV; quotes-cli {cli}")
apply = ["--open", src, "import_customers", json.dumps({"apply": True})]
run([cli, "--db", db] + apply)
assert count() == rows, f"quotes-cli imported {count()} of {rows}"
shell = ["sqlite3", db] + [a for s in SHELL_SQL for a in ("-cmd", s)] + [".quit"]
run(shell)
assert count() == rows, f"the shell imported {count()} of {rows}"
compare("import, written", ("quotes-cli import_customers apply", [cli, "--db", db] + apply),
        ("sqlite3 .import + INSERT SELECT", shell))
compare("preview (nothing written)", ("quotes-cli import_customers", [cli, "--db", db, "--open", src, "import_customers"]),
        ("sqlite3 .import to a temp table", ["sqlite3", db] + [a for s in SHELL_SQL[:2] for a in ("-cmd", s)] + [".quit"]))
PY
