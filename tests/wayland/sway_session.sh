#!/usr/bin/env bash
# Runs a command inside a private headless sway desktop: its own unprivileged user (sway
# refuses root), session bus, runtime and temporary folders, pipewire and the desktop
# portal with its wlroots back-end. Exits 77 when sway cannot start on this machine.
# The desktop has a /tmp of its own (a mount namespace), holding only the folders of
# /tmp the command names: what others keep in /tmp (a picture the wlroots portal left
# at its fixed /tmp/out.png, say, by another user) cannot get in its way, and nothing
# it leaves there stays.
# usage: sway_session.sh [--xwayland] [--size WxH] [--scale N] [--transform T] [--bg PICTURE]
#                        [--second-output PICTURE] COMMAND [ARGS...]
# --transform turns the output (sway's "90", "flipped-180", ...); --second-output adds a
# second output of the same mode to the right of the first, showing PICTURE.
# Inside, the command finds WAYLAND_DISPLAY, SWAYSOCK, DISPLAY (with --xwayland) and
# SESSION_DIR, a folder it may write to.
set -euo pipefail
xwayland=disable
size=1280x800
scale=1
bg=
transform=normal
bg2=
while [ $# -gt 0 ]; do
  case $1 in
    --xwayland) xwayland=enable; shift ;;
    --size) size=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --bg) bg=$2; shift 2 ;;
    --transform) transform=$2; shift 2 ;;
    --second-output) bg2=$2; shift 2 ;;
    *) break ;;
  esac
done

if [ "${1:-}" = "--private-tmp" ]; then
  # ---- in a mount namespace of its own: a new /tmp, then the command ----
  # A fresh file system is set up beside the old /tmp with the folders to keep bound
  # into it at their own paths, and moved over /tmp in one step.
  shift
  new=$1
  shift
  keep=()
  while [ "$1" != "--" ]; do keep+=("$1"); shift; done
  shift
  mkdir "$new"
  mount -t tmpfs -o mode=1777,size=2g quorvel-session-tmp "$new"
  # Xwayland's sockets; made as the system makes it, so the session's user may use it.
  mkdir -m 1777 "$new/.X11-unix"
  for d in "${keep[@]}"; do
    mkdir -p "$new/${d#/tmp/}"
    mount --bind "$d" "$new/${d#/tmp/}"
  done
  mount --move "$new" /tmp
  # The folder the command was started in may be one of /tmp's that is not kept (a
  # checkout built under /tmp): programs that look up their working folder by its name
  # (LibreOffice's start script) would fail there, so the session starts in its own.
  cd "${keep[0]}"
  exec "$@"
fi

if [ "${1:-}" = "--inside" ]; then
  # ---- the session, as the test user, on a private bus ----
  shift
  export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
  export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=$OUTPUTS
  pipewire >"$SESSION_DIR/pipewire.log" 2>&1 &
  pw=$!
  sway -c "$SESSION_DIR/sway.conf" >"$SESSION_DIR/sway.log" 2>&1 &
  sw=$!
  stop() { kill "$sw" "$pw" 2>/dev/null || true; wait "$sw" "$pw" 2>/dev/null || true; }
  trap stop EXIT
  for _ in $(seq 1 200); do
    sock=$(ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n1 || true)
    ipc=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)
    [ -n "$sock" ] && [ -n "$ipc" ] && break
    kill -0 "$sw" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "${sock:-}" ] || [ -z "${ipc:-}" ]; then
    echo "sway_session: sway did not start:" >&2
    tail -n 5 "$SESSION_DIR/sway.log" >&2
    exit 77
  fi
  export WAYLAND_DISPLAY=$sock SWAYSOCK=$ipc
  if [ "$XWAYLAND" = enable ]; then
    # sway gives its X display only to the programs it starts.
    swaymsg -q exec "echo \$DISPLAY > $SESSION_DIR/display"
    for _ in $(seq 1 200); do [ -s "$SESSION_DIR/display" ] && break; sleep 0.05; done
    DISPLAY=$(cat "$SESSION_DIR/display")
    export DISPLAY
  else
    unset DISPLAY
  fi
  # The portals get the Wayland display only: a GTK back-end given XWayland's display as
  # well can stall the portal's start for the whole D-Bus time-out.
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP TMPDIR
  status=0
  "$@" || status=$?
  exit $status
fi

# ---- set-up, as whoever runs the tests ----
command -v sway >/dev/null || { echo "sway_session: sway is not installed" >&2; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session_user.sh"
session_folder quorvel-sway
dir=$session_dir
{
  echo "xwayland $xwayland"
  echo "output HEADLESS-1 mode $size position 0 0 scale $scale transform $transform"
  if [ -n "$bg" ]; then
    cp "$bg" "$dir/bg.png"
    echo "output HEADLESS-1 bg $dir/bg.png fill"
  fi
  if [ -n "$bg2" ]; then
    # Beside the first output in logical coordinates: its width, turned and scaled.
    w=${size%x*} h=${size#*x}
    case $transform in *90|*270) w=$h ;; esac
    cp "$bg2" "$dir/bg2.png"
    echo "output HEADLESS-2 mode $size position $((w / scale)) 0 scale $scale"
    echo "output HEADLESS-2 bg $dir/bg2.png fill"
  fi
  # The cursor is drawn into screenshots; the tests read the screen with it hidden.
  echo "seat * hide_cursor 100"
  echo "focus_follows_mouse no"
  echo "default_border none"
} >"$dir/sway.conf"
# The session's user may not be able to read the source folder; it gets a copy.
cp "$0" "$dir/session.sh"
chmod 0755 "$dir/session.sh"
# The session's folder and every folder of /tmp the command names are kept in the
# session's own /tmp.
keep=("$dir")
while read -r top; do
  [ -d "$top" ] && [ "$top" != "$dir" ] && keep+=("$top")
done < <(printf '%s\n' "$@" | grep -o '/tmp/[^/[:space:]|:=]*' | sort -u)
# Only root can make one for a desktop that must run as an ordinary user (inside a
# user namespace the mounts would need the user mapped to root, whom sway refuses).
private_tmp=()
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  private_tmp=(unshare --mount --propagation private --)
fi
if [ ${#private_tmp[@]} -gt 0 ]; then
  private_tmp+=(bash "$dir/session.sh" --private-tmp "$dir/private-tmp" "${keep[@]}" --)
else
  echo "sway_session: no mount namespace here; the desktop shares /tmp" >&2
fi
status=0
session_wrap=("${private_tmp[@]}")
session_run XWAYLAND="$xwayland" SCALE="$scale" \
  OUTPUTS="$([ -n "$bg2" ] && echo 2 || echo 1)" QUORVEL_SCREENCOPY="${QUORVEL_SCREENCOPY:-}" dbus-run-session -- bash "$dir/session.sh" --inside "$@" || status=$?
exit $status
