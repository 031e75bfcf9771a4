// hadith-web-manifest EDITION SITE: writes SITE/manifest.webmanifest, the web
// app manifest that lets a phone install the browser build: the app's name,
// portrait and standalone, the theme colour of the edition (its bar's
// colour, as edition.ini or its defaults give it), the screen's own
// background behind the app (what the page shows around the canvas), and
// every icon painted into SITE/icons/ (make_app_icon's SIZExSIZE/apps/NAME.png;
// a NAME ending in -maskable is the maskable form).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "app/media_state.h"
#include "draw.h"
#include "edition.h"
#include "platform/renderer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* short_name = "Hadith";
constexpr const char* theme_colour_key = "colours.bar";
constexpr const char* maskable_suffix = "-maskable";

struct Icon {
    int size;
    std::string src;
    bool maskable;
};

// The icons under SITE/icons/, smallest first, the maskable ones last.
std::vector<Icon> icons_of(const fs::path& site) {
    std::vector<Icon> out;
    const std::regex folder("([0-9]+)x\\1");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(site / "icons", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".png" || p.parent_path().filename() != "apps") continue;
        std::smatch m;
        const std::string size = p.parent_path().parent_path().filename().string();
        if (!std::regex_match(size, m, folder)) continue;
        const std::string stem = p.stem().string();
        const bool maskable = stem.size() > std::string(maskable_suffix).size() &&
                              stem.compare(stem.size() - std::string(maskable_suffix).size(),
                                           std::string::npos, maskable_suffix) == 0;
        out.push_back({std::stoi(m[1]), fs::relative(p, site).generic_string(), maskable});
    }
    std::sort(out.begin(), out.end(), [](const Icon& a, const Icon& b) {
        return a.maskable != b.maskable ? b.maskable : a.size != b.size ? a.size < b.size : a.src < b.src;
    });
    return out;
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
    pack::Rgba theme;
    if (!pack::parse_colour(edition.text(theme_colour_key), theme)) {
        std::cerr << "hadith-web-manifest: " << (edition_dir / edition.where(theme_colour_key)).string() << ": "
                  << theme_colour_key << " '" << edition.text(theme_colour_key)
                  << "' is not a colour #rrggbb or #rrggbbaa\n";
        return 1;
    }
    // A manifest's colour is opaque.
    theme.a = 255;
    const std::vector<Icon> icons = icons_of(site);
    if (icons.empty()) {
        std::cerr << "hadith-web-manifest: " << (site / "icons").string() << ": no icon painted there\n";
        return 1;
    }
    nlohmann::ordered_json manifest = {
        {"name", app::app_display_name},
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
    const fs::path out = site / "manifest.webmanifest";
    const fs::path fresh = out.string() + ".tmp";
    std::ofstream file(fresh, std::ios::trunc);
    file << manifest.dump(2) << "\n";
    file.close();
    std::error_code ec;
    if (!file || (fs::rename(fresh, out, ec), ec)) {
        std::cerr << "hadith-web-manifest: cannot write " << out.string() << "\n";
        fs::remove(fresh, ec);
        return 1;
    }
    return 0;
}
