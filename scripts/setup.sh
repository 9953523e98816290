#!/usr/bin/env bash
# Installs what building, running and testing Quorvel needs on Debian 12, if missing.
# Outside the repository it writes only:
#  - the Debian packages listed below, through apt-get (and apt's package lists);
#  - /etc/fonts/conf.d/65-quorvel-cjk.conf, the alias that lets the face names
#    "黑体" and "宋体" resolve to the installed CJK font.
# Runs as root, or through sudo without a password; it never waits for input and
# stops with a message when it cannot get root. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libgl-dev libicu-dev qt6-translations-l10n qt6-tools-dev qt6-l10n-tools
  libx11-dev libxtst-dev libxext-dev libxdamage-dev libxfixes-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb x11-utils x11-xserver-utils xauth
  imagemagick file xclip
  # the translation check (tests/translations/check_translations.py)
  python3
  lintian man-db fakeroot
  # the Debian package: dpkg-buildpackage with debhelper, hardening-check, appstreamcli
  dpkg-dev debhelper devscripts appstream desktop-file-utils
  fonts-wqy-microhei fontconfig
  # the timer's end sound: libcanberra and the freedesktop sound theme
  libcanberra0 sound-theme-freedesktop
  # the desktop tests: real window managers with a panel on Xvfb, and xdotool
  openbox tint2 xfwm4 xfce4-panel metacity mutter kwin-x11 xdotool dbus-daemon
  qt6-wayland dbus-user-session
  sway swaybg xwayland pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  grim wtype libwayland-dev wayland-protocols
  # the lesson journal (SQLite through QtSql) and reading its PDF export back
  libqt6sql6-sqlite poppler-utils
  # page keys: the slide-show programs teachers use (Impress with its GTK 3 back-end)
  libreoffice-impress libreoffice-gtk3 evince
  # GNOME and KDE Plasma on Wayland, headless, with their portals; KDE's portal loads
  # QML modules and dialogs its own package does not pull in; KWin's fake-input XML; the
  # GNOME test turns on its shell extension through GSettings (dconf)
  gnome-shell xdg-desktop-portal-gnome libglib2.0-bin dconf-gsettings-backend
  kwin-wayland xdg-desktop-portal-kde qtwayland5 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  qml-module-org-kde-kirigami2 plasma-workspace plasma-wayland-protocols
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo -n "$@"
  else
    echo "setup: this needs root; run it as root: sudo bash scripts/setup.sh" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=900 \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}" </dev/null
fi

# "黑体" and "宋体" resolve to the installed CJK face. fontconfig reads this at each
# program's start; its font cache does not depend on it.
conf=/etc/fonts/conf.d/65-quorvel-cjk.conf
if ! cmp -s resources/fontconfig/65-quorvel-cjk.conf "$conf" 2>/dev/null; then
  echo "setup: writing $conf (face-name alias for 黑体 and 宋体)"
  as_root install -m 0644 resources/fontconfig/65-quorvel-cjk.conf "$conf"
fi
