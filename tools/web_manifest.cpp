// hadith-web-manifest EDITION SITE: writes SITE/manifest.webmanifest, the web
// app manifest that lets a phone install the browser build: the edition's
// name (the app's own when the edition names none),
// portrait and standalone, the theme colour of the edition (its bar's
// colour, as edition.ini or its defaults give it), the screen's own
// background behind the app (what the page shows around the canvas), and
// every icon painted into SITE/icons/ (make_app_icon's SIZExSIZE/apps/NAME.png;
// a NAME ending in -maskable is the maskable form).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/media_state.h"
#include "app/script.h"
#include "base/number.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "draw.h"
#include "edition.h"
#include "pack_folder.h"
#include "platform/renderer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* short_name = "Hadith";
constexpr const char* theme_colour_key = "colours.bar";
constexpr const char* edition_name_key = "edition.name";
constexpr const char* maskable_suffix = "-maskable";

struct Icon {
    int size;
    std::string src;
    bool maskable;
};

// The largest icon side a folder may name: no phone shows a larger one.
constexpr int max_icon_side = 16384;

// The icons under SITE/icons/, smallest first, the maskable ones last; false
// with the one line `why` for an icon a manifest cannot list.
bool icons_of(const fs::path& site, std::vector<Icon>& out, std::string& why) {
    const std::regex folder("([0-9]+)x\\1");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(site / "icons", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".png" || p.parent_path().filename() != "apps") continue;
        std::smatch m;
        const std::string size = p.parent_path().parent_path().filename().string();
        if (!std::regex_match(size, m, folder)) continue;
        const std::string src = p.lexically_relative(site).generic_string();
        // As a message shows it: a name that is not UTF-8 with '?' for each byte outside plain ASCII.
        const bool utf8 = base::valid_utf8_text(src);
        const std::string shown =
            utf8 ? p.string() : (site / "icons" / app::shown_word(p.lexically_relative(site / "icons").string())).string();
        const base::RegularFile file = base::open_regular_file(p.string());
        if (!file.is_open()) {
            why = shown + ": " + file.problem() + ", not an icon file";
            return false;
        }
        if (!utf8) {
            why = shown + ": the name is not UTF-8 text, which a manifest cannot list";
            return false;
        }
        const std::optional<int> side = base::parse_number(m[1].str(), 1, max_icon_side);
        if (!side) {
            why = p.parent_path().parent_path().string() + ": not an icon size (at most " + std::to_string(max_icon_side) +
                  "x" + std::to_string(max_icon_side) + ")";
            return false;
        }
        const std::string stem = p.stem().string();
        const bool maskable = stem.size() > std::string(maskable_suffix).size() &&
                              stem.compare(stem.size() - std::string(maskable_suffix).size(),
                                           std::string::npos, maskable_suffix) == 0;
        out.push_back({*side, src, maskable});
    }
    std::sort(out.begin(), out.end(), [](const Icon& a, const Icon& b) {
        return a.maskable != b.maskable ? b.maskable : a.size != b.size ? a.size < b.size : a.src < b.src;
    });
    return true;
}

std::string colour_of(platform::Color c) { return pack::colour_text(pack::Rgba{c.r, c.g, c.b}); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hadith-web-manifest EDITION SITE\n";
        return 2;
    }
    const fs::path edition_dir = argv[1], site = argv[2];
    pack::Problems problems;
    const pack::Edition edition = pack::load_edition(edition_dir, problems);
    if (!edition.whole) {
        for (const pack::Problem& p : problems) std::cerr << "hadith-web-manifest: " << p.text() << "\n";
        if (problems.empty()) std::cerr << "hadith-web-manifest: " << edition_dir.string() << ": cannot be read\n";
        return 1;
    }
    if (const std::string bad = edition.colour_problem(edition_dir, theme_colour_key); !bad.empty()) {
        std::cerr << "hadith-web-manifest: " << bad << "\n";
        return 1;
    }
    // A manifest's colour is opaque.
    pack::Rgba theme = edition.colour(theme_colour_key);
    theme.a = 255;
    std::vector<Icon> icons;
    std::string why;
    if (!icons_of(site, icons, why)) {
        std::cerr << "hadith-web-manifest: " << why << "\n";
        return 1;
    }
    if (icons.empty()) {
        std::cerr << "hadith-web-manifest: " << (site / "icons").string() << ": no icon painted there\n";
        return 1;
    }
    nlohmann::ordered_json manifest = {
        {"name", edition.text(edition_name_key).empty() ? std::string(app::app_display_name)
                                                         : edition.text(edition_name_key)},
        {"short_name", short_name},
        {"id", "./"},
        {"start_url", "./"},
        {"scope", "./"},
        {"display", "standalone"},
        {"orientation", "portrait"},
        {"theme_color", pack::colour_text(theme)},
        {"background_color", colour_of(platform::clear_color)},
        {"icons", nlohmann::ordered_json::array()},
    };
    for (const Icon& icon : icons) {
        const std::string size = std::to_string(icon.size) + "x" + std::to_string(icon.size);
        manifest["icons"].push_back(
            {{"src", icon.src}, {"sizes", size}, {"type", "image/png"}, {"purpose", icon.maskable ? "maskable" : "any"}});
    }
    // Written beside it under a name of this run's own, never through a link
    // nor over a file there, and renamed over it.
    const fs::path out = site / "manifest.webmanifest";
    tools::remove_stale_temporaries(out);
    const fs::path fresh = out.string() + ".tmp-" + std::to_string(::getpid());
    std::error_code ec;
    if (!tools::write_new_file(fresh, manifest.dump(2) + "\n", why) || (fs::rename(fresh, out, ec), ec)) {
        std::cerr << "hadith-web-manifest: cannot write " << out.string() << " (" << (ec ? ec.message() : why) << ")\n";
        if (ec) fs::remove(fresh, ec);
        return 1;
    }
    return 0;
}
