#!/usr/bin/python3
"""web_fonts.py PACK OUT: the pack's fonts as the site serves them.

Each font of PACK/fonts/ (heading.ttf, small.ttf) is cut down to the glyphs
of the characters the app draws as text (the titles, and the favourites
screen's heading: src/favourites/favourites.cpp) with every layout feature
kept, so Arabic is still shaped, and written as OUT/NAME.woff2. A character
beyond them is drawn by the browser in its own font. Needs Debian's
python3-fonttools and python3-brotli.
"""
import os
import sys

# The words the app itself draws as text, beside the pack's titles.
APP_WORDS = "Favourites"


def characters(pack):
    with open(os.path.join(pack, "titles.txt"), encoding="utf-8", errors="replace") as f:
        text = f.read()
    # '#' breaks a title's lines; it is never drawn.
    chars = {c for c in text + APP_WORDS if c.isprintable() and c != "#"}
    return "".join(sorted(chars | {" "}))


def main():
    if len(sys.argv) != 3:
        print("usage: web_fonts.py PACK OUT", file=sys.stderr)
        return 2
    pack, out = sys.argv[1], sys.argv[2]
    try:
        import logging
        from fontTools import subset
        # Its notes on tables it drops (a font maker's own) are not the user's matter.
        logging.getLogger("fontTools").setLevel(logging.ERROR)
    except ImportError:
        print("web_fonts.py: fontTools is missing (Debian's python3-fonttools)", file=sys.stderr)
        return 1
    try:
        text = characters(pack)
    except OSError as e:
        print(f"web_fonts.py: {pack}/titles.txt: cannot be read ({e.strerror})", file=sys.stderr)
        return 1
    fonts = os.path.join(pack, "fonts")
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(fonts)) if os.path.isdir(fonts) else []:
        stem, ext = os.path.splitext(name)
        if ext.lower() not in (".ttf", ".otf"):
            continue
        options = subset.Options()
        options.flavor = "woff2"
        options.layout_features = ["*"]
        options.notdef_outline = True
        try:
            font = subset.load_font(os.path.join(fonts, name), options)
            subsetter = subset.Subsetter(options)
            subsetter.populate(text=text)
            subsetter.subset(font)
            target = os.path.join(out, stem + ".woff2")
            subset.save_font(font, target + ".tmp", options)
            os.replace(target + ".tmp", target)
        except Exception as e:  # a font fontTools cannot read or write
            print(f"web_fonts.py: fonts/{name}: cannot be cut down ({e})", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
