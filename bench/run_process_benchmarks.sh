#!/usr/bin/env bash
# Whole-process figures, each beside its floor (medians, see bench/README.md):
#   - `trolvin call greet` on an initialised data directory beside `sqlite3 <db> 'PRAGMA user_version'`
#   - the first start on an empty data directory (catalogue synchronisation, search index)
#   - peak resident memory of those calls (/usr/bin/time -v)
#   - peak resident memory of `trolvin call read_print_file` by file size (5 MB to 500 MB)
#   - the window figures of bench/window_benchmarks.mjs under Xvfb (skipped with --no-window)
#
# Usage: bench/run_process_benchmarks.sh [BUILD_DIR] [--no-window]
# BUILD_DIR defaults to build/bench. Results go to BUILD_DIR/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build/bench
WINDOW=1
for arg in "$@"; do
  case "$arg" in
    --no-window) WINDOW=0 ;;
    *) BUILD_DIR="$arg" ;;
  esac
done
TROLVIN="$(realpath "$BUILD_DIR/trolvin")"
FLOOR_WINDOW="$(realpath "$BUILD_DIR/bench/floor_window")"
WRITE_PRINT_FILES="$(realpath "$BUILD_DIR/bench/write_print_files")"
OUT="$BUILD_DIR/bench-results"
RUNS="${BENCH_RUNS:-30}"
mkdir -p "$OUT"

WORK="$(mktemp -d -t trolvin-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

# A private home per figure: HOME and both XDG folders inside it.
home_env() {
  echo "HOME=$1/home XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config"
}

READY="$WORK/ready"
mkdir -p "$READY/home" "$READY/data" "$READY/config"
env $(home_env "$READY") "$TROLVIN" call get_spools >/dev/null 2>&1
DB="$READY/data/Trolvin/trolvin.db"

echo "== call start-up on an initialised data directory (floor: sqlite3 PRAGMA user_version)"
# Without a shell (-N): a few milliseconds are below what hyperfine can subtract
# of a shell's start; the private home is hyperfine's own environment.
env $(home_env "$READY") hyperfine -N --style basic --warmup 5 --runs "$(( RUNS * 3 ))" \
  --export-json "$OUT/call_startup.json" \
  -n "trolvin call greet" "$TROLVIN call greet '{\"name\":\"x\"}'" \
  -n "sqlite3 PRAGMA user_version" "sqlite3 $DB 'PRAGMA user_version'" \
  -n "trolvin --version (loading the program and its libraries only)" "$TROLVIN --version"

echo "== first start on an empty data directory"
EMPTY="$WORK/empty"
hyperfine --style basic --warmup 1 --runs "$(( RUNS / 3 > 5 ? RUNS / 3 : 5 ))" --export-json "$OUT/first_start.json" \
  --prepare "rm -rf $EMPTY && mkdir -p $EMPTY/home $EMPTY/data $EMPTY/config" \
  -n "trolvin call greet (first start)" "env $(home_env "$EMPTY") $TROLVIN call greet '{\"name\":\"x\"}'" \
  -n "sqlite3 PRAGMA user_version" "sqlite3 $DB 'PRAGMA user_version'"

echo "== peak resident memory (/usr/bin/time -v, median of 5)"
peak_rss_kb() {
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
  done | sort -n | sed -n 3p
}
CALL_RSS=$(peak_rss_kb env $(home_env "$READY") "$TROLVIN" call greet '{"name":"x"}')
SQLITE_RSS=$(peak_rss_kb sqlite3 "$DB" 'PRAGMA user_version')
echo "trolvin call greet: ${CALL_RSS} kB; sqlite3 PRAGMA user_version: ${SQLITE_RSS} kB" | tee "$OUT/peak_rss.txt"

echo "== peak resident memory of read_print_file by file size (median of 5)"
PRINTS="$WORK/prints"
"$WRITE_PRINT_FILES" "$PRINTS"
for file in klein.gcode gross.gcode gross_mitte.gcode gross.gcode.gz gross.gcode.3mf; do
  rss=$(peak_rss_kb env $(home_env "$READY") "$TROLVIN" call read_print_file "{\"path\": \"$PRINTS/$file\"}")
  echo "$file ($(( $(stat -c %s "$PRINTS/$file") / 1048576 )) MB): ${rss} kB"
done | tee "$OUT/print_file_rss.txt"
rm -rf "$PRINTS"

python3 - "$OUT" <<'PY'
import json, sys
out = sys.argv[1]
def medians(name):
    with open(f"{out}/{name}.json") as f:
        return [(r["command"], r["median"] * 1000) for r in json.load(f)["results"]]
(call, call_ms), (floor, floor_ms), (_, version_ms) = medians("call_startup")
print(f"call start-up: {call_ms:.1f} ms vs floor {floor_ms:.1f} ms = {call_ms / floor_ms:.2f}x (target <= 3x); "
      f"trolvin --version alone {version_ms:.1f} ms")
(first, first_ms), (_, floor2_ms) = medians("first_start")
print(f"first start: {first_ms:.1f} ms vs floor {floor2_ms:.1f} ms = {first_ms / floor2_ms:.1f}x; "
      f"{first_ms / call_ms:.1f}x an initialised start")
PY

if [ "$WINDOW" -eq 1 ]; then
  echo "== window figures (Xvfb, WebKitWebDriver)"
  TROLVIN_BINARY="$TROLVIN" FLOOR_WINDOW_BINARY="$FLOOR_WINDOW" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" node bench/window_benchmarks.mjs > "$OUT/window.json"
  python3 - "$OUT/window.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
w = r["windowStart"]
print(f"window to dashboard: {w['trolvinMedianMs']:.0f} ms vs floor {w['floorMedianMs']:.0f} ms = {w['ratio']:.2f}x (target <= 1.5x)")
m = r["memory"]
print(f"memory, 10,000 spools on the material page: RSS {m['trolvinRssMedianMb']:.0f} MB vs floor {m['floorRssMedianMb']:.0f} MB "
      f"= floor + {m['trolvinRssMedianMb'] - m['floorRssMedianMb']:.0f} MB (target <= +50 MB); "
      f"PSS {m['trolvinPssMedianMb']:.0f} MB vs {m['floorPssMedianMb']:.0f} MB; settled: RSS "
      f"{m['trolvinSettledRssMedianMb']:.0f} MB vs {m['floorSettledRssMedianMb']:.0f} MB = floor + "
      f"{m['trolvinSettledRssMedianMb'] - m['floorSettledRssMedianMb']:.0f} MB")
for page in r["materialPage"]:
    print(f"material page, {page['spools']} spools: navigation drawn {page['navigationMedianMs']:.0f} ms "
          f"(first {page['firstNavigationMs']:.0f} ms), sort redrawn {page['sortMedianMs']:.0f} ms")
PY
fi
