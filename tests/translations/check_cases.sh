#!/usr/bin/env bash
# The translation check on small trees of its own: a clean tree passes; a text without
# English, an unmarked Chinese literal, an English that drops its %1, and English kept
# for a text gone from the program each fail and are named.
# usage: check_cases.sh SOURCE_DIR LUPDATE
set -euo pipefail
src=$1
export LUPDATE=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# tree CASE SOURCE TS_MESSAGES: app/A.cpp holds SOURCE; the .ts holds the messages given
# (context A) as "Chinese=English" lines.
tree() {
  local dir=$tmp/$1
  mkdir -p "$dir/app" "$dir/scripts" "$dir/tests/translations" "$dir/translations"
  cp "$src/scripts/update-translations.sh" "$dir/scripts/"
  cp "$src/tests/translations/check_translations.py" "$src/tests/translations/allowed_untranslated.txt" \
     "$dir/tests/translations/"
  printf '%s\n' "$2" >"$dir/app/A.cpp"
  {
    echo '<?xml version="1.0" encoding="utf-8"?><!DOCTYPE TS><TS version="2.1" language="en" sourcelanguage="zh_CN">'
    echo '<context><name>A</name>'
    while IFS='=' read -r zh en; do
      [ -n "$zh" ] && echo "<message><source>$zh</source><translation>$en</translation></message>"
    done <<<"$3"
    echo '</context></TS>'
  } >"$dir/translations/quorvel_en.ts"
  echo "$dir"
}

# expect CASE pass|fail NEEDLE SOURCE TS_MESSAGES
expect() {
  local name=$1 want=$2 needle=$3 dir out status=0
  dir=$(tree "$name" "$4" "$5")
  out=$(python3 "$dir/tests/translations/check_translations.py" "$dir" "$LUPDATE" 2>&1) || status=$?
  if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } || { [ "$want" = fail ] && [ "$status" -eq 0 ]; } ||
     ! grep -qF -- "$needle" <<<"$out"; then
    echo "FAIL $name: wanted $want naming '$needle', got status $status:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# Chinese in a comment and an allowed font name pass; a digit separator and a quote
# character do not upset the scan.
marked=$(cat <<'CODE'
#include <QCoreApplication>
// 注释里的中文不算
QString a() { return QCoreApplication::translate("A", "清除屏幕"); }
QString b() { return QStringLiteral("黑体"); }
const char *c = QT_TRANSLATE_NOOP("A", "保存 %1");
const int big = 1'000'000;
const char quote = '"';
CODE
)

expect clean pass "every text of ours is marked" "$marked" $'清除屏幕=Clear screen\n保存 %1=Save %1'
expect new_text fail '"保存 %1" has no English' "$marked" '清除屏幕=Clear screen'
expect unmarked fail 'app/A.cpp:8: "无法保存"' "$marked"$'\nQString d() { return QStringLiteral("无法保存"); }' \
  $'清除屏幕=Clear screen\n保存 %1=Save %1'
expect lost_placeholder fail 'does not keep its %1' "$marked" $'清除屏幕=Clear screen\n保存 %1=Save'
expect still_chinese fail 'still holds Chinese' "$marked" $'清除屏幕=清除 screen\n保存 %1=Save %1'
expect gone fail '"退出" is no longer in the program' "$marked" $'清除屏幕=Clear screen\n保存 %1=Save %1\n退出=Quit'

[ "$failures" -eq 0 ]
