#!/usr/bin/env bash
# A packager's build: dpkg-buildpackage with DEB_BUILD_OPTIONS=nocheck in a clean copy
# of the sources, on a machine made to look as if it had no GoogleTest and no Google
# Benchmark (CMake is told not to find them). It must build the package and configure
# nothing but the program. A package build missing one of the platform libraries stops
# at configure time instead of leaving the feature out.
# usage: test_packager_build.sh [OUT_DIR [SOURCE_DIR]]
#   OUT_DIR: where the built .deb files are kept (another test compares them);
#   SOURCE_DIR: the sources to build (default: this repository).
# QUORVEL_PACKAGE_JOBS: parallel jobs of the build (default: one per core).
set -euo pipefail
source=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
out=${1:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/package_lib.sh"

# A different folder name and depth, and every file dated another day, from the
# other package build of the tests: neither may show in the package.
copy_sources "$source" "$tmp/elsewhere/deeper/quorvel"
find "$tmp/elsewhere" -exec touch -h -d '2031-06-01 08:00:00 UTC' {} +
cat > "$tmp/hide-test-libraries.cmake" <<'CMAKE'
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON CACHE BOOL "")
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON CACHE BOOL "")
CMAKE
(cd "$tmp/elsewhere/deeper/quorvel" &&
  CMAKE_TOOLCHAIN_FILE="$tmp/hide-test-libraries.cmake" DEB_BUILD_OPTIONS=nocheck \
  dpkg-buildpackage -us -uc -b -j"${QUORVEL_PACKAGE_JOBS:-$(nproc)}") > "$tmp/build.log" 2>&1 ||
  { tail -n 60 "$tmp/build.log" >&2; fail "dpkg-buildpackage with nocheck"; }
grep -q 'hide-test-libraries' "$tmp/elsewhere/deeper/quorvel/obj-"*/CMakeCache.txt ||
  fail "the build did not see the file that hides GoogleTest"
targets=$(cmake --build "$tmp/elsewhere/deeper/quorvel/obj-"* --target help)
echo "$targets" | grep -q -E '(^|[ .])quorvel$' || fail "no program target"
unwanted=$(echo "$targets" | grep -E 'unit_tests|widget_tests|e2e_tests|soak_test|fuzz_|bench_|gtest|benchmark' || true)
[ -z "$unwanted" ] || fail "test or benchmark targets in a nocheck build: $unwanted"
[ ! -e "$tmp/elsewhere/deeper/quorvel/obj-"*/CTestTestfile.cmake ] || fail "tests registered in a nocheck build"
ls "$tmp/elsewhere/deeper/"quorvel_*.deb >/dev/null 2>&1 || fail "no package was built"

# Every library the program is linked with, and every Qt module's CMake files, come from
# a package that Build-Depends names (nocheck's view of it) or that one of those pulls
# in, so a clean build machine with just those packages has them.
tree="$tmp/elsewhere/deeper/quorvel"
closure=" build-essential "
queue=$(sed -n '/^Build-Depends:/,/^[A-Za-z-]*:/p' "$tree/debian/control" | sed '1s/^Build-Depends://; $d' |
        tr ',' '\n' | grep -v '<!nocheck>' | sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/ //g' | grep -v '^$')
queue="$queue build-essential"
declare -A provider=()
while read -r pkg provides; do
  for v in $(echo "$provides" | tr ',' ' ' | sed 's/([^)]*)//g'); do provider[$v]+=" $pkg"; done
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' | awk '$1 == "ii" { $1 = ""; print }')
while [ -n "$queue" ]; do
  next=""
  for alternatives in $queue; do
    for name in $(echo "$alternatives" | tr '|' ' ' | sed 's/:[a-z0-9]*$//'); do
      for pkg in $name ${provider[$name]:-}; do
        [[ "$closure" == *" $pkg "* ]] && continue
        deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$pkg" 2>/dev/null) || continue
        closure+="$pkg "
        next+=" $(echo "$deps" | tr ',' '\n' | sed 's/([^)]*)//g; s/ //g; /^$/d' | tr '\n' ' ')"
      done
    done
  done
  queue=$next
done
needed=$(readelf -d "$tree/debian/quorvel/usr/bin/quorvel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
used=$(for lib in $(tr ' ' '\n' < "$tree/obj-"*/CMakeFiles/quorvel.dir/link.txt | grep -E '^/.*\.so'); do
         soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
         if grep -qxF "$soname" <<<"$needed"; then echo "$lib"; fi
       done
       sed -n 's/^Qt6[A-Za-z]*_DIR:PATH=//p' "$tree/obj-"*/CMakeCache.txt | while read -r dir; do
         for config in "$dir"/*Config.cmake; do echo "$config"; break; done
       done)
[ "$(wc -l <<<"$used")" -ge 10 ] || fail "could not read the libraries the program links: $used"
for file in $used; do
  owner=$(dpkg-query -S "$file" 2>/dev/null | head -n1 | cut -d: -f1) || true
  [ -n "$owner" ] || fail "no package owns $file"
  [[ "$closure" == *" $owner "* ]] || fail "$file comes from $owner, which Build-Depends does not bring"
done
if [ -n "$out" ]; then
  mkdir -p "$out"
  cp "$tmp/elsewhere/deeper/"*.deb "$out/"
fi

# Without a platform library the package build stops and names it: X11 hidden from
# CMake, and wayland-client from pkg-config (every other module still found, as on a
# machine without libwayland-dev).
mkdir -p "$tmp/pc"
IFS=: read -r -a pc_dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${pc_dirs[@]}"; do
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] && [ ! -e "$tmp/pc/$(basename "$pc")" ] && ln -s "$pc" "$tmp/pc/"
  done
done
rm -f "$tmp/pc"/wayland-client.pc
for case in "wayland-client|PKG_CONFIG_LIBDIR=$tmp/pc|" "Xlib||-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON"; do
  IFS='|' read -r name environment option <<<"$case"
  rc=0
  env $environment cmake -S "$source" -B "$tmp/missing-$name" -DQUORVEL_PACKAGE_BUILD=ON \
    -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF $option > "$tmp/missing.log" 2>&1 || rc=$?
  [ "$rc" -ne 0 ] || fail "a package build without $name configured"
  grep -q "$name (.*) is missing" "$tmp/missing.log" || { cat "$tmp/missing.log" >&2; fail "no message naming $name"; }
done
echo "packager build: ok"
