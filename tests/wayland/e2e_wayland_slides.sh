#!/usr/bin/env bash
# Page keys on a headless sway desktop turn the slide-show programs teachers use,
# running natively on Wayland: LibreOffice Impress (its GTK 3 back-end), and on request
# Evince's presentation mode on a PDF of the same deck. Each: ink on slide 1, PageDown struck
# quickly shows slide 2 clean, PageDown held 150 ms shows slide 3, PageUp twice shows
# slide 1 with its ink. The keys reach the show through the compositor's virtual keyboard,
# and every snapshot comes from the compositor's screen copy: the screenshot portal is
# never asked and no picture file is written.
# usage: e2e_wayland_slides.sh QUORVEL_BINARY VPOINTER_BINARY
# Exits 77 (skipped) only when sway cannot start here or the programs are not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Each slide one colour; the probe point lies on the slide in both programs.
colours=(C86432 32A050 A0A028 8C3C8C 3C8C8C)
probe_x=300
probe_y=300

if [ "${1:-}" = "--steps" ]; then
  # ---- inside the session ----
  [ -n "${STEPS_TRACE:-}" ] && set -x
  program=$2
  bin=$3
  vp=$4
  deck=$5
  out=$SESSION_DIR/out
  fail() {
    echo "FAIL ($program): $*" >&2
    tail -n 20 "$out/quorvel.log" >&2 2>/dev/null || true
    tail -n 20 "$out/show.log" >&2 2>/dev/null || true
    swaymsg -t get_tree >"$out/tree.json" 2>&1 || true
    [ -n "${KEEP_FAILURE:-}" ] && cp "$out"/* "$KEEP_FAILURE"/ 2>/dev/null
    exit 1
  }
  shot() { grim "$out/screen.png"; }
  pixel() { convert "$out/screen.png" -format "%[hex:p{$1,$2}]" info:; }
  # The colour at a point is within a few steps of the one given.
  near() {
    local got want=$3
    got=$(pixel "$1" "$2")
    local d i
    for i in 0 2 4; do
      d=$(( 16#${got:i:2} - 16#${want:i:2} ))
      [ "${d#-}" -le 12 ] || return 1
    done
  }
  # Waits up to $1 tenths of a second for a condition, reading the screen before each try.
  await() {
    local tries=$1 what=$2
    shift 2
    for _ in $(seq 1 "$tries"); do
      shot
      if "$@"; then return 0; fi
      sleep 0.1
    done
    fail "$what"
  }
  slide() { near $probe_x $probe_y "${colours[$(($1 - 1))]}"; }
  # The middle of the show's window, wherever sway put it.
  follow_show() {
    local r
    r=$(swaymsg -t get_tree | jq -r --arg t "$criteria_title" \
      '[.. | objects | select((.name? // "") | test($t)) | .rect][0] | "\(.x + .width / 2 | floor) \(.y + .height / 2 | floor)"')
    [ -n "$r" ] && [ "$r" != "null null" ] && read -r probe_x probe_y <<<"$r"
  }
  overlay() { swaymsg -q '[title="^Quorvel$"] mark --add quorvel' 2>/dev/null; }
  # Blue along the stroke's row.
  ink() { near 400 450 0000FF; }
  back_on() { overlay && slide "$1"; }

  # The keyboard and the pointer exist before any client starts (see e2e_wayland.sh).
  exec 3> >("$vp" 1280x800)
  point() { printf '%s\n' "$@" >&3; }
  wtype -s 600000 -k F24 &
  kb=$!
  trap 'kill $kb 2>/dev/null || true; [ -n "${show:-}" ] && kill $show 2>/dev/null || true' EXIT

  export GDK_BACKEND=wayland SAL_USE_VCLPLUGIN=gtk3
  case $program in
    impress) soffice -env:UserInstallation="file://$out/lo-profile" --nologo --norestore --nolockcheck \
               --show "$deck.fodp" >"$out/show.log" 2>&1 & ;;
    evince) evince --presentation "$deck.pdf" >"$out/show.log" 2>&1 & ;;
  esac
  show=$!
  # sway keeps one full-screen window a workspace: the overlay takes that from the show,
  # which is then laid out as a tile again (beside Impress's editing window), so every
  # snapshot after the first would differ from it. The show is kept a tile from the
  # start, and the slide is read in the middle of its window.
  case $program in
    impress) criteria_title='^Presenting: ' ;;
    evince) criteria_title='^deck\.pdf' ;;
  esac
  criteria="[title=\"$criteria_title\"]"
  for _ in $(seq 1 900); do swaymsg -q "$criteria fullscreen disable" 2>/dev/null && break; sleep 0.1; done
  for _ in $(seq 1 100); do follow_show && break; sleep 0.1; done
  await 900 "the show's first slide" slide 1
  # Impress takes keys only a moment after its first slide is up: a key straight onto
  # the show, and one back, say it listens.
  for step in "Next 2" "Prior 1"; do
    set -- $step
    for _ in $(seq 1 30); do
      shot
      slide "$2" && break
      wtype -k "$1"
      for _ in $(seq 1 20); do shot; slide "$2" && break; sleep 0.1; done
    done
    shot
    slide "$2" || fail "the show does not take $1 straight from the keyboard"
  done

  dbus-monitor --session "type='method_call',interface='org.freedesktop.portal.Screenshot'" >"$out/portal-calls" 2>&1 &
  mon=$!
  trap 'kill $kb $mon 2>/dev/null || true; [ -n "${show:-}" ] && kill $show 2>/dev/null || true' EXIT
  env QT_QPA_PLATFORM=wayland "$bin" --data-dir "$out" >"$out/quorvel.log" 2>&1 &
  q=$!
  for _ in $(seq 1 600); do overlay && break; kill -0 $q 2>/dev/null || fail "the program ended at start"; sleep 0.1; done
  overlay || fail "no overlay over the show"
  point move:100,450 down:left move:200,450 move:400,450 move:500,450 up:left
  await 150 "a stroke on slide 1" ink

  wtype -k Next
  await 300 "a quick PageDown: the overlay over slide 2" back_on 2
  ink && fail "slide 1's ink shows on slide 2"
  wtype -P Next -s 150 -p Next
  await 300 "a PageDown held 150 ms: the overlay over slide 3" back_on 3
  ink && fail "ink shows on slide 3"
  wtype -k Prior
  await 300 "PageUp: the overlay over slide 2" back_on 2
  wtype -k Prior
  await 300 "PageUp again: the overlay over slide 1" back_on 1
  await 150 "slide 1's ink came back" ink

  wtype -s 400 -M ctrl -k x -m ctrl
  for _ in $(seq 1 100); do kill -0 $q 2>/dev/null || break; sleep 0.1; done
  kill -0 $q 2>/dev/null && { kill $q; fail "Ctrl+X did not end the program"; }
  grep -q 'member=Screenshot' "$out/portal-calls" && fail "the portal was asked for a screenshot"
  [ -e /tmp/out.png ] && fail "a picture file was written to /tmp"
  grep -q "portal" "$out/quorvel.log" && fail "the screen copy reported a problem"
  exec 3>&-
  echo "ok: $program natively on Wayland"
  exit 0
fi

# ---- outside: the deck, then one session per program ----
bin=$1
vp=$2
for p in soffice evince; do
  command -v $p >/dev/null || { echo "SKIPPED: $p is not installed (scripts/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d /tmp/quorvel-e2e-wl-slides.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$bin" "$work/quorvel"
# The launcher loads the rest of the program from beside itself.
cp "$(dirname "$bin")/quorvel-main.so" "$work/"
cp "$vp" "$work/vpointer"
cp "$0" "$work/steps.sh"
# A 16:9 presentation in LibreOffice's flat XML format, one plain colour per slide.
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">'
  echo '<office:automatic-styles><style:page-layout style:name="PM"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>'
  for i in "${!colours[@]}"; do
    echo "<style:style style:name=\"dp$i\" style:family=\"drawing-page\"><style:drawing-page-properties draw:background-size=\"full\" draw:fill=\"solid\" draw:fill-color=\"#${colours[$i]}\"/></style:style>"
  done
  echo '</office:automatic-styles><office:master-styles><style:master-page style:name="M" style:page-layout-name="PM"/></office:master-styles><office:body><office:presentation>'
  for i in "${!colours[@]}"; do
    echo "<draw:page draw:name=\"p$((i + 1))\" draw:style-name=\"dp$i\" draw:master-page-name=\"M\"/>"
  done
  echo '</office:presentation></office:body></office:document>'
} >"$work/deck.fodp"
HOME="$work" timeout 180 soffice -env:UserInstallation="file://$work/lo-convert" --headless --convert-to pdf \
  --outdir "$work" "$work/deck.fodp" >"$work/convert.log" 2>&1 || true
rm -rf "$work/lo-convert"
[ -s "$work/deck.pdf" ] || { echo "FAIL: LibreOffice did not make the PDF:"; cat "$work/convert.log"; exit 1; }
chmod -R a+rX "$work"
[ "$(stat -c %U /tmp/out.png 2>/dev/null)" = quorvel-e2e ] && rm -f /tmp/out.png

failed=
# Evince is left out by default: under this headless sway it takes no key from a virtual
# keyboard at all, not even one typed straight onto it with wtype (PROGRAMS=evince tries).
for program in ${PROGRAMS:-impress}; do
  status=0
  bash "$here/sway_session.sh" bash "$work/steps.sh" --steps "$program" "$work/quorvel" "$work/vpointer" \
    "$work/deck" || status=$?
  if [ "$status" -eq 77 ]; then
    echo "SKIPPED: sway cannot start on this machine"
    exit 77
  fi
  [ "$status" -eq 0 ] || failed="$failed $program"
done
[ -z "$failed" ] || { echo "failed:$failed"; exit 1; }
