#!/usr/bin/env bash
# Builds the game's Debian package with Debian's own tools and checks it with lintian.
#   make-deb.sh PRESET ARCH      (package amd64, package-phone arm64)
# The game is built with the preset (release, built to be installed), installed into a
# staging root under /usr, given icons drawn by render_icon, its documentation, and
# dependencies computed from the binary by dpkg-shlibdeps; the package lands in
# build/orbcast_<version>_<arch>.deb. Exits non-zero when lintian reports an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
preset="$1"
arch="$2"
jobs="${JOBS:-$(nproc)}"
build="build/$preset"

if [ ! -f "$build/build.ninja" ] || [ CMakePresets.json -nt "$build/build.ninja" ]; then
    cmake --preset "$preset" >/dev/null
else
    cmake "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target orbcast render_icon
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

# A program built for another processor runs under the emulator the toolchain names.
emulator=()
if [ -f "$build/emulator.txt" ]; then
    IFS=";" read -r -a emulator <"$build/emulator.txt" || true
fi

# Mesa's llvmpipe crashes under the emulator; softpipe draws there.
[ ${#emulator[@]} -gt 0 ] && export GALLIUM_DRIVER=softpipe

root="$build/deb-root"
rm -rf "$root"
DESTDIR="$here/$root" cmake --install "$build" --strip >/dev/null
for size in 256 512; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/orbcast.png"
    mkdir -p "$(dirname "$icon")"
    ${emulator[@]+"${emulator[@]}"} "$build/render_icon" --assets assets --size "$size" --out "$icon"
done
doc="$root/usr/share/doc/orbcast"
gzip -9nc packaging/changelog >"$doc/changelog.gz"
mkdir -p "$root/usr/share/man/man6"
gzip -9nc packaging/orbcast.6 >"$root/usr/share/man/man6/orbcast.6.gz"

# dependencies from the binary's own libraries, plus what it opens at run time: the GL
# and EGL vendor libraries and the font the interface draws with.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: orbcast\n\nPackage: orbcast\nArchitecture: any\n' >"$work/debian/control"
binary="$here/$root/usr/games/orbcast"
shlibs="$(cd "$work" && DEB_HOST_ARCH="$arch" dpkg-shlibdeps -O -e"$binary" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[ -n "$shlibs" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies for $binary" >&2; exit 1; }
depends="$shlibs, libegl1, libgles2, libegl-mesa0, libgl1-mesa-dri, fonts-lato"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/games/orbcast"
mkdir -p "$root/DEBIAN"
installed_size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
cat >"$root/DEBIAN/control" <<CONTROL
Package: orbcast
Version: $version
Architecture: $arch
Maintainer: Orbcast developers <maintainers@users.noreply.c-seed-e9f1e97a.example>
Installed-Size: $installed_size
Depends: $depends
Section: games
Priority: optional
Description: side-view action game: conjure a magic sphere and throw enemies
 Orbcast is a single-player 3D action game for phones, seen from the side. Run
 over arena platforms with a finger, drag the on-screen joystick to conjure a
 growing magic sphere, and let go to burst it: every enemy within its reach is
 pulled in and thrown out. Coins buy hats and skins in a shop; everything is
 saved at once.
 .
 Plays with touch, a mouse, the keyboard or a game controller.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# The phone's budget: the stripped game at most 8 MB.
game_kb="$(du -k "$root/usr/games/orbcast" | cut -f1)"
[ "$game_kb" -le 8192 ] || { echo "make-deb: the stripped game is $game_kb kB, over its 8 MB budget" >&2; exit 1; }

deb="build/orbcast_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "built $deb ($(du -k "$deb" | cut -f1) kB, the game $game_kb kB stripped)"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "lintian: no errors in $deb"
