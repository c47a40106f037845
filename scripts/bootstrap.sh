#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent and quiet when everything is already there; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache clang clang-format libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windows, input, audio
  libsdl2-dev
  # desktop capture and the wallpaper pixmap (X11); shaped popup windows (X Shape extension)
  libx11-dev libxext-dev
  # drawing, text and pictures
  libcairo2-dev libpango1.0-dev libpng-dev libgif-dev libjpeg62-turbo-dev
  # fonts: UI families, chess symbols, icon glyphs, emoji fallback
  fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-ui-core fonts-noto-color-emoji
  fonts-symbola fonts-material-design-icons-iconfont
  # the desktop's theme: GSettings and D-Bus (gio), the GNOME schemas, a session bus for checks
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas dconf-gsettings-backend dbus
  # desktop helpers: folder chooser, elevation ("runas"), the shell's "open"
  zenity pkexec xdg-utils
  # the checks of the menu entry and the software-centre file; the icon cache
  desktop-file-utils appstream gtk-update-icon-cache
  # headless display and real input for end-to-end tests, screenshots
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils xclip
  # a window manager for the end-to-end tests of dragging, full screen and dialogs
  openbox
  # X11 headers for tests that read real window geometry; injected input and repaint
  # notifications for the latency measures (XTest, DAMAGE)
  libx11-dev libxtst-dev libxdamage-dev
)

# --bench: also the reference engine the engine benchmarks compare with (bench/engine); the game
# and the tests never need it.
if [ "${1:-}" = --bench ]; then
  PACKAGES+=(stockfish)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "bootstrap: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
