#!/usr/bin/env bash
# Runs a command inside a private headless GNOME Shell desktop (gnome-shell --headless
# with one virtual monitor) with its own unprivileged user, session bus, runtime and
# temporary folders, and the desktop portal with its GNOME back-end (started by the bus
# when asked, as on a teacher's login). Where the machine has no system bus (CI: a
# container, as root) the session gets a private one: GNOME Shell looks for the login
# manager and the accounts service there. Exits 77 when GNOME Shell cannot start here.
# usage: gnome_session.sh [--size WxH] COMMAND [ARGS...]
# Inside, the command finds WAYLAND_DISPLAY and SESSION_DIR, a folder it may write to.
# GNOME lets only its own programs read the screen and evaluate code in the shell; the
# test desktop runs in the shell's "unsafe mode" (an extension of the session's own
# switches it on), so that the test's screen reader and input devices may; the overlay
# itself goes through the portal as on a teacher's desktop.
set -euo pipefail
size=1280x800
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    *) break ;;
  esac
done

if [ "${1:-}" = "--inside" ]; then
  # ---- the session, as the test user, on a private bus ----
  shift
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
  pids=()
  stop() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  }
  trap stop EXIT
  if ! [ -S /run/dbus/system_bus_socket ]; then
    sed "s|@SOCKET@|$SESSION_DIR/system_bus|" >"$SESSION_DIR/system.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$SESSION_DIR/system.conf" --nofork >"$SESSION_DIR/system-bus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 200); do [ -S "$SESSION_DIR/system_bus" ] && break; sleep 0.05; done
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SESSION_DIR/system_bus
  fi
  # A login names the user's folders (xdg-user-dirs); GNOME's portal saves its pictures in
  # the Pictures folder named there.
  mkdir -p "$HOME/.config"
  echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$HOME/.config/user-dirs.dirs"
  ext=$HOME/.local/share/gnome-shell/extensions/quorvel-test@quorvel
  mkdir -p "$ext"
  echo '{"uuid": "quorvel-test@quorvel", "name": "Quorvel test desktop", "description": "unsafe mode", "shell-version": ["43"]}' \
    >"$ext/metadata.json"
  # Unsafe mode; no overview at start (a login shows it until a window opens); and no
  # banners, whose timing no test can know.
  cat >"$ext/extension.js" <<'JS'
const Main = imports.ui.main;
function init() {
    return {
        enable() {
            global.context.unsafe_mode = true;
            if (Main.layoutManager._startingUp)
                Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
        },
        disable() {},
    };
}
JS
  gsettings set org.gnome.shell enabled-extensions "['quorvel-test@quorvel']"
  gsettings set org.gnome.shell disable-extension-version-validation true
  gsettings set org.gnome.desktop.notifications show-banners false
  gnome-shell --headless --wayland --no-x11 --wayland-display wayland-quorvel --virtual-monitor "$SIZE" \
    >"$SESSION_DIR/gnome-shell.log" 2>&1 &
  gs=$!
  pids=("$gs" "${pids[@]}")
  export WAYLAND_DISPLAY=wayland-quorvel
  unset DISPLAY
  # The shell is ready once its start is over (and with it the extension's switch).
  ready=
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$gs" 2>/dev/null || break
    if gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval \
      'Main.layoutManager._startingUp === false && !Main.overview.visible' 2>/dev/null | grep -q "'true'"; then
      ready=1
      break
    fi
    sleep 0.05
  done
  if [ -z "$ready" ] && kill -0 "$gs" 2>/dev/null; then
    # Running, but its unsafe mode is off: the test cannot read the screen or give input.
    echo "gnome_session: gnome-shell runs but did not let the test in (its unsafe mode, set by the session's extension, is off):" >&2
    tail -n 8 "$SESSION_DIR/gnome-shell.log" >&2
    exit 1
  fi
  if [ -z "$ready" ]; then
    echo "gnome_session: gnome-shell did not start:" >&2
    tail -n 8 "$SESSION_DIR/gnome-shell.log" >&2
    exit 77
  fi
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    XDG_SESSION_DESKTOP TMPDIR ${DBUS_SYSTEM_BUS_ADDRESS:+DBUS_SYSTEM_BUS_ADDRESS}
  status=0
  "$@" || status=$?
  exit $status
fi

# ---- set-up, as whoever runs the tests ----
command -v gnome-shell >/dev/null || { echo "gnome_session: gnome-shell is not installed" >&2; exit 77; }
portal=$(ls /usr/libexec/xdg-desktop-portal-gnome /usr/lib/*/libexec/xdg-desktop-portal-gnome 2>/dev/null || true)
[ -n "$portal" ] || { echo "gnome_session: xdg-desktop-portal-gnome is not installed" >&2; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session_user.sh"
session_folder quorvel-gnome
cp "$0" "$session_dir/session.sh"
chmod 0755 "$session_dir/session.sh"
status=0
session_run SIZE="$size" dbus-run-session -- bash "$session_dir/session.sh" --inside "$@" || status=$?
exit $status
