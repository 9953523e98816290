#!/usr/bin/env bash
# Brings every text marked for translation in the sources into translations/quorvel_en.ts:
# new ones arrive without English (fill in each <translation> marked "unfinished", then
# remove that mark), vanished ones are dropped, translations already made are kept.
# usage: scripts/update-translations.sh [TS_FILE] [LUPDATE_OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ts=$root/translations/quorvel_en.ts
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  ts=$(realpath -m -- "$1")
  shift
fi
# Qt 6's own lupdate: the one on PATH may be qtchooser's, which runs Qt 5's.
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
# The folders of the program's own code; the tests' words are never shown to a teacher.
cd "$root"
folders=()
for f in app platform scene shapes capture classroom touch lesson resources; do
  [ -d "$f" ] && folders+=("$f")
done
"$lupdate" -silent -locations none -extensions cpp,h -source-language zh_CN -target-language en \
  -no-obsolete "$@" "${folders[@]}" -ts "$ts"
if grep -q 'type="unfinished"' "$ts"; then
  echo "update-translations: texts still without English in $ts:" >&2
  grep -B1 'type="unfinished"' "$ts" | grep -o '<source>.*' | head -50 >&2 || true
fi
