#!/usr/bin/env bash
# End to end on a headless KWin desktop with the KDE portal, as a teacher on KDE Plasma
# uses it: the overlay, installed with its desktop file, starts over a known picture with
# the pointer resting on it, and its snapshot equals the picture pixel for pixel once the
# pointer has moved away (no arrow in it); the pen draws under the pointer; the right button opens the
# menu and the keyboard chooses from it; and then a finger on the touch screen: one
# finger draws, a long press opens the menu and its lift chooses nothing, a tap then
# chooses an item, two fingers undo, three fingers (30 ms apart, and in one frame) redo, the toolbar's buttons take a
# finger; with "多人书写" two fingers write two strokes at once (a palm's large contact
# cannot be sent through fake input: that case says why it is skipped); then a text box,
# a capture panel, the save dialog, desktop mode and a second start that brings the page
# back (teacher_commands.sh). Ctrl+X ends it with status 0. A copy KWin does not know (started from another folder) is refused by
# KWin and takes the portal's picture instead. No picture file is left behind by the portal.
# Input goes through KWin's fake-input protocol (faketouch), the screen is read through
# KWin's screenshot interface without the pointer (kwin_shot).
# usage: e2e_kwin.sh QUORVEL FAKETOUCH KWIN_SHOT PICTURE_WINDOW TOOLBAR_LAYOUT
# Exits 77 (skipped) only when KWin cannot start on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--steps" ]; then
  # ---- inside the session ----
  [ -n "${STEPS_TRACE:-}" ] && set -x
  bin=$2 ft=$3 kshot=$4 pic=$5 bg=$6 unlisted=$7
  out=$SESSION_DIR/out
  fail() {
    echo "FAIL (KWin): $*" >&2
    cat "$out/quorvel.log" >&2 2>/dev/null || true
    [ -n "${KEEP_FAILURE:-}" ] && cp "$out"/* "$SESSION_DIR"/*.log "$KEEP_FAILURE"/ 2>/dev/null
    exit 1
  }
  rgb() { convert "$1" -alpha off -depth 8 rgb:- | md5sum; }
  shot() { "$kshot" "$out/screen.png" 2>>"$out/shot.log"; }
  pixel() { convert "$out/screen.png" -format "%[hex:p{$1,$2}]" info:; }
  # The toolbar shows at start on a touch screen, docked on the right: the rest of the
  # screen is compared. Where it and its buttons are comes from the program's own layout
  # (toolbar.txt: "bar X Y W H", then "NAME CX CY").
  bar_x=$(awk '$1 == "bar" { print $2 }' "$(dirname "$bg")/toolbar.txt")
  button() { awk -v n="$1" '$1 == n { print $2 "," $3 }' "$(dirname "$bg")/toolbar.txt"; }
  beside_toolbar() { convert "$1" -crop "${bar_x}x800+0+0" +repage -alpha off -depth 8 rgb:- | md5sum; }
  same_as_bg() { [ "$(beside_toolbar "$out/screen.png")" = "$(beside_toolbar "$bg")" ]; }
  pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
  pixel_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }
  bg_at() { convert "$bg" -format "%[hex:p{$1,$2}]" info:; }
  # Ink of any colour ("清除屏幕" also puts the pen back to its plain black), or none.
  ink_at() { pixel_not "$1" "$2" "$(bg_at "$1" "$2")"; }
  . "$(dirname "$0")/teacher_commands.sh"

  "$pic" "$bg" >"$out/picture.log" 2>&1 &
  await "the known picture on the desktop" same_as_bg
  # One input device for the whole run, made before the program starts: a client takes
  # touch and pointer events only once it has seen the seat gain them.
  exec 3> >("$ft" 2>"$out/faketouch.log")
  input() { printf '%s\n' "$@" >&3; }
  # A touch on the picture (which ignores it) gives the seat its touch screen. KWin hides
  # the pointer while fingers are used and shows it again once it moves: the pointer then
  # moves into the middle of the picture and stays over it, shown, while the program
  # starts (KDE's portal would draw it into its picture).
  input "down:9,1000,700 frame" "up:9 frame" "move:640,400"
  started=$(date +%s%N)
  # In its data folder, where its save dialog then opens.
  (cd "$out" && exec "$bin" --data-dir "$out") >"$out/quorvel.log" 2>&1 &
  q=$!
  # The overlay is up when the pen draws under the pointer; only the pointer is used
  # until then, so that it is never hidden.
  drawn=
  for _ in $(seq 1 300); do
    kill -0 $q 2>/dev/null || fail "the program ended at start"
    input "move:300,400 press:left move:350,400 move:450,400 move:500,400 release:left"
    shot && pixel_is 400 400 0000FF && { drawn=1; break; }
    sleep 0.2
  done
  [ -n "$drawn" ] || fail "no stroke under the pointer"
  echo "the first stroke showed $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
  grep -q "portal" "$out/quorvel.log" && fail "the snapshot did not come from KWin, or the portal reported a problem"
  # The pointer moves away; the right button opens the menu; "清除屏幕" (the first item)
  # clears the page: what is left is the snapshot, which must be the picture exactly.
  input "move:1200,700" "move:700,300 press:right release:right"
  await "the menu at the pointer" pixel_not 720 320 "$(bg_at 720 320)"
  key $KEY_DOWN
  key $KEY_ENTER
  input "move:1270,790"
  await "the snapshot equals the desktop pixel for pixel, with no pointer in it" same_as_bg

  # ---- touch ----
  # One finger draws.
  input "down:1,300,500 frame" "motion:1,350,500 frame" "motion:1,450,500 frame" "motion:1,500,500 frame" "up:1 frame"
  await "a stroke under the finger" ink_at 400 500
  # A finger held still for longer than 0.6 s opens the menu under it (first item at the
  # finger, high enough for the whole menu to fit below); a wobble and the lift choose
  # nothing.
  input "down:2,700,100 frame" "sleep:300" "motion:2,703,102 frame" "sleep:500"
  await "the menu under the held finger" ink_at 720 120
  input "motion:2,706,105 frame" "up:2 frame"
  # A key after the lift: the menu is still open to take it (the first item is then
  # highlighted), and the stroke is still there.
  shot
  menu_before=$(pixel 740 120)
  key $KEY_DOWN
  await "the menu still open after the lift" pixel_not 740 120 "$menu_before"
  ink_at 400 500 || fail "the lift chose an item: the stroke is gone"
  # A tap on the first item chooses it.
  input "down:3,740,120 frame" "up:3 frame"
  await "the tap chose \"清除屏幕\"" eval 'no_ink_at 400 500 && pixel_is 740 120 "$(bg_at 740 120)"'
  # Two fingers undo the clearing, then the stroke; three fingers bring the stroke back,
  # once: a second redo would bring the clearing back too, and the two fingers' undo
  # after it would leave the stroke.
  two_fingers() { input "down:$1,600,600 frame" "sleep:40" "down:$2,700,600 frame" "sleep:60" "up:$1 up:$2 frame"; }
  two_fingers 4 5
  await "two fingers undid the clearing" ink_at 400 500
  two_fingers 30 31
  await "two fingers undid the stroke" no_ink_at 400 500
  # Three fingers landing 30 ms apart. (KWin keeps three fingers that land close
  # together for itself: Qt delivers the first two of them and a cancel.)
  input "down:6,600,600 frame" "sleep:30" "down:7,650,600 frame" "sleep:30" "down:8,700,600 frame" "sleep:60" \
    "up:6 up:7 up:8 frame"
  await "three fingers 30 ms apart redid" ink_at 400 500
  two_fingers 32 33
  await "three fingers 30 ms apart redid once" no_ink_at 400 500
  # Three fingers in one frame: KWin cancels them before their frame, so Qt delivers
  # nothing at all and only the overlay's own watch on the seat sees them.
  input "down:34,600,600 down:35,650,600 down:36,700,600 frame" "sleep:60" "up:34 up:35 up:36 frame"
  await "three fingers in one frame redid" ink_at 400 500
  two_fingers 37 38
  await "three fingers in one frame redid once" no_ink_at 400 500
  # The toolbar's buttons take a finger: redo, then undo.
  input "down:11,$(button Redo) frame" "up:11 frame"
  await "the toolbar's redo under a finger" ink_at 400 500
  input "down:10,$(button Undo) frame" "up:10 frame"
  await "the toolbar's undo under a finger" no_ink_at 400 500
  # Three fingers in one frame on the toolbar are the toolbar's: no redo, so the redo
  # button then brings the stroke back, not the clearing.
  input "down:43,$(button Undo) down:44,$(button Redo) down:45,$(button MultiWriter) frame" "sleep:60" \
    "up:43 up:44 up:45 frame"
  input "down:46,$(button Redo) frame" "up:46 frame"
  await "three fingers on the toolbar redid nothing" ink_at 400 500
  # The page is left blank again (ink left at the end would be offered back at the next
  # start).
  input "down:47,$(button Undo) frame" "up:47 frame"
  await "the toolbar's undo once more" no_ink_at 400 500

  # ---- several writers ----
  # The toolbar's "多人书写": two fingers landing in one frame and moving together write
  # a stroke each (without it they would make a two-finger gesture and leave no ink).
  input "down:12,$(button MultiWriter) frame" "up:12 frame"
  input "down:13,200,560 down:14,200,620 frame" "motion:13,300,560 motion:14,300,622 frame" \
    "motion:13,400,562 motion:14,400,620 frame" "motion:13,500,560 motion:14,500,620 frame" "up:13 up:14 frame"
  await "two fingers wrote at once" eval 'ink_at 350 560 && ink_at 350 620 && ink_at 450 561 && ink_at 450 620'
  # Two strokes, two steps: one undo takes one of them.
  input "down:15,$(button Undo) frame" "up:15 frame"
  await "one undo took one of the two strokes" \
    eval '{ ink_at 350 560 && no_ink_at 350 620; } || { no_ink_at 350 560 && ink_at 350 620; }'
  # Three fingers in one frame while several write redo nothing (the stroke taken back
  # would come back, and the undo below would leave a stroke).
  input "down:40,600,420 down:41,650,420 down:42,700,420 frame" "sleep:60" "up:40 up:41 up:42 frame"
  # Off again with the same button: two fingers tapped together undo the other stroke.
  input "down:16,$(button MultiWriter) frame" "up:16 frame"
  input "down:17,600,300 frame" "sleep:40" "down:18,700,300 frame" "sleep:60" "up:17 up:18 frame"
  await "two fingers undid once several writers were off" eval 'no_ink_at 350 560 && no_ink_at 350 620'
  # A palm: the fake-input protocol has no contact size for a touch point.
  if reason=$("$ft" --contact-size); then
    fail "faketouch can send a contact size now: give this test its palm"
  else
    echo "SKIP (palm erase through KWin): $reason"
  fi

  # ---- the teacher's commands, with the pointer and the keyboard ----
  teacher_commands

  # Ctrl+X ends the program with status 0.
  ctrl_key $KEY_X
  for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
  if kill -0 $q 2>/dev/null; then kill $q; fail "Ctrl+X did not end the program"; fi
  status=0
  wait $q || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"

  # ---- a copy KWin does not know: the portal's picture ----
  # KWin refuses it, and the portal's picture is taken under a transparent window that
  # hides the pointer once the pointer is over it (KDE's portal draws the pointer in).
  # KWin tells that window so only now and then when the pointer rests still as it
  # maps (a known limit), so the pointer rests beside the toolbar, outside the compared
  # part, until the overlay is up, which its toolbar tells.
  input "down:22,1000,700 frame" "up:22 frame" "move:1270,790"
  started=$(date +%s%N)
  # A data folder of its own: the lesson kept in the first one would be offered back.
  mkdir -p "$out/unlisted"
  "$unlisted" --data-dir "$out/unlisted" >"$out/quorvel.log" 2>&1 &
  q=$!
  up=
  for _ in $(seq 1 300); do
    kill -0 $q 2>/dev/null || fail "the copy KWin does not know ended at start"
    shot && pixel_not 1199 334 "$(bg_at 1199 334)" && { up=1; break; }
    sleep 0.1
  done
  [ -n "$up" ] || fail "no overlay from the copy KWin does not know"
  echo "the copy KWin does not know (portal): its toolbar showed $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
  grep -q "KWin gave no screenshot (org.kde.KWin.ScreenShot2.Error.NoAuthorized" "$out/quorvel.log" ||
    fail "KWin did not refuse the copy it does not know"
  grep -q "the desktop portal gave no screenshot" "$out/quorvel.log" && fail "the portal gave no picture either"
  input "move:700,300 press:right release:right"
  await "the menu at the pointer (portal)" pixel_not 720 320 "$(bg_at 720 320)"
  key $KEY_DOWN
  key $KEY_ENTER
  input "move:1270,790"
  await "the portal's snapshot equals the desktop beside the toolbar" same_as_bg
  ctrl_key $KEY_X
  for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
  if kill -0 $q 2>/dev/null; then kill $q; fail "Ctrl+X did not end the copy"; fi
  status=0
  wait $q || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status (the copy)"
  left=$(find "$TMPDIR" "$HOME" /tmp -maxdepth 2 -user "$(id -u)" -name '*.png' -newer "$bg" 2>/dev/null |
    grep -v "^$out/" || true)
  [ -z "$left" ] || fail "the portal's picture file was left: $left"
  exec 3>&-
  echo "ok: KWin"
  exit 0
fi

# ---- outside ----
bin=$1 ft=$2 kshot=$3 pic=$4 layout=$5
work=$(mktemp -d /tmp/quorvel-e2e-kwin.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The session's user may not be able to read the build folder; it gets copies.
cp "$bin" "$work/quorvel"
# The launcher loads the rest of the program from beside itself.
cp "$(dirname "$bin")/quorvel-main.so" "$work/"
mkdir "$work/elsewhere"
cp "$bin" "$(dirname "$bin")/quorvel-main.so" "$work/elsewhere/"
# The desktop files as installed: the program's own, naming the copy by its full path,
# and one for the test's screen reader.
sed "s|@QUORVEL_DESKTOP_EXEC@|$work/quorvel|" "$here/../../resources/desktop/org.quorvel.quorvel.desktop.in" \
  >"$work/org.quorvel.quorvel.desktop"
printf '[Desktop Entry]\nType=Application\nName=kwin_shot\nExec=%s\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n' \
  "$work/kwin_shot" >"$work/kwin_shot.desktop"
cp "$ft" "$work/faketouch"
cp "$kshot" "$work/kwin_shot"
cp "$pic" "$work/picture_window"
cp "$0" "$work/steps.sh"
cp "$here/teacher_commands.sh" "$work/"
"$layout" 1280 800 Undo Redo MultiWriter >"$work/toolbar.txt"
convert -size 1280x800 gradient:'#3060a0-#e0c040' -fill '#20a040' -draw 'rectangle 100,100 300,250' \
  -fill '#c02020' -draw 'circle 900,500 1000,550' PNG24:"$work/bg.png"
chmod -R a+rX "$work"
status=0
bash "$here/kwin_session.sh" --size 1280x800 \
  --desktop-file "$work/org.quorvel.quorvel.desktop" --desktop-file "$work/kwin_shot.desktop" \
  bash "$work/steps.sh" --steps "$work/quorvel" "$work/faketouch" "$work/kwin_shot" "$work/picture_window" "$work/bg.png" \
  "$work/elsewhere/quorvel" ||
  status=$?
[ "$status" -eq 77 ] && echo "SKIPPED: KWin cannot start on this machine"
exit $status
