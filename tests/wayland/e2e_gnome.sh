#!/usr/bin/env bash
# End to end on a headless GNOME Shell desktop with the GNOME portal, as a teacher on
# GNOME uses it, from the first start on:
#  1. GNOME asks "Allow Applications to Take Screenshots?"; the program keeps waiting
#     while the question is open, with its small "截屏请求" window, well past the time it
#     gives a portal's answer, and the late "Allow" brings the picture: the snapshot
#     equals the desktop's known picture pixel for pixel (the pointer having been over
#     it and then moved away), the pen draws, the right button opens the menu and the
#     keyboard chooses from it; the toolbar's undo takes a stroke back, a text box takes
#     typing, a captured part shows in a panel, the save dialog writes the page, desktop
#     mode steps aside and a second start brings the page back; Ctrl+X ends it with
#     status 0, and no picture file is left in the Pictures or temporary folders. GNOME
#     keeps the answer.
#  2. With the answer removed from GNOME's permission store, the question comes again and
#     is refused with the key that answers its focused "Deny": the program's own message
#     says how to allow it later in GNOME's privacy settings, and the whiteboard starts
#     and takes the pen. GNOME keeps that answer too, and the next start gets the same
#     message without a question. The message has the keyboard (the key that answers it
#     comes right after it appears).
# The screen is read through GNOME Shell's screenshot interface without the pointer, and
# pointer and keys come from virtual input devices made in the shell (gnome_session.sh
# opens both to the test's own programs).
# usage: e2e_gnome.sh QUORVEL PICTURE_WINDOW TOOLBAR_LAYOUT
# Exits 77 (skipped) only when GNOME Shell cannot start on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--steps" ]; then
  # ---- inside the session ----
  [ -n "${STEPS_TRACE:-}" ] && set -x
  bin=$2 pic=$3 bg=$4
  out=$SESSION_DIR/out
  # How long the program gives the portal's first answer before it says the portal
  # failed (PortalTimeouts::first), and a margin.
  portal_timeout_s=60
  fail() {
    echo "FAIL (GNOME): $*" >&2
    cat "$out/quorvel.log" >&2 2>/dev/null || true
    [ -n "${KEEP_FAILURE:-}" ] && cp "$out"/* "$SESSION_DIR"/*.log "$KEEP_FAILURE"/ 2>/dev/null
    exit 1
  }
  # JavaScript evaluated in the shell; prints its value as JSON.
  js() {
    local r
    r=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval "$1") ||
      return 1
    case $r in "(true, '"*) ;; *) echo "shell: $r" >&2; return 1 ;; esac
    r=${r#"(true, '"}
    printf '%s\n' "${r%"')"}"
  }
  shot() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Screenshot \
      --method org.gnome.Shell.Screenshot.Screenshot false false "$out/screen.png" >/dev/null 2>>"$out/shot.log"
  }
  pixel() { convert "$out/screen.png" -alpha off -format "%[hex:p{$1,$2}]" info:; }
  rgb() { convert "$1" -alpha off -depth 8 rgb:- | md5sum; }
  same_as_bg() { [ "$(rgb "$out/screen.png")" = "$(rgb "$bg")" ]; }
  pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
  pixel_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }
  bg_at() { convert "$bg" -alpha off -format "%[hex:p{$1,$2}]" info:; }
  ink_at() { pixel_not "$1" "$2" "$(bg_at "$1" "$2")"; }
  # The shell's windows' titles, one a line.
  titles() { js 'global.get_window_actors().map(a => a.meta_window.get_title()).join("|")' | tr -d '"' | tr '|' '\n'; }
  has_window() { titles | grep -q -- "$1"; }
  # The shell's own question, while it is open: its title; and the label of the button
  # with the keyboard.
  question() { js 'const d = Main.shellAccessDialogDBusService._accessDialog; d ? d.contentLayout.get_first_child().title : ""'; }
  question_open() { [ "$(question)" != '""' ]; }
  focused_label() { js 'const f = global.stage.get_key_focus(); f && f.label ? f.label : ""'; }
  store() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
      --object-path /org/freedesktop/impl/portal/PermissionStore \
      --method "org.freedesktop.impl.portal.PermissionStore.$1" "${@:2}"
  }
  # Input through virtual devices of the shell's seat: move:X,Y press:left|right
  # release:left|right key:CODE,1|0 sleep:MS (Linux key codes; the shell numbers
  # buttons itself: 1 is the left, 3 the right).
  input() {
    local batch= t
    for t in "$@"; do
      case $t in
        move:*) batch+="globalThis._qp.notify_absolute_motion(0, ${t#move:});" ;;
        press:left) batch+="globalThis._qp.notify_button(0, 1, 1);" ;;
        press:right) batch+="globalThis._qp.notify_button(0, 3, 1);" ;;
        release:left) batch+="globalThis._qp.notify_button(0, 1, 0);" ;;
        release:right) batch+="globalThis._qp.notify_button(0, 3, 0);" ;;
        key:*) batch+="globalThis._qk.notify_key(0, ${t#key:});" ;;
        sleep:*)
          [ -n "$batch" ] && { js "$batch true" >/dev/null || fail "input $batch"; }
          batch=
          sleep "$(awk "BEGIN { print ${t#sleep:} / 1000 }")"
          ;;
        *) fail "unknown input $t" ;;
      esac
    done
    [ -z "$batch" ] || js "$batch true" >/dev/null || fail "input $batch"
  }
  # The program starts in its data folder, where its save dialog then opens.
  start_program() {
    started=$(date +%s)
    (cd "$out" && exec "$bin" --data-dir "$out") >"$out/quorvel.log" 2>&1 &
    q=$!
  }
  # Ctrl+X ends the program with status 0.
  end_program() {
    ctrl_key $KEY_X
    for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
    if kill -0 $q 2>/dev/null; then kill $q; fail "Ctrl+X did not end the program ($1)"; fi
    local status=0
    wait $q || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status ($1)"
  }
  # Draws under the pointer until the ink shows at 400,400 (the condition given): the
  # overlay is up. (GNOME's screenshot flashes the screen white.)
  draw_until_ink() {
    local what=$1
    shift
    for _ in $(seq 1 150); do
      kill -0 $q 2>/dev/null || fail "the program ended ($what)"
      input "move:300,400" "press:left" "move:350,400" "move:450,400" "move:500,400" "release:left"
      shot && "$@" && return 0
      sleep 0.2
    done
    fail "no stroke under the pointer ($what)"
  }
  # ---- the teacher's commands, on the page the first start shows ----
  . "$(dirname "$0")/teacher_commands.sh"
  # Where the toolbar's buttons are, from the program's own layout ("NAME CX CY").
  button() { awk -v n="$1" '$1 == n { print $2 "," $3 }' "$(dirname "$bg")/toolbar.txt"; }
  classroom_commands() {
    # The toolbar (Ctrl+T) takes the pointer: its undo takes a stroke back.
    keep_screen
    ctrl_key $KEY_T
    await "the toolbar after Ctrl+T" changed_at "${undo%,*}" "${undo#*,}"
    drag 300,500 400,500 500,500
    await "a stroke with the toolbar up" ink_at 400 500
    input "move:$undo" "press:left" "release:left"
    await "the toolbar's undo took the stroke back" no_ink_at 400 500
    ctrl_key $KEY_T
    await "the toolbar hidden again, the page as it was" same_as_bg
    teacher_commands
  }

  # Waits for GNOME's question to be open and the "截屏请求" window up, checking the
  # question's words and that its "Deny" has the keyboard.
  await_question() {
    for _ in $(seq 1 300); do
      kill -0 $q 2>/dev/null || fail "the program ended before GNOME's question ($1)"
      question_open && has_window "截屏请求" && break
      sleep 0.1
    done
    question_open || fail "GNOME asked nothing ($1)"
    has_window "截屏请求" || fail "no \"截屏请求\" window while GNOME asks ($1); windows: $(titles | tr '\n' ' ')"
    [ "$(question)" = '"Allow Applications to Take Screenshots?"' ] || fail "GNOME asked $(question) ($1)"
    for _ in $(seq 1 100); do [ "$(focused_label)" = '"Deny"' ] && break; sleep 0.05; done
    [ "$(focused_label)" = '"Deny"' ] || fail "the question's focus is on $(focused_label) ($1)"
  }

  undo=$(button Undo)
  "$pic" "$bg" >"$out/picture.log" 2>&1 &
  await "the known picture on the desktop" same_as_bg
  js 'const C = imports.gi.Clutter; const seat = C.get_default_backend().get_default_seat();
      globalThis._qp = seat.create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
      globalThis._qk = seat.create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); true' >/dev/null ||
    fail "no virtual input devices"
  # The pointer rests over the picture as the program starts: GNOME's picture leaves it out.
  input "move:640,420"

  # ---- 1. the first start: the question answered late, with "Allow" ----
  start_program
  await_question "first start"
  # The answer comes after the time the program gives a portal's answer: it must still
  # be waiting, its window up, GNOME's question open.
  while [ $(( $(date +%s) - started )) -le $((portal_timeout_s + 2)) ]; do
    kill -0 $q 2>/dev/null || fail "the program ended while GNOME's question was open"
    sleep 1
  done
  question_open || fail "GNOME's question closed by itself"
  has_window "截屏请求" || fail "the \"截屏请求\" window went away while GNOME's question was open"
  grep -q "portal" "$out/quorvel.log" && fail "the program gave up while GNOME's question was open"
  # "Allow" is the button after the focused "Deny".
  key $KEY_TAB
  for _ in $(seq 1 100); do [ "$(focused_label)" = '"Allow"' ] && break; sleep 0.05; done
  [ "$(focused_label)" = '"Allow"' ] || fail "Tab left the focus on $(focused_label)"
  key $KEY_ENTER
  draw_until_ink "after the late answer" pixel_is 400 400 0000FF
  echo "the first stroke showed $(( $(date +%s) - started )) s after the start (the question answered after $((portal_timeout_s + 2)) s)"
  has_window "截屏请求" && fail "the \"截屏请求\" window stayed"
  grep -q "portal" "$out/quorvel.log" && fail "the portal reported a problem"
  # The pointer moves away; the right button opens the menu; "清除屏幕" (the first item)
  # clears the page: what is left is the snapshot, which must be the picture exactly.
  input "move:1200,700" "sleep:50" "move:700,300" "press:right" "release:right"
  await "the menu at the pointer" pixel_not 720 320 "$(bg_at 720 320)"
  key $KEY_DOWN
  key $KEY_ENTER
  input "move:1270,790"
  await "the snapshot equals the desktop pixel for pixel" same_as_bg
  classroom_commands
  end_program "first start"
  # In /tmp itself only: its folders are other sessions' (the test user is shared).
  left=$({ find "$TMPDIR" "$HOME" -maxdepth 3 -name '*.png' -newer "$bg"
    find /tmp -maxdepth 1 -user "$(id -u)" -name '*.png' -newer "$bg"; } 2>/dev/null | grep -v "^$out/" || true)
  [ -z "$left" ] || fail "the portal's picture file was left: $left"
  store Lookup screenshot screenshot | grep -q "'': \['yes'\]" || fail "GNOME did not keep the answer: $(store Lookup screenshot screenshot)"

  # ---- 2. the question again, refused ----
  store DeletePermission screenshot screenshot '' >/dev/null
  start_program
  await_question "second start"
  # The key a teacher presses on the focused "Deny".
  key $KEY_ENTER
  for _ in $(seq 1 200); do has_window "无法截取屏幕" && break; kill -0 $q 2>/dev/null || break; sleep 0.1; done
  has_window "无法截取屏幕" || fail "no message after the refusal; windows: $(titles | tr '\n' ' ')"
  # The message's words, as the program also writes them to its log.
  words=$(cat "$out/quorvel.log")
  for w in "选择了“拒绝”" "“设置”的“隐私”" "以白板开始"; do
    case $words in *"$w"*) ;; *) fail "the refusal's message lacks \"$w\": $words" ;; esac
  done
  case $words in *门户*没有*|*xdg-desktop-portal*) fail "the refusal's message blames the portal: $words" ;; esac
  key $KEY_ENTER
  await "the whiteboard after the refusal" pixel_is 800 600 FFFFFF
  draw_until_ink "the whiteboard after the refusal" pixel_not 400 400 FFFFFF
  end_program "after the refusal"
  store Lookup screenshot screenshot | grep -q "'': \['no'\]" || fail "GNOME did not keep the refusal: $(store Lookup screenshot screenshot)"

  # ---- 3. the next start: GNOME remembers the refusal and asks nothing ----
  start_program
  for _ in $(seq 1 200); do has_window "无法截取屏幕" && break; kill -0 $q 2>/dev/null || break; sleep 0.1; done
  has_window "无法截取屏幕" || fail "no message on the start after the refusal; windows: $(titles | tr '\n' ' ')"
  question_open && fail "GNOME asked again after the refusal"
  grep -q "选择了“拒绝”" "$out/quorvel.log" || fail "the message on the start after the refusal: $(cat "$out/quorvel.log")"
  key $KEY_ENTER
  await "the whiteboard on the start after the refusal" pixel_is 800 600 FFFFFF
  draw_until_ink "the whiteboard on the start after the refusal" pixel_not 400 400 FFFFFF
  end_program "the start after the refusal"
  echo "ok: GNOME"
  exit 0
fi

# ---- outside ----
bin=$1 pic=$2 layout=$3
work=$(mktemp -d /tmp/quorvel-e2e-gnome.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The session's user may not be able to read the build folder; it gets copies.
cp "$bin" "$work/quorvel"
# The launcher loads the rest of the program from beside itself.
cp "$(dirname "$bin")/quorvel-main.so" "$work/"
cp "$pic" "$work/picture_window"
cp "$0" "$work/steps.sh"
cp "$here/teacher_commands.sh" "$work/"
convert -size 1280x800 gradient:'#3060a0-#e0c040' -fill '#20a040' -draw 'rectangle 100,100 300,250' \
  -fill '#c02020' -draw 'circle 900,500 1000,550' PNG24:"$work/bg.png"
"$layout" 1280 800 Undo >"$work/toolbar.txt"
chmod -R a+rX "$work"
status=0
bash "$here/gnome_session.sh" --size 1280x800 \
  bash "$work/steps.sh" --steps "$work/quorvel" "$work/picture_window" "$work/bg.png" || status=$?
[ "$status" -eq 77 ] && echo "SKIPPED: GNOME Shell cannot start on this machine"
exit $status
