#!/usr/bin/env bash
# The Debian package as a packager builds it: dpkg-buildpackage in a clean copy of the
# sources (source and binary packages, the unit tests run by the build). Its contents and fields, its
# dependencies, that it installs into an empty dpkg root with a hardened program and is
# purged again without leaving anything, that lintian has nothing to say but the
# placeholder address, and that a second build in another folder, at another time and
# without the tests, gives the same bytes.
# usage: test_package.sh
# QUORVEL_PACKAGE_JOBS: parallel jobs of each build (default: one per core).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/package_lib.sh"
for tool in dpkg-buildpackage lintian hardening-check; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# Both builds start from one copy, taken now: later edits of the tree change neither.
copy_sources "$source" "$tmp/sources"
copy_sources "$tmp/sources" "$tmp/a/quorvel"
# Source and binary packages, so lintian sees the source package as well.
(cd "$tmp/a/quorvel" && dpkg-buildpackage -us -uc -j"${QUORVEL_PACKAGE_JOBS:-$(nproc)}") > "$tmp/build.log" 2>&1 ||
  { tail -n 80 "$tmp/build.log" >&2; fail "dpkg-buildpackage"; }
grep -q 'tests passed' "$tmp/build.log" || fail "the package build did not run the unit tests"
deb=$(ls "$tmp"/a/quorvel_*_*.deb)
ls "$tmp"/a/quorvel_*.dsc >/dev/null 2>&1 || fail "no source package was built"
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
program_version=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$version" = "$program_version" ] || fail "debian/changelog is at $version, CMakeLists.txt at $program_version"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version differs from the changelog's $version"
dpkg-deb -f "$deb" Maintainer | grep -qx 'Quorvel project <quorvel@localhost>' || fail "maintainer"
dpkg-deb -f "$deb" Description | sed -n '2,$p' | grep -q 'teacher' || fail "no extended description"

# Dependencies: the libraries the program links (each once), the fonts and fontconfig
# it needs at run time; the Wayland platform, the portals and Qt's translations only
# recommended, with a portal back-end that does not pull in a whole desktop first.
deps=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
list_names() { tr ',' '\n' | sed 's/([^)]*)//g; s/^ *//; s/ *$//' | grep -v '^$'; }
dups=$(echo "$deps" | list_names | tr '|' '\n' | sed 's/ //g' | sort | uniq -d)
[ -z "$dups" ] || fail "Depends names a package twice: $dups"
for d in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 \
         libx11-6 libxext6 libxtst6 libwayland-client0 fontconfig 'fonts-wqy-microhei | fonts-noto-cjk'; do
  echo "$deps" | list_names | grep -qx -- "$d" || fail "Depends lacks $d: $deps"
done
# The single-instance socket is a plain local socket: nothing of QtNetwork is loaded.
echo "$deps" | grep -q -- libqt6network6 && fail "Depends holds libqt6network6, which nothing uses: $deps"
for d in qt6-wayland xdg-desktop-portal; do
  echo "$deps" | grep -q -- "$d" && fail "Depends holds $d, which is only recommended: $deps"
done
for r in qt6-wayland qt6-translations-l10n xdg-desktop-portal 'xdg-desktop-portal-gtk | xdg-desktop-portal-backend'; do
  echo "$recommends" | list_names | grep -qx -- "$r" || fail "Recommends lacks $r: $recommends"
done
echo "$deps, $recommends" | grep -q -E 'gnome|kde|plasma' && fail "installing it pulls in a desktop: $deps; $recommends"

contents=$(dpkg-deb -c "$deb")
# The launcher and, in a private folder, the module with the rest of the program.
module=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quorvel/quorvel-main.so
for f in ./usr/bin/quorvel "$module" ./usr/share/applications/org.quorvel.quorvel.desktop \
         ./usr/share/metainfo/org.quorvel.quorvel.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/quorvel.svg \
         ./usr/share/quorvel/classdata/kq.txt ./usr/share/quorvel/classdata/import.txt \
         ./usr/share/fontconfig/conf.avail/65-quorvel-cjk.conf \
         ./usr/share/man/man1/quorvel.1.gz ./usr/share/doc/quorvel/changelog.gz ./usr/share/doc/quorvel/copyright; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/org.quorvel.quorvel.desktop | grep -qx 'Exec=/usr/bin/quorvel' ||
  fail "the package's desktop file does not start /usr/bin/quorvel by its full path (KWin checks it)"
grep -q ' \./etc/fonts/conf\.d/65-quorvel-cjk\.conf -> /usr/share/fontconfig/conf\.avail/65-quorvel-cjk\.conf$' <<<"$contents" ||
  fail "package does not link the font alias into /etc/fonts/conf.d"
# No maintainer scripts: dpkg itself places and removes the link.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "package has maintainer scripts: $scripts"

# Installed into an empty dpkg root, the program has every hardening feature of
# Debian's build flags; purged again, the package leaves nothing behind. Control-flow
# marks are not asked for: Debian 12's C library start files carry none, so no
# program linked there can have them.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
dpkg_root() { "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root --log=/dev/null "$@" >/dev/null 2>&1; }
dpkg_root -i "$deb" || fail "dpkg could not install the package"
[ -L "$root/etc/fonts/conf.d/65-quorvel-cjk.conf" ] || fail "installing did not link the font alias"
hardening-check --nocfprotection "$root/usr/bin/quorvel" "$root/$module" > "$tmp/hardening.txt" ||
  { cat "$tmp/hardening.txt" >&2; fail "hardening-check"; }
"$root/usr/bin/quorvel" --version | head -n1 | grep -qx "quorvel $version" || fail "the installed program's --version"
dpkg_root -P quorvel || fail "dpkg could not purge the package"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "purging left: $left"

# lintian, pedantic and informational tags included, reports nothing but the
# placeholder contact (the maintainer's and the changelog's address) until the
# project has a real mail address.
lintian_rc=0
lintian_out=$(lintian --pedantic --info --tag-display-limit 0 "$tmp"/a/quorvel_*.changes 2>/dev/null) || lintian_rc=$?
# 0: nothing found, 2: tags found; anything else means lintian itself failed.
[ "$lintian_rc" -eq 0 ] || [ "$lintian_rc" -eq 2 ] || fail "lintian did not run (status $lintian_rc)"
unexpected=$(echo "$lintian_out" | grep -E '^[A-MO-Z]: ' |
             grep -v -E '^E: quorvel( source| changes|-dbgsym)?: bogus-mail-host (Maintainer|Changed-By) quorvel@localhost$' |
             grep -v -E '^E: quorvel: bogus-mail-host-in-debian-changelog quorvel@localhost ' || true)
[ -z "$unexpected" ] || fail "lintian: $unexpected"

# The second build: another folder, later, without tests or GoogleTest. Same bytes.
bash "$here/test_packager_build.sh" "$tmp/b" "$tmp/sources" >/dev/null || fail "the second build"
for f in "$tmp"/a/*.deb; do
  cmp "$f" "$tmp/b/$(basename "$f")" || fail "$(basename "$f") differs between two builds"
done
echo "package: ok"
