#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, and runs the installed
# program there on a fresh data directory.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/trolvin_0.1.1_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsqlite3 libc6 libicu72 libgtk-3-0 libwebkit2gtk-4.1-0 libzip4 libpugixml1v5 zlib1g libcurl4; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
# The page's base font, which no library scan finds.
grep -q "fonts-inter" <<<"$depends" || { echo "Depends lacks fonts-inter: $depends"; exit 1; }

dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/trolvin usr/lib/trolvin/trolvin-shell.so usr/lib/trolvin/trolvin-serve.so usr/lib/trolvin/trolvin-links.so usr/lib/trolvin/trolvin-links-http.so \
         usr/lib/systemd/user/trolvin-serve.service usr/lib/systemd/user/trolvin-monitor.service \
         usr/share/applications/de.trolvin.Trolvin.desktop \
         usr/share/metainfo/de.trolvin.Trolvin.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/trolvin.svg usr/share/icons/hicolor/48x48/apps/trolvin.png; do
  [ -e "$scratch/root/$f" ] || { echo "missing in package: $f"; exit 1; }
done

home="$scratch/home"
mkdir -p "$home"
answer=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  "$scratch/root/usr/bin/trolvin" call get_spools 2>/dev/null)
[ "$answer" = "[]" ] || { echo "unexpected answer from the installed program: $answer"; exit 1; }
# The installed monitor finds its links module and ends cleanly on SIGTERM.
monitor=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  timeout --preserve-status -s TERM 3 "$scratch/root/usr/bin/trolvin" monitor 2>&1 >/dev/null) || {
  echo "the installed monitor failed: $monitor"; exit 1; }
grep -q "Monitor läuft: 0 Drucker" <<<"$monitor" || { echo "unexpected monitor lines: $monitor"; exit 1; }
[ -f "$home/data/Trolvin/trolvin.db" ] || { echo "no database created"; exit 1; }
# The print file readers and their libraries work in the installed program.
fixture="$(cd "$(dirname "$0")/../fixtures/print_files" && pwd)/two_slots_header_style.gcode"
summary=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  "$scratch/root/usr/bin/trolvin" call read_print_file "{\"path\": \"$fixture\"}" 2>/dev/null)
grep -q '"grams":12.89' <<<"$summary" || { echo "unexpected print file summary from the installed program: $summary"; exit 1; }
# The window code is a module of its own: without a display the installed program
# gets as far as the window module, which says that no display is there.
window_error=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" \
  XDG_CONFIG_HOME="$home/config" "$scratch/root/usr/bin/trolvin" 2>&1 >/dev/null) && {
  echo "the installed program opened a window without a display"; exit 1; }
grep -q "grafische Oberfläche" <<<"$window_error" || {
  echo "the installed program did not reach its window module: $window_error"; exit 1; }
echo "package ok: $(basename "$deb")"
