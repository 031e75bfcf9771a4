#!/usr/bin/env bash
# Checks the app as it is installed: into a temporary DESTDIR (the files, the
# desktop entry, the metainfo), then as a .deb (lintian, apt-get install, a
# headless run of the installed binary on the installed pack, removal). The
# machine is left with the packages it had.
#
#   packaging/check-install.sh [BUILD_DIR]     as root; BUILD_DIR defaults to build
#
# `make check-install` installs the tools it needs, builds, then runs it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
package=hadith-reader

say() { echo "check-install: $*"; }
fail() {
    echo "check-install: $*" >&2
    exit 1
}

for tool in cmake desktop-file-validate appstreamcli lintian dpkg-shlibdeps file apt-get; do
    command -v "$tool" > /dev/null || fail "$tool is missing (make check-install installs what it needs)"
done
[ "$(id -u)" = 0 ] || fail "installs and removes a package: run it as root"
installed_packages() { dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' | awk '$2 ~ /^ii/ {print $1}' | sort; }
if installed_packages | grep -qx "$package:.*"; then
    fail "$package is installed already; this check would replace it and then remove it"
fi

work=$(mktemp -d)
# apt reads the .deb as its own unprivileged user.
chmod 755 "$work"
before=$(installed_packages)
deb_installed=false
cleanup() {
    if $deb_installed; then apt-get remove --purge -y -qq "$package" > /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- Into a temporary DESTDIR ---------------------------------------------
dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr > "$work/install.log"
usr=$dest/usr
for file in bin/hadith-reader bin/hadith-content-check share/hadith-reader/content/layouts/menu.layout \
    share/man/man1/hadith-reader.1.gz share/doc/hadith-reader/copyright share/doc/hadith-reader/changelog.Debian.gz \
    share/doc/hadith-reader/editions.md share/doc/hadith-reader/platforms.md; do
    [ -f "$usr/$file" ] || fail "the install has no $file"
done
# What only the Debian package needs stays out of a plain install.
[ ! -e "$usr/share/lintian" ] || fail "a plain install has share/lintian, which only the package needs"
# Every installed program has its manual page.
for program in "$usr"/bin/*; do
    [ -f "$usr/share/man/man1/$(basename "$program").1.gz" ] || fail "the install has no manual page of $(basename "$program")"
done
shopt -s nullglob
desktop=("$usr"/share/applications/*.desktop)
metainfo=("$usr"/share/metainfo/*.metainfo.xml)
icons=("$usr"/share/icons/hicolor/*/apps/"$package".png)
shopt -u nullglob
[ ${#desktop[@]} = 1 ] || fail "the install has ${#desktop[@]} desktop entries, not one"
[ ${#metainfo[@]} = 1 ] || fail "the install has ${#metainfo[@]} metainfo files, not one"
[ -f "$usr/share/icons/hicolor/48x48/apps/$package.png" ] || fail "the install has no 48x48 icon"
# Each icon is the size its folder says.
for icon in "${icons[@]}"; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file -b "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "$icon is not a ${size} PNG: $(file -b "$icon")"
done
say "installed into a DESTDIR: ${#icons[@]} icon sizes, $(find "$usr/share/hadith-reader/content" -type f | wc -l) content files"

desktop-file-validate "${desktop[0]}"
grep -qx "Icon=$package" "${desktop[0]}" || fail "the desktop entry does not name the icon $package"
appstreamcli validate --no-net "${metainfo[0]}"
# Every screenshot the metainfo names is one of the project's pictures.
for name in $(sed -n 's#.*<image>.*/\([^/<]*\)</image>.*#\1#p' "${metainfo[0]}"); do
    [ -f "$root/docs/screens/$name" ] || fail "the metainfo names a screenshot docs/screens/$name that does not exist"
done

# --- The Debian package ---------------------------------------------------
rm -rf "$build/package"
cmake --build "$build" --target package > "$work/package.log" || { cat "$work/package.log"; fail "make package failed"; }
shopt -s nullglob
debs=("$build"/package/"$package"_*.deb)
shopt -u nullglob
[ ${#debs[@]} = 1 ] || fail "make package made ${#debs[@]} packages, not one"
deb=$work/$(basename "${debs[0]}")
cp "${debs[0]}" "$deb"
chmod 644 "$deb"
say "built $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | grep "usr/share/lintian/overrides/$package\$" > /dev/null || fail "the package has no lintian overrides"
lintian --fail-on error "$deb" || fail "lintian found errors in $(basename "$deb")"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/apt.log" || { cat "$work/apt.log"; fail "apt-get install failed"; }
deb_installed=true

# The menu starts the app with the desktop entry's Exec line.
entry=/usr/share/applications/$(basename "${desktop[0]}")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$(command -v "$exec_line")" = /usr/bin/$package ] || fail "the Exec line '$exec_line' does not start /usr/bin/$package"
run() {
    env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$exec_line" "$@"
}
mkdir -p "$work/home" "$work/shots"
printf 'tap @btn_start\nwait 2\ntap @btn_hadith01\nwait 40\nshot opened\n' > "$work/open.script"
run --data-dir "$work/data" --script "$work/open.script" --shots "$work/shots" 2> "$work/run.err" ||
    { cat "$work/run.err"; fail "the installed app's scripted run failed"; }
if grep -v '^CRITICAL' "$work/run.err" | grep -q .; then
    cat "$work/run.err"
    fail "the installed app complained about its installed pack"
fi
[ -s "$work/shots/opened.png" ] || fail "the installed app took no shot"
grep -q '"hadith": 1,' "$work/shots/opened.json" || fail "the shot does not show hadith 1"
# Without --data-dir the settings go to the per-user folder.
printf 'wait 1\n' > "$work/wait.script"
run --script "$work/wait.script" --shots "$work/shots" 2> "$work/run.err" || { cat "$work/run.err"; fail "a run without --data-dir failed"; }
[ -d "$work/home/.local/share/$package" ] || fail "a run without --data-dir made no per-user folder"
say "the installed app ran on the installed pack and took its shot"

apt-get remove --purge -y -qq "$package" > "$work/apt.log" || { cat "$work/apt.log"; fail "apt-get remove failed"; }
deb_installed=false
[ ! -e /usr/bin/$package ] && [ ! -e /usr/share/$package ] || fail "files are left after removing $package"
# Whatever apt-get brought in with the package goes again.
added=$(comm -13 <(echo "$before") <(installed_packages))
if [ -n "$added" ]; then
    # shellcheck disable=SC2086
    apt-get remove --purge -y -qq $added > "$work/apt.log" || { cat "$work/apt.log"; fail "cannot remove $added"; }
fi
[ "$before" = "$(installed_packages)" ] || fail "the installed packages differ from before the check"
say "removed $package; the installed packages are as before"
