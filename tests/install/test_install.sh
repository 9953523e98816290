#!/usr/bin/env bash
# Installs into a temporary prefix and checks what lands there, how the installed
# program chooses its data folder, and that every place naming the version agrees.
# The Debian package has tests of its own (test_package.sh).
# usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
module="$libdir/quorvel/quorvel-main.so"
for f in bin/quorvel "$module" \
         share/applications/org.quorvel.quorvel.desktop \
         share/metainfo/org.quorvel.quorvel.metainfo.xml \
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
captions=$(sed -n -E 's/^ *\{"[A-Za-z0-9]+", (QT_TRANSLATE_NOOP\("Menu", )?"([^"]+)".*/\2/p' "$source/app/Menu.cpp" |
           grep -vx -- '-' || true)
[ "$(echo "$captions" | wc -w)" -ge 20 ] || fail "could not read the menu table in app/Menu.cpp"
for caption in $captions; do
  grep -q -- "^ *$caption\( \|\$\)" <<<"$man_text" || fail "the manual page does not explain the menu item $caption"
done
grep -q '^Categories=.*Education' "$prefix/share/applications/org.quorvel.quorvel.desktop" || fail "not under Education"
grep -q '^Name\[zh_CN\]=' "$prefix/share/applications/org.quorvel.quorvel.desktop" || fail "no Chinese name"
# KWin lets a program read the screen through its own interface (the snapshot without
# the pointer) only when the desktop file naming that interface starts this very binary.
grep -qx "Exec=$prefix/bin/quorvel" "$prefix/share/applications/org.quorvel.quorvel.desktop" ||
  fail "the desktop file does not start the installed binary by its full path"
grep -qx 'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' "$prefix/share/applications/org.quorvel.quorvel.desktop" ||
  fail "the desktop file does not name KWin's screenshot interface"
# The AppStream metadata validates without a single remark, pedantic ones included,
# and shows screenshots that the screenshot script makes, under the placeholder homepage.
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (scripts/setup.sh installs it)"
metainfo="$prefix/share/metainfo/org.quorvel.quorvel.metainfo.xml"
appstream_out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
  fail "AppStream metadata does not validate: $appstream_out"
remarks=$(grep -E '^[EWIP]: ' <<<"$appstream_out" || true)
[ -z "$remarks" ] || fail "appstreamcli validate --pedantic: $remarks"
grep -q '<url type="homepage">https://' "$metainfo" || fail "AppStream metadata has no homepage"
grep -q '<developer_name>' "$metainfo" || fail "AppStream metadata names no developer"
shots=$(grep -o '<image type="source"[^>]*>[^<]*' "$metainfo" | sed 's/.*>//')
[ -n "$shots" ] || fail "AppStream metadata has no screenshot"
for shot in $shots; do
  [ -f "$source/docs/$(basename "$shot")" ] || fail "screenshot $shot is not one of docs/*.png"
  grep -q "save(\"$(basename "$shot")\"" "$source/tests/e2e/test_screenshots.cpp" ||
    fail "the screenshot script (tests/e2e/test_screenshots.cpp) does not make $shot"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.quorvel.quorvel.desktop" || fail "desktop entry invalid"
fi

# GNU-style --version and --help.
"$prefix/bin/quorvel" --version | head -n1 | grep -qx 'quorvel [0-9.]*' || fail "--version"
version=$("$prefix/bin/quorvel" --version | head -n1 | cut -d' ' -f2)
# The changelog's newest entry and the AppStream file's newest release carry the
# same version as the program.
zcat "$prefix/share/doc/quorvel/changelog.gz" > "$tmp/changelog"
changelog_version=$(sed -n '1s/^quorvel (\([^)]*\)) .*/\1/p' "$tmp/changelog")
[ "$changelog_version" = "$version" ] || fail "changelog's newest entry is $changelog_version, the program says $version"
appstream_version=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/org.quorvel.quorvel.metainfo.xml" |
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

# The launcher finds the program's module beside its own real file, also through a
# link from elsewhere and whatever the library path says; without it, it says so in one
# line naming the file, and fails.
mkdir -p "$tmp/links"
ln -s "$prefix/bin/quorvel" "$tmp/links/quorvel"
echo "not a module" > "$tmp/links/quorvel-main.so"
LD_LIBRARY_PATH="$tmp/links" "$tmp/links/quorvel" --version | head -n1 | grep -qx 'quorvel [0-9.]*' ||
  fail "the launcher did not find its module through a link"
mv "$prefix/$module" "$tmp/module.so"
rc=0
err=$("$prefix/bin/quorvel" 2>&1 >/dev/null) || rc=$?
mv "$tmp/module.so" "$prefix/$module"
[ "$rc" -ne 0 ] || fail "the launcher without its module ended with status 0"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && grep -qF "$prefix/$module" <<<"$err" ||
  fail "without its module the launcher did not say so in one line naming it: $err"

echo "install: ok"
