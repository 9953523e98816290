#!/usr/bin/env bash
# Times launch to first paint of two programs on the current sway desktop (run inside
# tests/wayland/sway_session.sh), their runs interleaved so both see the same load.
# The first paint is the first window event that names the program's full-screen
# window: sway reports a window (new, then its title) when it is mapped, and an
# xdg-shell window is mapped by its first committed picture. One warm-up run each
# (the first portal request of a session starts the portal) is not counted.
# usage: measure_wayland.sh RUNS NAME=COMMAND|TITLE NAME=COMMAND|TITLE [NAME=COMMAND|TITLE ...]
# Prints a STARTUP line per program (median) and a RATIO line for each pair of them: the
# first to the second, the third to the fourth, ...
set -euo pipefail
runs=$1
shift
events=$SESSION_DIR/out/window-events
stdbuf -oL swaymsg -r -m -t subscribe '["window"]' | while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$events" &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
sleep_until() { # condition: waits up to 30 s
  for _ in $(seq 1 3000); do "$@" && return 0; sleep 0.01; done
  return 1
}

one_run() { # NAME COMMAND TITLE -> prints milliseconds
  local before t0 pid line t1
  before=$(wc -l <"$events")
  t0=$EPOCHREALTIME
  $2 >/dev/null 2>&1 &
  pid=$!
  new_window() { tail -n +"$((before + 1))" "$events" | grep -q "\"name\": *\"$1"; }
  sleep_until new_window "$3" || { echo "measure_wayland: no window from $1" >&2; grep -o "\"change\": \"[a-z_]*\"\|\"name\": [^,]*" "$events" >&2; kill $pid; return 1; }
  line=$(tail -n +"$((before + 1))" "$events" | grep "\"name\": *\"$3" | head -n1)
  t1=${line%% *}
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  gone() { ! swaymsg -q "[title=\"^$1\"] mark --add m" 2>/dev/null; }
  sleep_until gone "$3"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

declare -a names commands titles
for spec in "$@"; do
  names+=("${spec%%=*}")
  rest=${spec#*=}
  commands+=("${rest%%|*}")
  titles+=("${rest#*|}")
done
declare -A times medians
for run in $(seq 0 "$runs"); do
  for i in "${!names[@]}"; do
    ms=$(one_run "${names[$i]}" "${commands[$i]}" "${titles[$i]}")
    [ "$run" -eq 0 ] && continue
    times[$i]="${times[$i]:-} $ms"
    echo "run $run ${names[$i]} $ms ms" >&2
  done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for i in "${!names[@]}"; do
  medians[$i]=$(echo "${times[$i]}" | median)
  echo "STARTUP ${names[$i]} first_paint_ms ${medians[$i]} runs $runs"
done
for ((i = 0; i + 1 < ${#names[@]}; i += 2)); do
  awk -v a="${medians[$i]}" -v b="${medians[$((i + 1))]}" -v n0="${names[$i]}" -v n1="${names[$((i + 1))]}" 'BEGIN {
    printf "RATIO Wayland start-up to first paint (headless sway) %s/%s %.4f   (target <= 0.9; %.1f ms / %.1f ms)\n", n0, n1, a / b, a, b }'
done
