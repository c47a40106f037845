#!/usr/bin/env bash
# Installs Chess with its uninstaller, the way the maker's installer does:
#   install_chess.sh system BUILD   /opt/Tavrin Software/Chess, record in HKLM, menu entry in
#                                   /usr/local/share/applications, icons and software-centre
#                                   file in /usr/local/share (needs root)
#   install_chess.sh user BUILD     $XDG_DATA_HOME/Programs/Tavrin Software/Chess, record in HKCU,
#                                   menu entry, icons and software-centre file in $XDG_DATA_HOME
# DESKTOP=1 also puts a shortcut on the desktop. The install report (InstallReport.ini, format
# 1.0.0) beside the programs names everything made here, so that TavsUninstaller can take it
# all away again.
set -euo pipefail

mode=${1:?usage: install_chess.sh system|user BUILD_DIR}
build=${2:?usage: install_chess.sh system|user BUILD_DIR}
bin="$build/bin"
for f in "$bin/Chess" "$bin/TavsUninstaller" "$bin/regtool" "$bin/Assets" "$bin/icons"; do
  [ -e "$f" ] || { echo "install: $f is missing; build first" >&2; exit 1; }
done

# The user the shortcuts and the data folder belong to: under sudo, the one who called it.
owner=${SUDO_USER:-$(id -un)}
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  config="$home/.config"
  data="$home/.local/share"
else
  home=$HOME
  config=${XDG_CONFIG_HOME:-$HOME/.config}
  data=${XDG_DATA_HOME:-$HOME/.local/share}
fi

case "$mode" in
  system)
    [ "$(id -u)" -eq 0 ] || { echo "install: a system-wide install needs root (sudo make install)" >&2; exit 1; }
    prefix="/opt/Tavrin Software/Chess"; hive=HKLM; user_install=0 ;;
  user)
    prefix="$data/Programs/Tavrin Software/Chess"; hive=HKCU; user_install=1 ;;
  *) echo "install: unknown mode $mode (system or user)" >&2; exit 2 ;;
esac

# The desktop folder as the XDG user folders name it.
desktop_dir="$home/Desktop"
if [ -f "$config/user-dirs.dirs" ]; then
  line=$(grep -E '^XDG_DESKTOP_DIR=' "$config/user-dirs.dirs" | tail -n1 || true)
  if [ -n "$line" ]; then
    value=${line#XDG_DESKTOP_DIR=}; value=${value%\"}; value=${value#\"}
    value=${value/#\$HOME/$home}
    [ "$value" != "$home" ] && desktop_dir=$value
  fi
fi
# The menu entry, the icons and the software-centre file of a system-wide install are for
# every user.
if [ "$mode" = system ]; then
  share=/usr/local/share
else
  share=$data
fi
menu_dir="$share/applications"
icon_theme="$share/icons/hicolor"
app_id=io.github.tavrinsoftware.Chess
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data_path="$config/Tavrin Software/Chess"

mkdir -p "$prefix"
# Stripped: the debug information of a development build is most of their size.
install -m 755 -s "$bin/Chess" "$bin/TavsUninstaller" "$prefix/"
# The computer player, found by the game beside its program file.
if [ -x "$bin/chess-engine" ]; then install -m 755 -s "$bin/chess-engine" "$prefix/"; fi
rm -rf "$prefix/Assets"
cp -r "$bin/Assets" "$prefix/Assets"
chmod -R u=rwX,go=rX "$prefix"

# Desktop entry: Exec quoted by the desktop-entry rules (a "%" doubled, as field codes need);
# the game finds .\Assets relative to its working folder, so Path is the install folder. %f:
# a PGN file opened from the file manager.
exec_quoted=$(printf '%s' "$prefix/Chess" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
entry="[Desktop Entry]
Type=Application
Name=Chess
Comment=Two-player chess for one computer
Exec=\"$exec_quoted\" %f
Path=$prefix
Icon=$app_id
Terminal=false
Categories=Game;BoardGame;
Keywords=chess;board;game;PGN;
MimeType=application/x-chess-pgn;
StartupWMClass=Chess
"
write_entry() {
  mkdir -p "$1"
  printf '%s' "$entry" > "$1/Chess.desktop"
  chmod 755 "$1/Chess.desktop"
  [ "$owner" != "$(id -un)" ] && [ "$1" != /usr/local/share/applications ] &&
    chown "$owner": "$1/Chess.desktop" || true
}
write_entry "$menu_dir"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$menu_dir" 2>/dev/null || true
fi

# The icon in the hicolor theme, every generated size, and the software-centre file; each one
# is named in the report so that the uninstaller takes it away again.
desktop_files=()
while IFS= read -r -d '' icon; do
  relative=${icon#"$bin/icons/hicolor/"}
  install -D -m 644 "$icon" "$icon_theme/$relative"
  desktop_files+=("Icon $(dirname "$(dirname "$relative")")=$icon_theme/$relative")
done < <(find "$bin/icons/hicolor" -type f -name "$app_id.*" -print0 | sort -z)
install -D -m 644 "$source_dir/chess/desktop/$app_id.metainfo.xml" \
  "$share/metainfo/$app_id.metainfo.xml"
desktop_files+=("Metainfo=$share/metainfo/$app_id.metainfo.xml")
if [ "$mode" = user ] && [ "$owner" != "$(id -un)" ]; then
  chown -R "$owner": "$icon_theme" "$share/metainfo" || true
fi
# Refreshed only where the theme already keeps a cache: a new one would outlive the uninstall.
if [ -f "$icon_theme/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
  gtk-update-icon-cache -q -t -f "$icon_theme" 2>/dev/null || true
fi
shortcut_desktop=0
if [ "${DESKTOP:-0}" = 1 ]; then
  write_entry "$desktop_dir"
  shortcut_desktop=1
fi

key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Chess'
reg() { "$bin/regtool" add "$hive\\$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null; }
reg DisplayName Chess
reg UninstallString "\"$prefix/TavsUninstaller\""
reg InstallLocation "$prefix"
reg Publisher "Tavrin Software"

printf '%s\r\n' \
  "[Report]" "Report Version=1.0.0" \
  "[Application]" "Name=Chess" "Install Path=$prefix" "Data Path=$data_path" \
  "Executable=$prefix/Chess" \
  "[Configuration]" "Shortcut-Menu=1" "Shortcut-Desktop=$shortcut_desktop" \
  "[Installation]" "User Install=$user_install" "Registry Record=$key" "Registry HIVE=$hive" \
  "[Desktop Files]" "${desktop_files[@]}" \
  > "$prefix/InstallReport.ini"

echo "Chess installed in $prefix"
echo "uninstall: \"$prefix/TavsUninstaller\" -silent"
