// The edition's own font configuration and its glyph coverage.
#include "fonts.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <set>

#include "base/regular_file.h"
#include "source_text.h"

namespace pack {

namespace {

// Characters that shape to nothing visible: no font needs a glyph for them.
bool drawn_as_nothing(char32_t c) {
    // Plain spaces are not in this list, so missing() skips those itself. U+200D, a joiner, falls
    // in 0x200b to 0x200f and gives true; a line break is below 0x20 and does too.
    return c < 0x20 || c == 0x7f || c == 0xad || c == 0x34f || c == 0x61c || (c >= 0x115f && c <= 0x1160) ||
           (c >= 0x180b && c <= 0x180f) || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x206f) || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff;
}

}  // namespace

const char* font_role_name(FontRole role) {
    switch (role) {
    case FontRole::arabic:
        return "arabic";
    case FontRole::translation:
        return "translation";
    case FontRole::interface:
        return "interface";
    case FontRole::interface_bold:
        return "interface_bold";
    case FontRole::heading:
        return "heading";
    case FontRole::small:
        return "small";
    }
    // Reached only by a value outside the enum, since each role returns from its own case.
    return "";
}

// The charsets are references taken in add(), so each is given back here. The configuration is
// null when add() was never called.
EditionFonts::~EditionFonts() {
    for (Role& r : roles_) {
        for (FcCharSet* c : r.charsets) FcCharSetDestroy(c);
    }
    if (config_) FcConfigDestroy(config_);
}

// Files are taken in the order given, and that order becomes the order of preference. A failure
// stops at the bad file and undoes nothing: the files before it stay in the role and in the
// configuration.
bool EditionFonts::add(FontRole which, const std::vector<std::filesystem::path>& files, std::string& why) {
    // A configuration made this way starts empty, without the system's fonts, and all roles share
    // it.
    if (!config_) config_ = FcConfigCreate();
    Role& r = role(which);
    // For a bold role this value lasts only while no file has been read; the loop sets it again
    // from the file's weight.
    r.bold = which == FontRole::interface_bold || which == FontRole::heading;
    for (const std::filesystem::path& file : files) {
        // The font library opens and reads the file as it finds it: a FIFO
        // there would hold it for good.
        const base::RegularFile opened = base::open_regular_file(file.string());
        if (!opened.is_open()) {
            why = file.string() + ": " + opened.problem();
            return false;
        }
        int count = 0;
        // The pattern belongs to this function, but `family` and `charset` point into it. Both
        // must therefore be copied before FcPatternDestroy, and neither may be used after it.
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
        FcChar8* family = nullptr;
        FcCharSet* charset = nullptr;
        if (!pattern || FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) {
            if (pattern) FcPatternDestroy(pattern);
            why = file.string() + " is not a font file that can be read";
            return false;
        }
        // Stays regular when the file states no weight. A demibold file, 180 on fontconfig's
        // scale, is below bold at 200, so it does not make the role bold.
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
        // A bold role drawn with a bold file asks for bold; with a regular
        // file it asks for that file's own weight.
        if (which == FontRole::interface_bold || which == FontRole::heading) r.bold = weight >= FC_WEIGHT_BOLD;
        r.families.push_back(reinterpret_cast<const char*>(family));
        r.charsets.push_back(FcCharSetCopy(charset));
        r.files.push_back(file);
        FcPatternDestroy(pattern);
        if (!FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            why = file.string() + " cannot be added to the fonts";
            return false;
        }
    }
    return true;
}

// The caller frees the result with pango_font_description_free. The size is absolute, in Pango
// units: 20 pixels become 20 * 1024 = 20480, and the context's resolution does not scale them.
PangoFontDescription* EditionFonts::describe(FontRole which, double pixels) const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family_names(which).c_str());
    pango_font_description_set_weight(d, role(which).bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    return d;
}

// Text that is not valid UTF-8 gives an empty result, the same as text that is fully covered. A
// role without files holds nothing, so all its drawable characters come back.
std::vector<char32_t> EditionFonts::missing(FontRole which, const std::string& text) const {
    std::vector<char32_t> cps, out;
    if (!decode_utf8(text, cps)) return out;
    std::set<char32_t> seen;
    const Role& r = role(which);
    for (char32_t c : cps) {
        // insert() reports whether the character is new, so a repeated one is looked up and listed
        // once: "abab" asks for a and b.
        if (c == ' ' || drawn_as_nothing(c) || !seen.insert(c).second) continue;
        const bool held = std::any_of(r.charsets.begin(), r.charsets.end(),
                                      [c](FcCharSet* set) { return FcCharSetHasChar(set, c); });
        if (!held) out.push_back(c);
    }
    return out;
}

const std::vector<std::filesystem::path>& EditionFonts::files(FontRole which) const { return role(which).files; }

// Pango reads a comma-separated family as a list of preferences, so a character the first font
// lacks can come from the next. Empty for a role without files.
std::string EditionFonts::family_names(FontRole which) const {
    std::string out;
    for (const std::string& f : role(which).families) out += (out.empty() ? "" : ",") + f;
    return out;
}

// The FreeType kind is asked for because it is built on fontconfig, which the cast below relies
// on. If no file was ever added, the map keeps fontconfig's default configuration.
PangoFontMap* EditionFonts::new_font_map() const {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map && config_) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config_);
    return map;
}

// The caller owns the context and releases it with g_object_unref. Pango copies the options, so
// they can be destroyed at once. The resolution matters to sizes given in points, not to the
// absolute sizes of EditionFonts::describe.
PangoContext* new_context(PangoFontMap* map) {
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96);
    return context;
}

}  // namespace pack
