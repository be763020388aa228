#!/usr/bin/env bash
# Installs a desktop entry "记账" for the user, pointing at the program in folder $1.
set -euo pipefail
prefix=$1
# Values are strings, where \ is written \\. The Exec argument is quoted besides: inside the
# quotes ", `, $ and \ take a backslash first (so a \ ends up as four), and % is doubled.
exec_path=$(printf '%s' "$prefix/jizhang" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
plain_prefix=$(printf '%s' "$prefix" | sed -e 's/\\/\\\\/g')
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$apps"
cat > "$apps/jizhang.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=记账
Comment=家庭记账
Exec="$exec_path"
Path=$plain_prefix
Icon=$plain_prefix/jizhang.svg
Terminal=false
Categories=Office;Finance;
ENTRY
