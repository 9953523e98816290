#!/usr/bin/env bash
# Installs into a temporary prefix and checks what lands there, how the installed
# program chooses its data folder, and the Debian package built by CPack.
# usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quorvel \
         share/applications/org.quorvel.Quorvel.desktop \
         share/metainfo/org.quorvel.Quorvel.metainfo.xml \
         share/icons/hicolor/scalable/apps/quorvel.svg \
         share/quorvel/classdata/import.txt share/quorvel/classdata/kq.txt \
         share/fontconfig/conf.avail/65-quorvel-cjk.conf \
         share/doc/quorvel/LICENSE; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
grep -q '^Categories=.*Education' "$prefix/share/applications/org.quorvel.Quorvel.desktop" || fail "not under Education"
grep -q '^Name\[zh_CN\]=' "$prefix/share/applications/org.quorvel.Quorvel.desktop" || fail "no Chinese name"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.quorvel.Quorvel.metainfo.xml" >/dev/null ||
    fail "AppStream metadata does not validate"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.quorvel.Quorvel.desktop" || fail "desktop entry invalid"
fi

# GNU-style --version and --help.
"$prefix/bin/quorvel" --version | head -n1 | grep -qx 'quorvel [0-9.]*' || fail "--version"
"$prefix/bin/quorvel" --help | grep -q -- '--data-dir' || fail "--help"

# An installed program keeps its files in the per-user data folder and copies the
# sample class lists there on first use, once.
run_installed() { # env assignments... [-- program arguments...]; runs it briefly offscreen
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  env QT_QPA_PLATFORM=offscreen "${envs[@]}" timeout 3 "$prefix/bin/quorvel" "$@" >/dev/null 2>&1 || true
}
home="$tmp/home"
mkdir -p "$home"
run_installed HOME="$home" XDG_DATA_HOME=
[ -f "$home/.local/share/quorvel/classdata/kq.txt" ] || fail "samples not copied to ~/.local/share/quorvel"
echo "edited" > "$home/.local/share/quorvel/classdata/kq.txt"
rm "$home/.local/share/quorvel/classdata/import.txt"
run_installed HOME="$home" XDG_DATA_HOME=
[ "$(cat "$home/.local/share/quorvel/classdata/kq.txt")" = edited ] || fail "a teacher's class list was replaced"
[ ! -e "$home/.local/share/quorvel/classdata/import.txt" ] || fail "samples copied a second time"
run_installed HOME="$home" XDG_DATA_HOME="$tmp/xdg"
[ -f "$tmp/xdg/quorvel/classdata/import.txt" ] || fail "XDG_DATA_HOME not honoured"
mkdir -p "$tmp/own"
run_installed HOME="$home" XDG_DATA_HOME="$tmp/xdg2" -- --data-dir "$tmp/own"
[ ! -e "$tmp/xdg2/quorvel" ] || fail "--data-dir did not win"

# The Debian package.
if command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null) || fail "cpack"
  deb=$(ls "$tmp"/deb/quorvel_*.deb)
  dpkg-deb -f "$deb" Maintainer | grep -qx 'Quorvel project' || fail "maintainer"
  deps=$(dpkg-deb -f "$deb" Depends)
  for d in libqt6widgets6 qt6-qpa-plugins qt6-wayland fonts-wqy-microhei; do
    echo "$deps" | grep -q "$d" || fail "package does not depend on $d"
  done
  dpkg-deb -f "$deb" Recommends | grep -q "xdg-desktop-portal-wlr" || fail "package does not recommend a portal back-end"
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/quorvel ./usr/share/applications/org.quorvel.Quorvel.desktop \
           ./usr/share/quorvel/classdata/kq.txt ./usr/share/fontconfig/conf.avail/65-quorvel-cjk.conf; do
    echo "$contents" | grep -q " $f\$" || fail "package lacks $f"
  done
  dpkg-deb -I "$deb" postinst | grep -q '/etc/fonts/conf.d/65-quorvel-cjk.conf' || fail "postinst does not link the font alias"
fi
echo "install and package: ok"
