#!/usr/bin/env bash
# Installs what building, running and testing Quorvel needs on Debian 12, if missing.
# Runs apt-get as root, or through sudo otherwise. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxtst-dev libxext-dev libxdamage-dev libxfixes-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb x11-utils xauth
  imagemagick
  fonts-wqy-microhei fontconfig
  qt6-wayland dbus-user-session
  sway swaybg xwayland pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  grim wtype libwayland-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# "黑体" and "宋体" resolve to the installed CJK face.
conf=/etc/fonts/conf.d/65-quorvel-cjk.conf
if ! cmp -s resources/fontconfig/65-quorvel-cjk.conf "$conf" 2>/dev/null; then
  as_root install -m 0644 resources/fontconfig/65-quorvel-cjk.conf "$conf"
  as_root fc-cache -f >/dev/null 2>&1 || true
fi
