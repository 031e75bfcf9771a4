// The edition's fonts: one font configuration holding only the edition's own
// font files, so the pages draw the same on every machine, and a check of
// which characters a font cannot draw.
#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace pack {

// What each font draws. heading and small are also copied into the pack for
// the app's title banner.
enum class FontRole { arabic, translation, interface, interface_bold, heading, small };
constexpr std::array<FontRole, 6> font_roles = {FontRole::arabic,         FontRole::translation, FontRole::interface,
                                                FontRole::interface_bold, FontRole::heading,     FontRole::small};
const char* font_role_name(FontRole role);  // the key in edition.ini's [fonts]

class EditionFonts {
public:
    EditionFonts() = default;
    ~EditionFonts();
    EditionFonts(const EditionFonts&) = delete;
    EditionFonts& operator=(const EditionFonts&) = delete;

    // Adds a role's files, first choice first; false with `why` when a file
    // is not a font fontconfig can read.
    bool add(FontRole role, const std::vector<std::filesystem::path>& files, std::string& why);

    // A font description for the role at `pixels`, for Pango.
    PangoFontDescription* describe(FontRole role, double pixels) const;
    // The characters of `text` that none of the role's fonts hold, each once,
    // in order of appearance. Characters drawn as nothing (spaces, joiners,
    // direction marks) are not asked for.
    std::vector<char32_t> missing(FontRole role, const std::string& text) const;
    // The role's files, first choice first.
    const std::vector<std::filesystem::path>& files(FontRole role) const;
    // The role's family names, as fontconfig reads them: "Amiri".
    std::string family_names(FontRole role) const;

    // A new font map over the edition's fonts only; one per thread. Free it
    // with g_object_unref.
    PangoFontMap* new_font_map() const;

private:
    struct Role {
        std::vector<std::filesystem::path> files;
        std::vector<std::string> families;
        std::vector<FcCharSet*> charsets;
        bool bold = false;
    };
    Role& role(FontRole r) { return roles_[static_cast<std::size_t>(r)]; }
    const Role& role(FontRole r) const { return roles_[static_cast<std::size_t>(r)]; }

    FcConfig* config_ = nullptr;
    std::array<Role, font_roles.size()> roles_;
};

// A Pango context on a font map, with the options every picture of the pack
// is drawn with (grey antialiasing, unhinted metrics: the layout does not
// depend on the machine's settings).
PangoContext* new_context(PangoFontMap* map);

}  // namespace pack
