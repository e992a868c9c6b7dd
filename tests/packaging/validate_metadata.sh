#!/usr/bin/env bash
# The launcher entry and the AppStream metadata pass their validators.
set -euo pipefail
src=$1
desktop-file-validate "$src/data/de.trolvin.Trolvin.desktop"
appstreamcli validate --no-net --pedantic "$src/data/de.trolvin.Trolvin.metainfo.xml"
echo "metadata valid"
