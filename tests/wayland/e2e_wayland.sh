#!/usr/bin/env bash
# End to end on a headless sway desktop, with XWayland off and on, at output scale 1 and
# 2, and through XWayland: the overlay starts (natively on Wayland unless told
# otherwise), shows the desktop's picture pixel for pixel, draws a stroke under the
# pointer, opens its menu with the right button and takes a choice from the keyboard,
# saves the screen under a name typed into the save dialog, and Ctrl+X ends it with
# status 0 and no window left.
# Keys sent through the virtual-keyboard protocol reach a window, too, and page keys
# struck on the overlay turn the pages of a slide show beneath it, each page with its ink.
# usage: e2e_wayland.sh QUORVEL_BINARY VPOINTER_BINARY KEYSEND_CHECK_BINARY SLIDESHOW_BINARY
# Exits 77 (skipped) only when sway cannot start on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--steps" ]; then
  # ---- inside the session ----
  [ -n "${STEPS_TRACE:-}" ] && set -x
  platform=$2
  bin=$3
  vp=$4
  bg=$5
  keysend=${6:-}
  slides=${7:-}
  out=$SESSION_DIR/out
  size=$(identify -format '%wx%h' "$bg")
  fail() {
    echo "FAIL (QT_QPA_PLATFORM=${platform:-unset}, XWayland ${XWAYLAND}, scale ${SCALE}): $*" >&2
    cat "$out/quorvel.log" >&2 2>/dev/null || true
    swaymsg -t get_tree >"$out/tree.json" 2>&1 || true
    [ -n "${KEEP_FAILURE:-}" ] && cp "$out"/* "$KEEP_FAILURE"/ 2>/dev/null
    exit 1
  }
  rgb() { convert "$1" -alpha off -depth 8 rgb:- | md5sum; }
  shot() { grim "$out/screen.png"; }
  pixel() { convert "$out/screen.png" -format "%[hex:p{$1,$2}]" info:; }
  # Waits up to 15 s for a condition, reading the screen before each try.
  await() {
    local what=$1
    shift
    for _ in $(seq 1 150); do
      shot
      if "$@"; then return 0; fi
      sleep 0.1
    done
    fail "$what"
  }
  same_as_bg() { [ "$(rgb "$out/screen.png")" = "$(rgb "$bg")" ]; }
  pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
  pixel_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }
  # The overlay, not the small window shown while the portal is asked.
  window_exists() { swaymsg -q '[title="^Quorvel$"] mark --add quorvel' 2>/dev/null; }

  await "the desktop shows its background" same_as_bg
  bgpixel=$(pixel 700 320)
  # One pointer device for the whole run, made before the program starts: a client
  # takes pointer events only once it has seen the seat gain a pointer.
  exec 3> >("$vp" "$size")
  point() { printf '%s\n' "$@" >&3; }
  # The same for the keyboard: a virtual keyboard that only waits keeps the seat's
  # keyboard in place, so the keys typed later are not lost while a new one appears.
  wtype -s 600000 -k F24 &
  kb=$!
  trap 'kill $kb 2>/dev/null || true' EXIT
  env ${platform:+QT_QPA_PLATFORM=$platform} "$bin" --data-dir "$out" >"$out/quorvel.log" 2>&1 &
  q=$!
  # The first portal request of a session starts the portal and its back-ends.
  for _ in $(seq 1 600); do window_exists && break; kill -0 $q 2>/dev/null || fail "the program ended at start"; sleep 0.1; done
  window_exists || fail "no window"
  # The pen (blue, 3 pixels) draws where the pointer goes.
  point move:300,400 down:left move:350,400 move:450,400 move:500,400 up:left
  await "a stroke under the pointer" pixel_is 400 400 0000FF
  # The right button opens the menu at the pointer, over the picture.
  point move:700,300 down:right up:right
  await "the menu at the pointer" pixel_not 700 320 "$bgpixel"
  # "白板" is the sixth item of the menu.
  wtype -s 400 -k Down -k Down -k Down -k Down -k Down -k Down -k Return
  await "the whiteboard from the menu" eval 'pixel_is 1200 700 FFFFFF && pixel_is 5 5 FFFFFF && pixel_is 700 320 FFFFFF'
  # "清除屏幕" (the first item) ends the board and brings back the desktop page with its
  # stroke; a second one clears that page: the picture must be the desktop exactly.
  point move:700,300 down:right up:right
  await "the menu again" pixel_not 700 320 FFFFFF
  wtype -s 400 -k Down -k Return
  await "the desktop page with its stroke" pixel_is 400 400 0000FF
  point move:700,300 down:right up:right
  await "the menu a third time" pixel_not 700 320 "$bgpixel"
  wtype -s 400 -k Down -k Return
  await "the snapshot equals the desktop pixel for pixel" same_as_bg
  window_exists || fail "the overlay went away instead of showing its snapshot"
  grep -q "portal" "$out/quorvel.log" && fail "the portal reported a problem"
  # "保存" (the ninth item) with a file name typed into the dialog: the saved screen has
  # the desktop's pixels.
  point move:700,300 down:right up:right
  await "the menu for saving" pixel_not 700 320 "$bgpixel"
  wtype -s 400 -k Down -k Down -k Down -k Down -k Down -k Down -k Down -k Down -k Down -k Return
  await "the save dialog" eval '! same_as_bg'
  # sway leaves the keyboard with a full-screen window when its dialog opens; a teacher
  # clicks into the dialog, the test asks sway directly.
  swaymsg -q '[title="^Save As — Quorvel$"] focus' || fail "no save dialog window"
  wtype -s 400 "$out/saved.bmp"
  wtype -s 200 -k Return
  await "the saved file" test -s "$out/saved.bmp"
  await "the dialog closed" same_as_bg
  [ "$(rgb "$out/saved.bmp")" = "$(rgb "$bg")" ] || fail "the saved screen differs from the desktop"
  wtype -s 400 -M ctrl -k x -m ctrl
  for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
  if kill -0 $q 2>/dev/null; then kill $q; fail "Ctrl+X did not end the program"; fi
  status=0
  wait $q || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  window_exists && fail "a window is left"
  [ -e /tmp/out.png ] && fail "the portal's picture file was left in /tmp"
  exec 3>&-
  if [ -n "$keysend" ]; then
    QT_QPA_PLATFORM=wayland "$keysend" >"$out/quorvel.log" 2>&1 || fail "keys sent to a window did not arrive"
  fi
  if [ -n "$slides" ]; then
    # ---- page keys over a slide show ----
    # The slide show full screen. sway keeps one full-screen window per workspace: the
    # overlay takes that from it, and it stays as large as the output beneath.
    "$slides" >"$out/slides.log" 2>&1 &
    sl=$!
    for _ in $(seq 1 100); do swaymsg -q '[title="^slides$"] fullscreen enable' 2>/dev/null && break; sleep 0.1; done
    # The slide show prints each page it turns to.
    on_page() { [ "$(grep -c '^page' "$out/slides.log")" -eq "$1" ] && tail -n 1 "$out/slides.log" | grep -qx "page $2"; }
    await "the slide show's first page" pixel_is 50 50 C86432
    exec 3> >("$vp" "$size")
    env ${platform:+QT_QPA_PLATFORM=$platform} "$bin" --data-dir "$out" >"$out/quorvel.log" 2>&1 &
    q=$!
    for _ in $(seq 1 300); do window_exists && break; kill -0 $q 2>/dev/null || fail "the program ended at start over the slides"; sleep 0.1; done
    point move:300,400 down:left move:350,400 move:450,400 move:500,400 up:left
    await "a stroke on the first slide" pixel_is 400 400 0000FF
    wtype -k Next
    await "the slide show on its second page" on_page 1 2
    # Shown again: the overlay's own window, over a new snapshot without the ink.
    await "the overlay over the second page without ink" eval 'window_exists && pixel_is 50 50 32A050 && pixel_is 400 400 32A050'
    wtype -k Prior
    await "the slide show back on its first page" on_page 2 1
    await "the overlay over the first page with its ink" eval 'window_exists && pixel_is 50 50 C86432 && pixel_is 400 400 0000FF'
    grep -q "portal" "$out/quorvel.log" && fail "the portal reported a problem during the page turns"
    wtype -s 400 -M ctrl -k x -m ctrl
    for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
    kill -0 $q 2>/dev/null && { kill $q; fail "Ctrl+X did not end the program over the slides"; }
    kill $sl 2>/dev/null || true
    exec 3>&-
  fi
  echo "ok: QT_QPA_PLATFORM=${platform:-unset}, XWayland ${XWAYLAND}, scale ${SCALE}"
  exit 0
fi

# ---- the cases, one session each ----
if [ "${1:-}" = "--cases" ]; then
  work=$2
  foreign=
  if [ "${3:-}" = --foreign-out-png ]; then
    # Another user's picture at the path where the wlroots portal writes its own: the
    # desktop has a /tmp of its own, so neither may disturb the other.
    printf 'a picture of somebody else\n' >/tmp/out.png
    chown 65534:65534 /tmp/out.png
    chmod 0600 /tmp/out.png
    foreign=$(stat -c '%i %u %a %s %Y' /tmp/out.png)
  fi
  failed=0
  passed=0
  # XWayland:QT_QPA_PLATFORM:output scale. The pointer and the screen are read in the
  # output's pixels, so at scale 2 the same steps check the picture in device pixels.
  # With QT_QPA_PLATFORM=xcb the program runs through XWayland, whose root window shows
  # nothing of the desktop: the snapshot must still come from the portal.
  for case in ${CASES:-"disable::1" "disable:wayland:1" "enable::1" "disable::2" "enable:xcb:1"}; do
    xw=${case%%:*}
    rest=${case#*:}
    platform=${rest%%:*}
    scale=${rest#*:}
    flag=(--scale "$scale")
    [ "$xw" = enable ] && flag+=(--xwayland)
    status=0
    bash "$work/sway_session.sh" "${flag[@]}" --bg "$work/bg.png" \
      bash "$work/steps.sh" --steps "$platform" "$work/quorvel" "$work/vpointer" "$work/bg.png" \
      "$([ "$case" = "disable::1" ] && echo "$work/keysend_check")" \
      "$([ "$case" = "disable::1" ] && echo "$work/slides")" || status=$?
    if [ "$status" -eq 77 ]; then
      echo "SKIPPED: sway cannot start on this machine"
      exit 77
    fi
    if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  if [ -n "$foreign" ] && [ "$(stat -c '%i %u %a %s %Y' /tmp/out.png 2>/dev/null)" != "$foreign" ]; then
    echo "FAIL: another user's /tmp/out.png was changed or removed" >&2
    failed=$((failed + 1))
  fi
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

# ---- outside: set-up ----
bin=$1
vp=$2
keysend=$3
slides=$4
work=$(mktemp -d /tmp/quorvel-e2e-wl.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The session's user may not be able to read the build folder; it gets copies.
cp "$bin" "$work/quorvel"
cp "$vp" "$work/vpointer"
cp "$keysend" "$work/keysend_check"
cp "$slides" "$work/slides"
cp "$0" "$work/steps.sh"
cp "$here/sway_session.sh" "$here/session_user.sh" "$work/"
convert -size 1280x800 gradient:'#3060a0-#e0c040' -fill '#20a040' -draw 'rectangle 100,100 300,250' \
  -fill '#c02020' -draw 'circle 900,500 1000,550' PNG24:"$work/bg.png"
chmod -R a+rX "$work"
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  # The cases run beside another user's /tmp/out.png, in a /tmp made for this run (a
  # mount namespace of its own, so the machine's /tmp is not touched): the test's
  # folder and the foreign picture.
  unshare --mount --propagation private -- \
    bash "$work/sway_session.sh" --private-tmp "$work/host-tmp" "$work" -- \
    bash "$work/steps.sh" --cases "$work" --foreign-out-png
else
  # Without a namespace the cases share the machine's /tmp. The wlroots portal writes
  # a fixed file there; one left by an earlier run of the test user would be in the way.
  [ "$(stat -c %U /tmp/out.png 2>/dev/null)" = quorvel-e2e ] && rm -f /tmp/out.png
  bash "$work/steps.sh" --cases "$work"
fi
