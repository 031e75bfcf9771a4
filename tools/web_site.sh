#!/bin/sh
# tools/web_site.sh BUILD PACK EDITION SITE: puts the content pack PACK, built
# from the edition whose source is EDITION, into the browser build's site SITE
# (which holds the page and the app), with the desktop tools of the build
# folder BUILD: the icons a phone installs it with (192 and 512 pixels, and
# the maskable form it crops to its own shape: the edition's own icon.png
# scaled down, or the painted icon in the edition's colours), the pack in its
# web forms, what the page may read of a pack (pack_rules.js), the fonts cut
# down to the glyphs its texts use, the web app manifest from the edition's
# name and colours, robots.txt, and last the service worker with the version
# and the list of the offline copy, computed from every file of the site as it
# then is, and the compressed copies beside the files. `make web` runs it; so does a test.
set -e
if [ $# -ne 4 ]; then
  echo "usage: tools/web_site.sh BUILD PACK EDITION SITE" >&2
  exit 2
fi
build=$1 pack=$2 edition=$3 site=$4
root=$(cd "$(dirname "$0")/.." && pwd)
python=${WEB_PYTHON:-/usr/bin/python3}
icon_sizes="192 512"
maskable_icon_sizes="512"

# The icons first, so that a bad icon.png stops the site before the long work.
rm -rf "$site/icons"
# shellcheck disable=SC2086
"$build/packaging/make_app_icon" --edition "$edition" "$site/icons" hadith-reader $icon_sizes
# shellcheck disable=SC2086
"$build/packaging/make_app_icon" --maskable --edition "$edition" "$site/icons" hadith-reader-maskable \
  $maskable_icon_sizes
cmake -DFOLDER="$site/pack" -DHOLDS=pack-index.txt -DRECORD=.hadith-web-pack -P "$root/tools/forget_unrecorded_folder.cmake"
cmake -DFOLDER="$site/pack" -DRECORD=.hadith-web-pack -P "$root/tools/forget_compressed_copies.cmake"
"$build/tools/hadith-web-pack" --web-forms "$pack" "$site/pack"
"$build/tools/hadith-web-rules" "$site"
rm -rf "$site/fonts"
"$python" "$root/tools/web_fonts.py" "$pack" "$site/fonts"
"$build/tools/hadith-web-manifest" "$edition" "$site"
printf 'User-agent: *\nAllow: /\n' > "$site/robots.txt"
cmake -DSITE="$site" -DWORKER="$root/src/platform/web/site/service-worker.js" -P "$root/tools/web_offline.cmake"
