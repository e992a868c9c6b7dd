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
for lib in libsqlite3 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done

dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/trolvin usr/share/applications/de.trolvin.Trolvin.desktop \
         usr/share/metainfo/de.trolvin.Trolvin.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/trolvin.svg usr/share/icons/hicolor/48x48/apps/trolvin.png; do
  [ -e "$scratch/root/$f" ] || { echo "missing in package: $f"; exit 1; }
done

home="$scratch/home"
mkdir -p "$home"
answer=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  "$scratch/root/usr/bin/trolvin" call get_spools 2>/dev/null)
[ "$answer" = "[]" ] || { echo "unexpected answer from the installed program: $answer"; exit 1; }
[ -f "$home/data/Trolvin/trolvin.db" ] || { echo "no database created"; exit 1; }
echo "package ok: $(basename "$deb")"
