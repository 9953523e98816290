#!/usr/bin/env bash
# Every text of ours marked for translation has its English translation: lupdate reads
# the sources into a copy of translations/quorvel_en.ts, and any message it finds new
# (left "unfinished") or gone ("vanished", "obsolete") fails the check.
# usage: check_translations.sh SOURCE_DIR LUPDATE
set -euo pipefail
src=$1
lupdate=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src/translations/quorvel_en.ts" "$tmp/check.ts"
(cd "$src" && "$lupdate" -silent -locations none -extensions cpp,h app platform scene shapes capture classroom touch resources \
   -ts "$tmp/check.ts") >/dev/null
status=0
if grep -q 'type="unfinished"' "$tmp/check.ts"; then
  echo "check_translations: texts without an English translation (add them to translations/quorvel_en.ts):" >&2
  grep -B2 'type="unfinished"' "$tmp/check.ts" | grep '<source>' >&2 || true
  status=1
fi
if grep -qE 'type="(vanished|obsolete)"' "$tmp/check.ts"; then
  echo "check_translations: translations of texts no longer in the program (remove them):" >&2
  grep -B2 -E 'type="(vanished|obsolete)"' "$tmp/check.ts" | grep '<source>' >&2 || true
  status=1
fi
[ "$status" -eq 0 ] && echo "check_translations: every marked text has its English translation"
exit "$status"
