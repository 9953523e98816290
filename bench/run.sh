#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/) and prints one table of ratios, each
# measured side by side in the same run:
#   - launch to first paint, peak memory at first paint and after three pen strokes of
#     build-bench/quorvel against a bare Qt overlay and against the floor (a C program
#     that grabs with one XShmGetImage and puts the picture into a window), on private
#     Xvfb servers at 1920x1080 and 3840x2160, on every core and on two (taskset);
#   - a page turn over the test slide show at 1920x1080 (key to the new snapshot on the
#     screen) against the bare overlay's start-up there plus the 100 ms settle wait;
#   - every Google Benchmark program's RATIO lines (bench/bench_*.cpp); bench_scene
#     gives the scene at lesson size (10,000 items, half of them strokes) in CPU time,
#     and the heap per stroke point in bytes; bench_pen a pressure stroke's and a
#     brush-tip stroke's move against a plain stroke's;
#     bench_hands gives ten fingers writing together with "多人书写" at 1080p (one touch
#     event moving all ten, and one finger's share) in CPU time.
#   - launch to first paint on a private headless sway desktop (1280x800) against a bare
#     Qt Wayland overlay that takes the same picture the same way: the compositor's
#     screen copy, and (with Quorvel's screen copy switched off) the portal's screenshot;
#   - the snapshot of a non-primary screen against the primary's (bench/grab/) on a
#     server split into two monitors.
#   - the snapshot at start on a private headless KWin desktop (1280x800): KWin's own
#     screenshot against the KDE portal's (bench/grab/measure_kwin_grab.cpp).
# Run it after the set-up of scripts/run.sh or scripts/test.sh.
# usage: bench/run.sh [RUNS]   (start-up runs per program and size, default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
jobs=$(nproc)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "bench: building (Release, build-bench/)" >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build-bench -j"$jobs" >/dev/null

# Two cores for the pinned runs: the first two this script may use. The server, the
# measuring tool and the program all share them, as on a small classroom machine.
two=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | sed 's/-/ /' |
  while read -r a b; do seq "$a" "${b:-$a}"; done | head -n2 | paste -sd,)
for size in 1920x1080 3840x2160; do
  for cores in all 2; do
    echo "bench: start-up at $size on $cores cores ($runs runs each)" >&2
    pin=()
    [ "$cores" = all ] || pin=(taskset -c "$two")
    "${pin[@]}" bash scripts/xvfb.sh "$size" build-bench/bench/measure_startup --desktop --runs "$runs" \
      --label "$cores cores" "quorvel=build-bench/quorvel" "floor=build-bench/bench/floor_overlay" \
      "bare=build-bench/bench/bare_overlay" >"$out/startup-$size-$cores.txt"
    cat "$out/startup-$size-$cores.txt" >&2
  done
done

# A page turn over the test slide show, against the bare overlay's start-up measured
# above at the same size plus the overlay's settle wait.
bare_ms=$(awk '$1 == "STARTUP" && $2 == "bare" { print $5 }' "$out/startup-1920x1080-all.txt")
echo "bench: page turn at 1920x1080 ($runs runs)" >&2
bash scripts/xvfb.sh 1920x1080 build-bench/bench/measure_pageturn --runs "$runs" --bare-ms "${bare_ms:-0}" \
  build-bench/quorvel build-bench/bench/slideshow_fixture >"$out/pageturn.txt" || true
cat "$out/pageturn.txt" >&2
# Start-up on Wayland: a private headless sway desktop whose screen copy, then whose
# portal, gives both programs the picture. The session's user gets copies it can read.
if [ -x build-bench/bench/bare_wayland_overlay ] && command -v sway >/dev/null; then
  echo "bench: start-up on headless sway ($runs runs each)" >&2
  wl=$(mktemp -d /tmp/quorvel-bench-wl.XXXXXX)
  chmod 0755 "$wl"
  cp build-bench/quorvel build-bench/quorvel-main.so build-bench/bench/bare_wayland_overlay bench/startup/measure_wayland.sh "$wl"/
  mkdir -m 0777 "$wl/data"
  status=0
  # One Wayland test session at a time on the machine (they share a user and a portal).
  flock /tmp/quorvel-wayland.lock bash tests/wayland/sway_session.sh bash "$wl/measure_wayland.sh" "$runs" \
    "quorvel=$wl/quorvel --data-dir $wl/data|Quorvel" "bare=$wl/bare_wayland_overlay --screencopy|bare overlay" \
    "quorvel-portal=env QUORVEL_SCREENCOPY=0 $wl/quorvel --data-dir $wl/data|Quorvel" \
    "bare-portal=$wl/bare_wayland_overlay|bare overlay" \
    >"$out/startup-wayland.txt" 2>/dev/null || status=$?
  rm -rf "$wl"
  if [ "$status" -eq 0 ]; then cat "$out/startup-wayland.txt" >&2; else
    rm -f "$out/startup-wayland.txt"; echo "bench: sway start-up skipped (status $status)" >&2; fi
fi

# The snapshot on KDE Plasma: KWin's screenshot against the portal's, in turns on one
# headless KWin desktop. The program's desktop file names it, as Quorvel's names Quorvel.
if [ -x build-bench/bench/measure_kwin_grab ] && command -v kwin_wayland >/dev/null; then
  echo "bench: the snapshot on headless KWin ($runs runs each)" >&2
  kw=$(mktemp -d /tmp/quorvel-bench-kwin.XXXXXX)
  chmod 0755 "$kw"
  cp build-bench/bench/measure_kwin_grab "$kw"/
  printf '[Desktop Entry]\nType=Application\nName=measure_kwin_grab\nExec=%s\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n' \
    "$kw/measure_kwin_grab" >"$kw/measure_kwin_grab.desktop"
  status=0
  bash tests/wayland/kwin_session.sh --desktop-file "$kw/measure_kwin_grab.desktop" \
    "$kw/measure_kwin_grab" "$runs" >"$out/grab-kwin.txt" 2>/dev/null || status=$?
  rm -rf "$kw"
  if [ "$status" -eq 0 ]; then cat "$out/grab-kwin.txt" >&2; else
    rm -f "$out/grab-kwin.txt"; echo "bench: KWin snapshot skipped (status $status)" >&2; fi
fi

# The snapshot of each of two screens side by side: one wide server split into two
# monitors, the left one primary.
if [ -x build-bench/bench/grab_screens ] && command -v xrandr >/dev/null; then
  echo "bench: snapshot of a non-primary screen (2560x800, two monitors)" >&2
  bash scripts/xvfb.sh 2560x800 bash -c '
    xrandr --setmonitor LEFT 1280/338x800/211+0+0 screen >/dev/null 2>&1
    xrandr --setmonitor RIGHT 1280/338x800/211+1280+0 none >/dev/null 2>&1
    exec build-bench/bench/grab_screens --benchmark_min_time=0.2 --benchmark_color=false' 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g' >"$out/bench_grab_screens.txt" || true
fi

for prog in build-bench/bench/bench_*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  echo "bench: $(basename "$prog")" >&2
  QT_QPA_PLATFORM=offscreen "$prog" --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g' >"$out/$(basename "$prog").txt" || true
done

# The machine first, so a table pasted elsewhere says where it was measured.
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), Xvfb;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end (other jobs on the machine)"
printf '%-58s %10s   %s\n' "ratio" "value" "target; measured"
printf '%-58s %10s   %s\n' "-----" "-----" "----------------"
cat "$out"/startup-*.txt "$out"/pageturn.txt "$out"/grab-kwin.txt "$out"/bench_*.txt 2>/dev/null | grep -h '^RATIO' | sed 's/^RATIO //' |
  perl -ne '
    # A line is "LABEL VALUE   (DETAILS)". Labels hold numbers and parentheses of their
    # own ("up to 128 B", "step (20 px)"), so the value is the last number that is
    # followed only by the parenthesised details, or the last number of a line without them.
    chomp;
    if (/^(.*\S)\s+([0-9]+(?:\.[0-9]+)?)\s+\((.*)\)\s*$/ || /^(.*\S)\s+([0-9]+(?:\.[0-9]+)?)()\s*$/) {
      printf "%-58s %10.3f   %s\n", $1, $2, $3;
    } else {
      print "$_\n";
    }'
