#!/usr/bin/env bash
# Installs into a temporary prefix and checks what lands there, how the installed
# program chooses its data folder, and the Debian package built by CPack: its
# contents, that it installs and goes again without leaving anything, that lintian
# has nothing new to say about it, and that every place naming the version agrees.
# usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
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
         share/doc/quorvel/copyright share/doc/quorvel/changelog.gz \
         share/man/man1/quorvel.1.gz; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
# Only the package turns the font alias on; a plain install never writes to /etc.
[ ! -e "$prefix/etc" ] && [ ! -e "$prefix/../etc" ] || fail "cmake --install wrote an etc folder"
head -n1 "$prefix/share/doc/quorvel/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
# The manual page formats without a warning and names every top-level menu item.
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z \
               "$prefix/share/man/man1/quorvel.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page has warnings: $man_warnings"
# The manual page explains every caption of the menu table.
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/quorvel.1.gz" 2>/dev/null)
captions=$(grep -o -E '^ *\{"[A-Za-z0-9]+", "[^"]+"' "$source/app/Menu.cpp" | cut -d'"' -f4 | grep -vx -- '-' || true)
[ "$(echo "$captions" | wc -w)" -ge 20 ] || fail "could not read the menu table in app/Menu.cpp"
for caption in $captions; do
  grep -q -- "^ *$caption\( \|\$\)" <<<"$man_text" || fail "the manual page does not explain the menu item $caption"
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
version=$("$prefix/bin/quorvel" --version | head -n1 | cut -d' ' -f2)
# The changelog's newest entry and the AppStream file's newest release carry the
# same version as the program.
zcat "$prefix/share/doc/quorvel/changelog.gz" > "$tmp/changelog"
changelog_version=$(sed -n '1s/^quorvel (\([^)]*\)) .*/\1/p' "$tmp/changelog")
[ "$changelog_version" = "$version" ] || fail "changelog's newest entry is $changelog_version, the program says $version"
appstream_version=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/org.quorvel.Quorvel.metainfo.xml" |
                    head -n1 | cut -d'"' -f2)
[ "$appstream_version" = "$version" ] || fail "AppStream's newest release is $appstream_version, the program says $version"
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
  for d in libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins qt6-wayland fonts-wqy-microhei; do
    echo "$deps" | grep -q "$d" || fail "package does not depend on $d"
  done
  dpkg-deb -f "$deb" Recommends | grep -q "xdg-desktop-portal-wlr" || fail "package does not recommend a portal back-end"
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/quorvel ./usr/share/applications/org.quorvel.Quorvel.desktop \
           ./usr/share/quorvel/classdata/kq.txt ./usr/share/fontconfig/conf.avail/65-quorvel-cjk.conf; do
    echo "$contents" | grep -q " $f\$" || fail "package lacks $f"
  done
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version differs from the program's $version"
  dpkg-deb -f "$deb" Description | sed -n '2,$p' | grep -q 'teacher' || fail "no extended description"
  grep -q ' \./usr/share/man/man1/quorvel\.1\.gz$' <<<"$contents" || fail "package lacks the manual page"
  grep -q ' \./usr/share/doc/quorvel/changelog\.gz$' <<<"$contents" || fail "package lacks the changelog"
  grep -q ' \./etc/fonts/conf\.d/65-quorvel-cjk\.conf -> /usr/share/fontconfig/conf\.avail/65-quorvel-cjk\.conf$' <<<"$contents" ||
    fail "package does not link the font alias into /etc/fonts/conf.d"
  # No maintainer scripts: dpkg itself places and removes the link.
  scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
  [ -z "$scripts" ] || fail "package has maintainer scripts: $scripts"

  # Installed into an empty dpkg root and removed again, it leaves nothing behind.
  root="$tmp/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
  dpkg_root() { "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root --log=/dev/null "$@" >/dev/null 2>&1; }
  dpkg_root -i "$deb" || fail "dpkg could not install the package"
  [ -L "$root/etc/fonts/conf.d/65-quorvel-cjk.conf" ] || fail "installing did not link the font alias"
  dpkg_root -P quorvel || fail "dpkg could not purge the package"
  left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
  [ -z "$left" ] || fail "purging left: $left"

  # lintian reports nothing but the placeholder contact: the Maintainer field and
  # the changelog's mail address, until the project has a real address.
  command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
  lintian_rc=0
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null) || lintian_rc=$?
  # 0: nothing found, 2: tags found; anything else means lintian itself failed.
  [ "$lintian_rc" -eq 0 ] || [ "$lintian_rc" -eq 2 ] || fail "lintian did not run (status $lintian_rc)"
  unexpected=$(echo "$lintian_out" | grep -E '^[EW]: ' |
               grep -v -E '^E: quorvel: (malformed-contact Maintainer |bogus-mail-host-in-debian-changelog quorvel@localhost )' || true)
  [ -z "$unexpected" ] || fail "lintian: $unexpected"
fi
echo "install and package: ok"
