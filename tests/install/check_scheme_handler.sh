#!/bin/sh
# Installs the build into a throwaway prefix and HOME and checks that the desktop can make the
# installed entry the tarvolt:// handler. Argument: the build folder.
set -eu
build="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_DIRS="$tmp/etc/xdg" XDG_DATA_DIRS="$prefix/share"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID || true
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
fail() { echo "check_scheme_handler: $*" >&2; exit 1; }

# The build's install script writes its install_manifest.txt into the build folder, where
# another run or a developer's install writes it too: a copy writes it here instead.
sed "s|file(WRITE \"$build/\${CMAKE_INSTALL_MANIFEST}\"|file(WRITE \"$tmp/\${CMAKE_INSTALL_MANIFEST}\"|" \
  "$build/cmake_install.cmake" >"$tmp/cmake_install.cmake"
grep -q "file(WRITE \"$tmp/" "$tmp/cmake_install.cmake" || fail "cannot move the manifest out of the build"
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$tmp/cmake_install.cmake" >/dev/null

[ -x "$prefix/bin/tarvolt" ] || fail "no program"
ls "$prefix"/lib*/libcorvane.so >/dev/null 2>&1 || fail "no libcorvane.so"
ls "$prefix"/lib*/libtarvolt-engine.so >/dev/null 2>&1 || fail "no libtarvolt-engine.so"
ldd "$prefix/bin/tarvolt" | grep -q "libcorvane.so => $prefix/" || fail "the program does not find its library"
entry="$prefix/share/applications/tarvolt.desktop"
grep -qx 'MimeType=x-scheme-handler/tarvolt;' "$entry" || fail "no scheme in the entry"
grep -qx "Exec=$prefix/bin/tarvolt %u" "$entry" || fail "Exec does not name the installed program"
[ -f "$prefix/share/icons/hicolor/scalable/apps/tarvolt.svg" ] || fail "no icon"

xdg-mime default tarvolt.desktop x-scheme-handler/tarvolt
answer=$(xdg-mime query default x-scheme-handler/tarvolt)
[ "$answer" = "tarvolt.desktop" ] || fail "xdg-mime names '$answer'"
echo "check_scheme_handler: ok"
