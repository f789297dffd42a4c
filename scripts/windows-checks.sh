#!/usr/bin/env bash
# Checks of quotes-cli.exe under Wine: listing, saving, exporting over an
# existing file with exact bytes, names and arguments beyond ASCII, a device
# as the export target, and the default database in %APPDATA%.
#   usage: scripts/windows-checks.sh PATH/quotes-cli.exe WORK_FOLDER
# WINEPREFIX names the Wine prefix (scripts/windows.sh sets it).
set -euo pipefail
EXE=$(realpath "$1")
WORK=$2
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
export WINEDEBUG=-all LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"

failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "PASS  $1"
  else
    echo "FAIL  $1"
    echo "      expected: $(printf '%s' "$2" | od -c | head -5)"
    echo "      actual:   $(printf '%s' "$3" | od -c | head -5)"
    failures=$((failures + 1))
  fi
}
cli() { wine "$EXE" "$@"; }

DB=$(winepath -w "$WORK/quotes.db")
check "list_quotes on a new database" "[]" "$(cli --db "$DB" list_quotes)"
check "save_quote with \"見積 €\" in its JSON argument" "1" \
  "$(cli --db "$DB" save_quote '{"quote":{"quote_number":"QT-0001","customer_name":"見積 €","total":1612.5,"notes":"a,b\nsecond line"}}')"
check "the text comes back intact" '"見積 €"' \
  "$(cli --db "$DB" get_quote '{"id":1}' | sed 's/.*"customer_name":\("[^"]*"\).*/\1/')"
check "list_quotes lists it" "1" "$(cli --db "$DB" list_quotes | grep -o '"id":1,' | wc -l)"

NAME="Angebot-Müller-€ 見積.csv"
printf 'old content, longer than the export will be ...........................................................................\n' >"$NAME"
TARGET=$(winepath -w "$WORK/$NAME")
check "export_csv over an existing file returns its path" "\"${TARGET//\\/\\\\}\"" \
  "$(cli --db "$DB" --save-as "$TARGET" export_csv)"
expected=$(printf 'Quote #,Date,Valid Until,Status,Customer,Email,Phone,Currency,Subtotal,Discount,Tax %%,Total,Notes\r\nQT-0001,,,,見積 €,,,USD,0,0,0,1612.5,"a,b\nsecond line"\r\n' | od -An -tx1)
check "the file holds the export's exact bytes (CR LF, the note's LF kept)" "$expected" \
  "$(od -An -tx1 <"$WORK/$NAME")"
check "the file keeps its name, and no temporary file is left" "$(printf '%s\n' "$NAME" quotes.db)" \
  "$(ls -1 "$WORK" | LC_ALL=C sort)"
check "standard output carries no CR" "0" \
  "$(cli --db "$DB" get_quote '{"id":1}' | tr -cd '\r' | wc -c)"
check "export_csv to the device NUL" '"NUL"' "$(cli --db "$DB" --save-as NUL export_csv)"

APPDATA_WIN=$(wine cmd /c echo %APPDATA% | tr -d '\r')
APPDATA_UNIX=$(winepath -u "$APPDATA_WIN")
rm -rf "$APPDATA_UNIX/com.marrowfield.quotes"
check "no --db: get_business on the default database" "My Business" \
  "$(cli get_business | sed 's/.*"name":"\([^"]*\)".*/\1/')"
check "no --db: $APPDATA_WIN\\com.marrowfield.quotes\\quotes.db was created" "yes" \
  "$([ -f "$APPDATA_UNIX/com.marrowfield.quotes/quotes.db" ] && echo yes || echo no)"
# The unit tests' own check of that folder runs only where it does not exist yet.
rm -rf "$APPDATA_UNIX/com.marrowfield.quotes"

if ((failures)); then
  echo "quotes-cli.exe checks: $failures failed"
  exit 1
fi
echo "quotes-cli.exe checks: all passed"
