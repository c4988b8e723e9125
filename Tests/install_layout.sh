#!/bin/sh
# Installs a build as `make install DESTDIR=... PREFIX=/usr` does, checks the layout, and starts the installed
# program headless with no content folder given: it must find its content in share/kovi5.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
for f in bin/kovi5 share/kovi5/Resource/translationkit.txt share/applications/kovi5.desktop \
         share/icons/hicolor/128x128/apps/kovi5.png; do
  [ -e "$dest/usr/$f" ] || { echo "not installed: /usr/$f"; exit 1; }
done
grep -qx 'Exec=/usr/bin/kovi5' "$dest/usr/share/applications/kovi5.desktop"
grep -qx 'Icon=kovi5' "$dest/usr/share/applications/kovi5.desktop"
mkdir "$dest/run"
env -u KOVI_ROOT KOVI_USER="$dest/user" XDG_CONFIG_HOME="$dest/config" XDG_RUNTIME_DIR="$dest/run" \
  "$dest/usr/bin/kovi5" --headless --frames 2
