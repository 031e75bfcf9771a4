#include "content/content_pack.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "base/number.h"
#include "base/regular_file.h"
#include "base/text_file.h"
#include "base/utf8.h"
#include "content/catalogue.h"
#include "content/image_rules.h"
#include "content/image_sizes_ahead.h"
#include "content/pack_catalogue.h"
#include "platform/url_check.h"

namespace content {

namespace {

// The most pixels an image may have: 64 MB decoded, over ten screens.
constexpr long long max_image_pixels = 4096LL * 4096;
// Titles are cut to this many bytes.
constexpr std::size_t max_title_bytes = 512;
// Bad lines of a layout said one by one; the rest are counted in one line.
constexpr std::size_t max_bad_lines_said = 10;
// An address is at most max_url_length bytes; the file holds one line.
constexpr std::size_t max_contact_bytes = platform::max_url_length + 2;

// A place in a layout lies strictly within this distance of the screen's origin.
constexpr double max_layout_place = 100000;

bool parse_place(const std::string& word, double& out) {
    static const double bound = std::nextafter(max_layout_place, 0.0);
    return base::parse_number(word, -bound, bound, out);
}

}  // namespace

std::vector<std::string> bad_lines_said(const std::string& file, const std::vector<int>& bad, const std::string& what) {
    std::vector<std::string> said;
    for (std::size_t i = 0; i < bad.size() && i < max_bad_lines_said; ++i)
        said.push_back(file + ": line " + std::to_string(bad[i]) + " is " + what);
    if (bad.size() > max_bad_lines_said)
        said.push_back(file + ": " + std::to_string(bad.size() - max_bad_lines_said) + " more lines are " + what);
    return said;
}

std::string layout_file(std::string_view screen) { return "layouts/" + std::string(screen) + ".layout"; }

bool valid_kind_name(std::string_view kind) {
    if (kind.empty() || kind.size() > 64) return false;
    for (char c : kind) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

Catalogue load_pack_catalogue(const std::string& root, std::string& problem) {
    problem.clear();
    const base::TextFile own = base::read_text_file(root + "/" + pack_catalogue_file, max_pack_catalogue_bytes);
    if (own.status == base::TextFile::Status::missing) return Catalogue();
    if (!own.read()) {
        problem = std::string(pack_catalogue_file) + ": " + own.problem();
        return Catalogue();
    }
    auto records = read_pack_catalogue(own.text, problem);
    return records ? Catalogue(std::move(*records)) : Catalogue();
}

scene::Layout parse_layout(const std::string& text, std::vector<int>* bad_lines, std::size_t* left_out) {
    scene::Layout layout;
    if (left_out) *left_out = 0;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string kind, xs, ys, extra;
        words >> kind >> xs >> ys;
        scene::LayoutEntry entry;
        if (!valid_kind_name(kind) || !parse_place(xs, entry.x) || !parse_place(ys, entry.y) || (words >> extra)) {
            if (bad_lines) bad_lines->push_back(number);
            continue;
        }
        if (layout.entries.size() == max_layout_elements) {
            if (left_out) ++*left_out;
            continue;
        }
        entry.kind = kind;
        entry.line = number;
        layout.entries.push_back(std::move(entry));
    }
    return layout;
}

std::vector<std::string> parse_titles(const std::string& text) {
    std::vector<std::string> titles(43);
    std::istringstream in(text);
    std::string line;
    for (int n = 1; n <= 42 && std::getline(in, line); ++n) {
        // Every carriage return at the end goes: a stray one would draw as a glyph.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        titles[static_cast<std::size_t>(n)] = line;
    }
    return titles;
}

std::map<std::string, std::string> parse_overlay_parts(const std::string& text) {
    std::map<std::string, std::string> parts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string overlay, part, extra;
        words >> overlay >> part;
        // Only a segment overlay with a plain element name for its part counts.
        if (!valid_kind_name(overlay) || !valid_kind_name(part) || (words >> extra)) continue;
        if (segment_of_overlay(overlay) == 0) continue;
        parts[overlay] = part;
    }
    return parts;
}

std::optional<platform::Size> png_size(const std::string& path) {
    std::optional<platform::Size> size = read_png_header(path).size;
    if (size && (size->w > max_png_side || size->h > max_png_side)) size.reset();
    return size;
}

ContentPack::ContentPack(std::string root) : root_(std::move(root)) {
    std::string problem;
    // A folder in the way or one that cannot be read is said once; a missing
    // one leaves each image to be said missing as it is asked for.
    images_folder_problem_ = base::folder_problem(root_ + "/images");
    if (images_folder_problem_ == "missing") images_folder_problem_.clear();
    if (!images_folder_problem_.empty()) report_once("images/: " + images_folder_problem_ + "; no image can be shown");
    catalogue_ = load_pack_catalogue(root_, problem);
    if (!problem.empty()) report_once(problem + "; the built-in catalogue is used");

    const base::TextFile titles = base::read_text_file(root_ + "/" + titles_file, max_pack_text_bytes);
    if (titles.read()) {
        titles_ = parse_titles(titles.text);
        int empty = 0;
        for (int n = 1; n <= 42; ++n) {
            std::string& t = titles_[static_cast<std::size_t>(n)];
            if (!base::valid_utf8_text(t)) {
                // A font draws a NUL or broken bytes as blanks or boxes: no title is better.
                t.clear();
                report_once("titles.txt: title " + std::to_string(n) + " is not UTF-8 text (or holds a NUL byte); not shown");
            }
            empty += t.empty();
            if (t.size() <= max_title_bytes) continue;
            // Drawing a huge line of text costs seconds a frame; no banner holds
            // more than two short lines anyway. The cut keeps whole UTF-8 characters.
            std::size_t cut = max_title_bytes;
            while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xc0) == 0x80) --cut;
            t.resize(cut);
            report_once("titles.txt: title " + std::to_string(n) + " is longer than " +
                        std::to_string(max_title_bytes) + " bytes; cut");
        }
        if (empty > 0) report_once("titles.txt: " + std::to_string(empty) + " of the 42 titles are empty");
    } else {
        report_once(std::string(titles_file) + ": " + titles.problem());
    }
    words_ = PackWords(root_);
    if (!words_.absence().empty()) std::cerr << "hadith-reader: content: " << words_.absence() << "\n";
    hadith_words(0);
    // Optional: without it the contact icon opens nothing.
    std::string contact_problem;
    contact_url_ = read_contact_url(root_, contact_problem);
    if (!contact_problem.empty()) report_once(contact_problem);
    // Optional: without it the media controls show the app's name.
    std::string edition_problem;
    edition_name_ = read_edition_name(root_, edition_problem);
    if (!edition_problem.empty()) report_once(edition_problem);
    // Optional: without it every overlay stays where it was created.
    const base::TextFile overlays = base::read_text_file(root_ + "/" + overlays_file, max_pack_text_bytes);
    if (overlays.read()) {
        overlay_parts_ = parse_overlay_parts(overlays.text);
    } else if (overlays.status != base::TextFile::Status::missing) {
        report_once(std::string(overlays_file) + ": " + overlays.problem());
    }
    for (std::string_view screen_name : screens) {
        const std::string screen(screen_name);
        const std::string file = layout_file(screen);
        const base::TextFile layout = base::read_text_file(root_ + "/" + file, max_pack_text_bytes);
        if (!layout.read()) {
            report_once(file + ": " + layout.problem());
            continue;
        }
        std::vector<int> bad;
        std::size_t left_out = 0;
        layouts_[screen] = parse_layout(layout.text, &bad, &left_out);
        if (left_out > 0) {
            report_once(file + ": more than " + std::to_string(max_layout_elements) + " elements; the last " +
                        std::to_string(left_out) + " are left out");
        }
        for (const std::string& line : bad_lines_said(file, bad, "not 'kind x y'")) report_once(line);
    }
}

namespace {

// The first line of a one-line text file of the pack, without its line end.
// `there` is false when the file is missing (no problem) or cannot be read
// (`problem` says why).
std::string first_line_of(const std::string& root, const std::string& file, std::size_t limit, std::string& problem,
                          bool& there) {
    const base::TextFile text = base::read_text_file(root + "/" + file, limit);
    there = text.read();
    if (!there) {
        if (text.status != base::TextFile::Status::missing) problem = file + ": " + text.problem();
        return "";
    }
    std::string line = text.text.substr(0, text.text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// The address is checked here as the browser launcher would check it, so that
// a bad one is said at the start rather than silently refused at a touch.
std::string read_contact_url(const std::string& root, std::string& problem) {
    const std::string file = pack_contact_file;
    bool there = false;
    const std::string url = first_line_of(root, file, max_contact_bytes, problem, there);
    if (!there) return "";
    if (!platform::url_is_safe(url)) {
        problem = file + ": line 1 is not an address https://host[:port][/path] in plain ASCII; the contact icon opens nothing";
        return "";
    }
    return url;
}

std::string read_edition_name(const std::string& root, std::string& problem) {
    const std::string file = pack_edition_file;
    bool there = false;
    const std::string name = first_line_of(root, file, max_pack_text_bytes, problem, there);
    if (!there) return "";
    if (name.size() > max_edition_name_bytes) {
        problem = file + ": line 1 is longer than " + std::to_string(max_edition_name_bytes) + " bytes; not shown";
        return "";
    }
    if (!base::valid_utf8_text(name)) {
        problem = file + ": line 1 is not UTF-8 text; not shown";
        return "";
    }
    // The media controls show it as it is: a control or direction character would break or turn it.
    if (const std::optional<char32_t> c = base::first_control_character(name)) {
        problem = file + ": line 1 holds the control character " + base::code_point_name(*c) + "; not shown";
        return "";
    }
    return name;
}

std::optional<platform::Size> ContentPack::image_size(const std::string& image) const {
    const std::optional<platform::Size> found = found_image_size(image);
    auto page = page_sizes_.find(image);
    if (page == page_sizes_.end()) return found;
    if (!found) return page->second;
    if (found->w != page->second.w) {
        report_once("images/" + image + ".png: " + std::to_string(found->w) + " px wide; a page is " +
                    std::to_string(page->second.w));
    }
    return platform::Size{std::max(found->w, page->second.w), found->h};
}

void ContentPack::read_image_sizes_ahead() {
    if (on_disk() && !sizes_ahead_) sizes_ahead_ = std::make_shared<const ImageSizesAhead>(root_ + "/images");
}

bool ContentPack::image_sizes_read_ahead() const { return sizes_ahead_ && sizes_ahead_->done(); }

std::string ContentPack::image_size_problem(const std::string& image, platform::Size size) const {
    auto role = image_roles_.find(image);
    if (role != image_roles_.end()) {
        const std::string problem = content::image_size_problem(role->second, size);
        if (!problem.empty()) return problem + "; not shown";
    }
    // Decoding it would take gigabytes: a phone would end the app.
    if (static_cast<long long>(size.w) * size.h > max_image_pixels)
        return std::to_string(size.w) + "x" + std::to_string(size.h) + " pixels is too large to load";
    return {};
}

std::optional<platform::Size> ContentPack::found_image_size(const std::string& image) const {
    auto it = sizes_.find(image);
    if (it != sizes_.end()) return it->second;
    std::optional<platform::Size> size;
    if (on_disk()) {
        std::optional<PngHeader> read;
        auto listed = listed_sizes_.find(image);
        if (listed != listed_sizes_.end()) read = PngHeader{listed->second, ""};
        if (!read && sizes_ahead_) read = sizes_ahead_->find(image);
        if (!read) read = read_png_header(image_path(image));
        size = read->size;
        const std::string file = "images/" + image + ".png";
        const std::string problem = size ? image_size_problem(image, *size) : std::string();
        if (!problem.empty()) {
            report_once(file + ": " + problem);
            size.reset();
        } else if (!size && !imageless_.count(image)) {
            // A folder that cannot be read was said once for all its images.
            if (images_folder_problem_.empty()) report_once(file + ": " + read->problem);
        }
    }
    sizes_.emplace(image, size);
    return size;
}

const scene::Layout* ContentPack::layout(const std::string& screen) const {
    auto it = layouts_.find(screen);
    return it == layouts_.end() ? nullptr : &it->second;
}

const std::string& ContentPack::title(int hadith) const {
    static const std::string none;
    return hadith >= 1 && hadith <= 42 ? titles_[static_cast<std::size_t>(hadith)] : none;
}

const std::string& ContentPack::overlay_part(const std::string& overlay) const {
    static const std::string none;
    auto it = overlay_parts_.find(overlay);
    return it == overlay_parts_.end() ? none : it->second;
}

void ContentPack::set_title(int hadith, std::string title) {
    if (hadith >= 1 && hadith <= 42) titles_[static_cast<std::size_t>(hadith)] = std::move(title);
}

std::string ContentPack::image_path(const std::string& image) const { return root_ + "/images/" + image + ".png"; }

std::string ContentPack::sound_path(int sound_id) const {
    const std::string stem = "sounds/" + std::to_string(sound_id);
    for (const char* ext : sound_extensions) {
        const std::string path = root_ + "/" + stem + ext;
        const base::RegularFile file = base::open_regular_file(path);
        if (file.is_open()) return path;
        // Something other than a file under a sound's name is named for what it is.
        if (file.status() != base::RegularFile::Status::missing) {
            report_once(stem + ext + ": " + file.problem());
            return {};
        }
    }
    report_once(stem + ".ogg or .wav: missing");
    return {};
}

std::string ContentPack::font_path(platform::Font font) const {
    return root_ + (font == platform::Font::small ? "/fonts/small.ttf" : "/fonts/heading.ttf");
}

void ContentPack::report_once(const std::string& what) const {
    if (!reported_.insert(what).second) return;
    problems_.push_back(what);
    std::cerr << "hadith-reader: content: " << what << "\n";
}

std::string one_line_title(const std::string& title) {
    std::string out;
    for (char c : title) {
        if (c == '#') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

const HadithWords* ContentPack::hadith_words(int hadith) const {
    const HadithWords* words = words_.hadith(hadith);
    for (; words_problems_told_ < words_.problems().size(); ++words_problems_told_)
        report_once(words_.problems()[words_problems_told_]);
    return words;
}

}  // namespace content
