#!/usr/bin/env bash
# End to end on a headless sway desktop, with XWayland off and on, at output scale 1 and
# 2, and through XWayland: the overlay starts (natively on Wayland unless told
# otherwise), reads the screen through the compositor's screen copy without asking the
# portal (or through the portal, with the screen copy switched off, as on a desktop
# that offers none), shows the desktop's picture pixel for pixel, draws a stroke under the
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
  via=${8:-screencopy}
  out=$SESSION_DIR/out
  size=$(identify -format '%wx%h' "$bg")
  fail() {
    echo "FAIL (QT_QPA_PLATFORM=${platform:-unset}, XWayland ${XWAYLAND}, scale ${SCALE}, $via): $*" >&2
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
  # Every screenshot asked of the portal, whoever asks.
  dbus-monitor --session "type='method_call',interface='org.freedesktop.portal.Screenshot'" >"$out/portal-calls" 2>&1 &
  mon=$!
  trap 'kill $kb $mon 2>/dev/null || true' EXIT
  portal_asked() { grep -q 'member=Screenshot' "$out/portal-calls"; }
  # The new pointer shows sway's cursor until it hides it (hide_cursor). The headless
  # output draws the cursor into its picture, which the screen copy then holds too (a
  # real screen's cursor sits on a plane of its own and is not copied): the program
  # starts once the cursor is gone.
  await "the new pointer's cursor hidden" same_as_bg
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
  if [ "$via" = portal ]; then
    portal_asked || fail "the screen copy is switched off, yet the portal was not asked"
  else
    # Neither asked nor written: the wlroots portal writes its fixed /tmp/out.png (of
    # the session's own /tmp here) only when asked.
    portal_asked && fail "the portal was asked although the compositor copies the screen"
    [ -e /tmp/out.png ] && fail "a picture file was written to /tmp"
  fi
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
    [ "$via" = portal ] || ! portal_asked || fail "the portal was asked during the page turns"
    wtype -s 400 -M ctrl -k x -m ctrl
    for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
    kill -0 $q 2>/dev/null && { kill $q; fail "Ctrl+X did not end the program over the slides"; }
    kill $sl 2>/dev/null || true
    exec 3>&-
  fi
  echo "ok: QT_QPA_PLATFORM=${platform:-unset}, XWayland ${XWAYLAND}, scale ${SCALE}, $via"
  exit 0
fi

if [ "${1:-}" = "--first-picture" ]; then
  # ---- inside a session of two outputs, the first turned: each output's overlay shows
  # that output exactly as it was, through the screen copy ----
  bin=$2
  out=$SESSION_DIR/out
  fail() {
    echo "FAIL (turned and second output, scale ${SCALE}): $*" >&2
    cat "$out/quorvel.log" >&2 2>/dev/null || true
    exit 1
  }
  rgb() { convert "$1" -alpha off -depth 8 rgb:- | md5sum; }
  overlay() { swaymsg -q '[title="^Quorvel$"] mark --add quorvel' 2>/dev/null; }
  dbus-monitor --session "type='method_call',interface='org.freedesktop.portal.Screenshot'" >"$out/portal-calls" 2>&1 &
  mon=$!
  trap 'kill $mon 2>/dev/null || true' EXIT
  for output in HEADLESS-1 HEADLESS-2; do
    # The desktop, settled: two readings alike.
    for _ in $(seq 1 100); do
      grim -o "$output" "$out/before.png"
      sleep 0.1
      grim -o "$output" "$out/again.png"
      [ "$(rgb "$out/before.png")" = "$(rgb "$out/again.png")" ] && break
    done
    "$bin" --data-dir "$out" --screen "$output" >"$out/quorvel.log" 2>&1 &
    q=$!
    for _ in $(seq 1 300); do overlay && break; kill -0 $q 2>/dev/null || fail "the program ended at start on $output"; sleep 0.1; done
    overlay || fail "no overlay on $output"
    same=
    for _ in $(seq 1 150); do
      grim -o "$output" "$out/during.png"
      [ "$(rgb "$out/during.png")" = "$(rgb "$out/before.png")" ] && { same=1; break; }
      sleep 0.1
    done
    [ -n "$same" ] || fail "the overlay on $output does not show that output's picture pixel for pixel"
    kill $q
    wait $q 2>/dev/null || true
    for _ in $(seq 1 100); do overlay || break; sleep 0.1; done
  done
  grep -q 'member=Screenshot' "$out/portal-calls" && fail "the portal was asked"
  grep -q "portal" "$out/quorvel.log" && fail "the screen copy reported a problem"
  echo "ok: a turned output and a second output at scale ${SCALE}, screencopy"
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
  # XWayland:QT_QPA_PLATFORM:output scale:how the screen is read. The pointer and the
  # screen are read in the output's pixels, so at scale 2 the same steps check the
  # picture in device pixels. With QT_QPA_PLATFORM=xcb the program runs through
  # XWayland, whose root window shows nothing of the desktop: the snapshot must still
  # come from the compositor. "portal" switches the screen copy off, as a desktop
  # without it has it (GNOME and KDE; KWin's test meets the real thing).
  for case in ${CASES:-"disable::1:screencopy" "disable:wayland:1:screencopy" "enable::1:screencopy" \
    "disable::2:screencopy" "enable:xcb:1:screencopy" "disable::1:portal" "enable:xcb:1:portal"}; do
    IFS=: read -r xw platform scale via <<<"$case"
    flag=(--scale "$scale")
    [ "$xw" = enable ] && flag+=(--xwayland)
    status=0
    # The page keys and the slide show once through each way of reading the screen.
    extras=("" "")
    [ "$xw:$platform:$scale" = "disable::1" ] && extras=("$work/keysend_check" "$work/slides")
    [ "$via" = portal ] && extras[0]=""
    QUORVEL_SCREENCOPY=$([ "$via" = portal ] && echo 0 || echo 1) \
      bash "$work/sway_session.sh" "${flag[@]}" --bg "$work/bg.png" \
      bash "$work/steps.sh" --steps "$platform" "$work/quorvel" "$work/vpointer" "$work/bg.png" \
      "${extras[0]}" "${extras[1]}" "$via" || status=$?
    if [ "$status" -eq 77 ]; then
      echo "SKIPPED: sway cannot start on this machine"
      exit 77
    fi
    if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
  # A turned output (a quarter, mirrored) at scale 2 beside a second output with a picture of
  # its own: the overlay on each shows its own output.
  status=0
  convert -size 1280x800 xc:'#804020' -fill '#f0f0f0' -draw 'rectangle 900,500 1200,760' \
    -fill '#2040c0' -draw 'circle 200,200 260,240' PNG24:"$work/bg2.png"
  bash "$work/sway_session.sh" --scale 2 --transform flipped-90 --bg "$work/bg.png" --second-output "$work/bg2.png" \
    bash "$work/steps.sh" --first-picture "$work/quorvel" || status=$?
  if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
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
# The launcher loads the rest of the program from beside itself.
cp "$(dirname "$bin")/quorvel-main.so" "$work/"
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
