#!/usr/bin/env bash
# Runs a command inside a private headless KWin desktop (kwin_wayland --virtual) with
# its own unprivileged user, session bus, runtime and temporary folders, pipewire and
# the desktop portal with its KDE back-end. Exits 77 when KWin cannot start here.
# usage: kwin_session.sh [--size WxH] [--desktop-file FILE]... COMMAND [ARGS...]
# Inside, the command finds WAYLAND_DISPLAY and SESSION_DIR, a folder it may write to.
# KWin lets only programs named in their desktop files use its fake input and its
# screenshot interface. The test desktop lets any program of the session use the fake
# input, so the test's own fingers work. Its screenshot interface is open to all as
# well, unless desktop files are given: they are installed in the session user's
# applications folder, as a package's are, and only the programs they start by their
# full path (and the KDE portal, by its own) may read the screen.
set -euo pipefail
size=1280x800
desktop_files=()
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --desktop-file) desktop_files+=("$2"); shift 2 ;;
    *) break ;;
  esac
done

if [ "${1:-}" = "--inside" ]; then
  # ---- the session, as the test user, on a private bus ----
  shift
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_SESSION_VERSION=5
  export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
  [ -n "$(ls -A "$HOME/.local/share/applications" 2>/dev/null)" ] || export KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
  pipewire >"$SESSION_DIR/pipewire.log" 2>&1 &
  pw=$!
  "$SESSION_DIR/kwin_wayland" --virtual --no-lockscreen --socket wayland-quorvel \
    --width "${SIZE%x*}" --height "${SIZE#*x}" >"$SESSION_DIR/kwin.log" 2>&1 &
  kw=$!
  stop() { kill "$kw" "$pw" 2>/dev/null || true; wait "$kw" "$pw" 2>/dev/null || true; }
  trap stop EXIT
  for _ in $(seq 1 300); do
    [ -S "$XDG_RUNTIME_DIR/wayland-quorvel" ] && break
    kill -0 "$kw" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -S "$XDG_RUNTIME_DIR/wayland-quorvel" ] || ! kill -0 "$kw" 2>/dev/null; then
    echo "kwin_session: kwin_wayland did not start:" >&2
    tail -n 5 "$SESSION_DIR/kwin.log" >&2
    exit 77
  fi
  export WAYLAND_DISPLAY=wayland-quorvel
  unset DISPLAY
  # KWin is ready once its effects are loaded, the screenshot interface among them
  # (the KDE portal takes its pictures through it).
  for _ in $(seq 1 600); do
    gdbus introspect --session --dest org.kde.KWin --object-path /org/kde/KWin/ScreenShot2 2>/dev/null |
      grep -q 'interface org.kde.KWin.ScreenShot2' && break
    kill -0 "$kw" 2>/dev/null || break
    sleep 0.05
  done
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    KDE_SESSION_VERSION TMPDIR
  status=0
  "$@" || status=$?
  exit $status
fi

# ---- set-up, as whoever runs the tests ----
kwin=$(command -v kwin_wayland || true)
[ -n "$kwin" ] || { echo "kwin_session: kwin_wayland is not installed" >&2; exit 77; }
portal=$(ls /usr/lib/*/libexec/xdg-desktop-portal-kde /usr/libexec/xdg-desktop-portal-kde 2>/dev/null || true)
[ -n "$portal" ] || { echo "kwin_session: xdg-desktop-portal-kde is not installed" >&2; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session_user.sh"
session_folder quorvel-kwin
dir=$session_dir
mkdir -p "$dir/home/.local/share/applications"
for f in "${desktop_files[@]}"; do cp "$f" "$dir/home/.local/share/applications/"; done
# Debian's kwin_wayland carries a file capability (to raise its own limits); where that
# capability is outside what this process may hold, the kernel refuses to run it at all.
# A copy without the capability runs the same compositor.
cp "$kwin" "$dir/kwin_wayland"
chmod 0755 "$dir/kwin_wayland"
cp "$0" "$dir/session.sh"
chmod 0755 "$dir/session.sh"
status=0
session_run SIZE="$size" dbus-run-session -- bash "$dir/session.sh" --inside "$@" || status=$?
exit $status
