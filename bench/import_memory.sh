#!/usr/bin/env bash
# Peak resident memory of `trolvin call import_spools` for JSON documents of
# 100,000 and 1,000,000 spools (about 40 and 400 MB), each into a fresh data
# directory, beside the file's size and the same import as CSV.
#
# Usage: bench/import_memory.sh [BUILD_DIR] [SPOOLS...]   (default: build/default 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build/default}"
shift || true
COUNTS=("$@")
[ ${#COUNTS[@]} -gt 0 ] || COUNTS=(100000 1000000)
TROLVIN="$(realpath "$BUILD_DIR/trolvin")"
WORK="$(mktemp -d -t trolvin-import-memory-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

home_env() { echo "HOME=$1/home XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config"; }
fresh_home() { rm -rf "$1" && mkdir -p "$1/home" "$1/data" "$1/config"; }

# One exported spool, repeated without its id: every record a new spool.
SEED="$WORK/seed"
fresh_home "$SEED"
env $(home_env "$SEED") "$TROLVIN" call save_spool '{"spool": {"manufacturer": "Bambu Lab", "name_en": "PLA Basic",
  "type": "PLA", "color": "#000000", "color_name_en": "Black", "color_name_de": "Schwarz", "diameter": 1.75,
  "weight_total": 1000, "weight_empty": 250, "weight_remaining": 820, "location": "Regal 1",
  "in_stock_spools": 1, "in_stock_refills": 0}}' >/dev/null
env $(home_env "$SEED") "$TROLVIN" call export_spools "{\"path\": \"$WORK/one.json\", \"format\": \"json\"}" >/dev/null
env $(home_env "$SEED") "$TROLVIN" call export_spools "{\"path\": \"$WORK/one.csv\", \"format\": \"csv\"}" >/dev/null

for count in "${COUNTS[@]}"; do
  python3 - "$WORK/one.json" "$WORK/one.csv" "$WORK/spools.json" "$WORK/spools.csv" "$count" <<'PY'
import json, sys
one_json, one_csv, out_json, out_csv, count = sys.argv[1:6]
spool = json.load(open(one_json))["spools"][0]
spool.pop("id")
record = json.dumps(spool, ensure_ascii=False, separators=(",", ":"))
with open(out_json, "w") as out:
    out.write('{"format":"trolvin-spools","version":1,"spools":[')
    out.write(",".join([record] * int(count)))
    out.write("]}")
lines = open(one_csv, newline="").read().split("\r\n")
header, row = lines[0], lines[1]
row = row.split(",", 1)[1]  # the id column left empty
with open(out_csv, "w", newline="") as out:
    out.write(header + "\r\n")
    out.write(("," + row + "\r\n") * int(count))
PY
  for format in json csv; do
    file="$WORK/spools.$format"
    home="$WORK/import"
    fresh_home "$home"
    env $(home_env "$home") "$TROLVIN" call get_spools >/dev/null
    rss=$( { /usr/bin/time -v env $(home_env "$home") "$TROLVIN" call import_spools \
      "{\"path\": \"$file\", \"dry_run\": false}" >"$WORK/answer.json"; } 2>&1 |
      awk -F': ' '/Maximum resident set size/ {print $2}')
    # A failed import must not print a figure.
    new=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["new"])' "$WORK/answer.json")
    [ "$new" = "$count" ] || { echo "import of $file gave $new new spools, not $count" >&2; exit 1; }
    size_kb=$(( $(stat -c %s "$file") / 1024 ))
    echo "$format, $count spools: file ${size_kb} kB, peak RSS ${rss} kB ($(python3 -c "print(f'{$rss/$size_kb:.2f}')")× the file)"
  done
done
