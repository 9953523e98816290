# The teacher's commands on the overlay, as the desktop tests drive them inside their
# sessions (sourced, not run): a text box, a capture panel, the save dialog, desktop mode
# and a second start that brings the page back.
# The test that sources it has defined: input TOKEN... (move:X,Y, press:left|right,
# release:left|right, key:CODE,1|0, sleep:MS), shot (the screen into $out/screen.png),
# pixel X Y, pixel_is, pixel_not, bg_at X Y, same_as_bg, fail; and $out, $bin (the
# program) and $q (the running copy's PID).

# Waits up to 20 s for a condition, reading the screen before each try.
await() {
  local what=$1
  shift
  for _ in $(seq 1 200); do
    if shot && "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

# Linux key codes.
KEY_TAB=15 KEY_ENTER=28 KEY_DOWN=108 KEY_LEFTCTRL=29 KEY_X=45 KEY_A=30 KEY_B=48 KEY_C=46 KEY_D=32 KEY_S=31 KEY_T=20

key() { input "key:$1,1" "key:$1,0"; }
# A hand's pace between the keys: Ctrl down, the key struck, Ctrl up.
ctrl_key() { input "key:$KEY_LEFTCTRL,1" "sleep:50" "key:$1,1" "sleep:50" "key:$1,0" "sleep:50" "key:$KEY_LEFTCTRL,0"; }
drag() { input "move:$1" "press:left" "move:$2" "sleep:30" "move:$3" "release:left"; }
no_ink_at() { pixel_is "$1" "$2" "$(bg_at "$1" "$2")"; }

# The screen as it was before a step, and what has changed since.
keep_screen() { shot && cp "$out/screen.png" "$out/before.png"; }
changed_at() { pixel_not "$1" "$2" "$(convert "$out/before.png" -alpha off -format "%[hex:p{$1,$2}]" info:)"; }
region() { convert "$1" -crop "$2" +repage -alpha off -depth 8 rgb:- | md5sum; }
region_changed() { [ "$(region "$out/screen.png" "$1")" != "$(region "$out/before.png" "$1")" ]; }
# A new window is up: the screen differs from before and holds still for a moment (the
# menu that asked for it has gone).
new_window_up() {
  region_changed 1280x800+0+0 || return 1
  cp "$out/screen.png" "$out/settling.png"
  sleep 0.3
  shot && [ "$(region "$out/screen.png" 1280x800+0+0)" = "$(region "$out/settling.png" 1280x800+0+0)" ]
}
saved_pixel() { convert "$out/s.bmp" -alpha off -format "%[hex:p{$1,$2}]" info:; }

# The menu's Nth item (counted from the top), chosen with the keyboard.
choose() {
  keep_screen
  input "move:700,300" "press:right" "release:right"
  await "the menu for its item $1" changed_at 720 320
  local i
  for i in $(seq 1 "$1"); do key $KEY_DOWN; done
  key $KEY_ENTER
}

# Starts on a page that shows the desktop's picture, with the program's working folder
# $out; leaves the page with a text box and a panel on it.
teacher_commands() {
  # "输入文字" (the fifth item): a box dragged out takes what is typed.
  choose 5
  drag 200,300 350,320 500,340
  await "the text box" changed_at 200 300
  keep_screen
  key $KEY_A
  key $KEY_B
  key $KEY_C
  await "the typed text in the box" region_changed 50x30+210+305
  # "采集/放大" (the eighth item): the part dragged over shows in a panel at the top-left
  # corner, pixel for pixel.
  choose 8
  drag 120,120 170,170 220,220
  await "the captured part in a panel" eval 'pixel_is 50 50 "$(bg_at 170 170)" && pixel_is 90 10 "$(bg_at 210 130)"'
  # "保存" (the ninth item): the dialog opens in the program's working folder and saves
  # under the name typed; the file holds the page with its box and panel.
  choose 9
  await "the save dialog" new_window_up
  key $KEY_S
  key $KEY_ENTER
  await "the saved file" test -s "$out/s.bmp"
  [ "$(saved_pixel 50 50)" = "$(bg_at 170 170)" ] && [ "$(saved_pixel 900 500)" = "$(bg_at 900 500)" ] &&
    [ "$(saved_pixel 450 320)" = FFFFFF ] || fail "the saved screen is not the page with its panel and text box"
  # Desktop mode (Ctrl+D) steps aside; on Wayland a second start brings the overlay back,
  # over a new snapshot, with the page's panel.
  await "the save dialog closed" eval '! changed_at 640 400'
  ctrl_key $KEY_D
  await "the desktop with the overlay stepped aside" same_as_bg
  (cd "$out" && "$bin" --data-dir "$out") >"$out/again.log" 2>&1 || fail "the second start failed: $(cat "$out/again.log")"
  await "the overlay back with its page" pixel_is 50 50 "$(bg_at 170 170)"
  kill -0 $q 2>/dev/null || fail "the first copy ended"
}
