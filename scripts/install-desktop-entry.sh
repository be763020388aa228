#!/usr/bin/env bash
# Installs a desktop entry "记账" for the user, pointing at the program in folder $1.
set -euo pipefail
prefix=$1
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$apps"
cat > "$apps/jizhang.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=记账
Comment=家庭记账
Exec="$prefix/jizhang"
Path=$prefix
Icon=$prefix/jizhang.svg
Terminal=false
Categories=Office;Finance;
ENTRY
