// The content checker: walks a pack the way the app will use it and names
// every asset that is missing or that the app could not use.
#include "app/sdl/content_check.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "app/app.h"
#include "app/sdl/sound_length.h"
#include "bar/kinds.h"
#include "base/regular_file.h"
#include "base/text_file.h"
#include "base/utf8.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "content/image_rules.h"
#include "content/pack_words.h"
#include "content/rules.h"
#include "platform/sdl/png_decoder.h"
#include "platform/sdl/sdl_file.h"
#include "reader/kinds.h"

namespace app {

namespace {

using content::Catalogue;
using content::HadithRecord;
using content::TitleForm;

using content::screen_height;
using content::screen_width;
using content::small_title_line_max;
using content::stopper_max_width;
using content::title_line_max;
// The probe point and the drop are cut to whole pixels here, because check_image compares them
// with pixel counts and the reader check prints the drop in its message.
constexpr int probe_x = static_cast<int>(content::probe_x(screen_width));
constexpr int probe_y = static_cast<int>(content::probe_y);
constexpr int favourite_drop = static_cast<int>(content::favourite_drop);
// Bad lines of a layout named one by one; the rest are counted in one line.
constexpr std::size_t max_bad_lines_said = 10;


// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// counts as no folder.
bool is_dir(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Counts code points by skipping continuation bytes, those of the form 10xxxxxx: the two bytes C3
// A9 count as one character. A combining mark counts as a character of its own. The count means
// something only for valid UTF-8, so check_titles tests that first.
std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// getline yields no part after a final separator, so one is added by hand: "a#" gives "a" and "",
// which lets check_titles report the empty second line instead of taking the title for a single
// line. An empty string gives no parts at all.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

class Checker {
public:
    // Members are initialised in the order they are declared, not the order written here. The
    // catalogue is loaded from the parameter `dir` before dir_ moves the string away, so dir_ must
    // stay declared after catalogue_.
    Checker(std::string dir, std::ostream& report)
        : catalogue_(content::load_pack_catalogue(dir, catalogue_problem_)),
          rules_(pack_rules(catalogue_)),
          dir_(std::move(dir)),
          report_(report) {}

    int run() {
        if (!is_dir(dir_)) {
            problem(dir_ + ": not a folder");
            return 1;
        }
        // A catalogue.json the app cannot use leaves the built-in table in force.
        if (!catalogue_problem_.empty()) problem(catalogue_problem_ + "; the built-in catalogue is used");
        // Every kind the app knows that draws an image may be shown, so each
        // needs its image; elements that exist only for their handlers draw nothing.
        check_titles();
        std::set<std::string> images;
        for (const auto& [kind, has_image] : rules_.kinds) {
            if (has_image) images.insert(kind);
        }
        check_layouts();
        check_images(images);
        check_sounds();
        check_fonts();
        check_overlay_parts();
        check_reader_geometry();
        check_words();
        std::string contact_problem;
        content::read_contact_url(dir_, contact_problem);
        if (!contact_problem.empty()) problem(contact_problem);
        std::string edition_problem;
        content::read_edition_name(dir_, edition_problem);
        if (!edition_problem.empty()) problem(edition_problem);
        if (problems_ == 0) {
            report_ << "content OK: " << dir_ << " (" << images.size() << " images, " << sounds_ << " sounds)\n";
            return 0;
        }
        report_ << problems_ << " problem(s) in " << dir_ << "\n";
        return 1;
    }

private:
    // Counts and writes without a lock, so it must be called from one thread only. The decoding
    // threads leave their errors in the results for that reason.
    void problem(const std::string& line) {
        ++problems_;
        report_ << line << "\n";
    }

    void check_titles() {
        const base::TextFile titles = base::read_text_file(dir_ + "/titles.txt", content::max_pack_text_bytes);
        if (!titles.read()) {
            problem("titles.txt: " + titles.problem());
            return;
        }
        std::vector<std::string> lines = split(titles.text, '\n');
        for (int n = 1; n <= content::hadith_count; ++n) {
            // Title n stands on line n of the file. The record is used without a test, so the
            // catalogue must hold every number from 1 to hadith_count.
            const HadithRecord& r = *catalogue_.find(n);
            // A file with too few lines gives an empty title for each number past its end, so each
            // of them is reported as missing by its number.
            std::string title = static_cast<std::size_t>(n) <= lines.size() ? lines[static_cast<std::size_t>(n - 1)] : "";
            while (!title.empty() && title.back() == '\r') title.pop_back();
            const std::string where = "titles.txt: title " + std::to_string(n);
            if (title.empty()) {
                problem(where + ": missing");
                continue;
            }
            // Comes before the title is split and measured, since utf8_length only looks for
            // continuation bytes and would give a meaningless count for broken text.
            if (!base::valid_utf8_text(title)) {
                problem(where + ": not UTF-8 text (or holds a NUL byte)");
                continue;
            }
            const std::vector<std::string> parts = split(title, '#');
            const std::size_t max = r.title_form == TitleForm::two_lines_small ? small_title_line_max : title_line_max;
            // The title is not empty here, so there is at least one part. A wrong number of parts
            // ends the check of this title, as the length limit belongs to the form it failed to
            // keep.
            if (r.title_form == TitleForm::one_line && parts.size() != 1) {
                problem(where + ": must be one line, without '#'");
                continue;
            }
            if (r.title_form != TitleForm::one_line && parts.size() != 2) {
                problem(where + ": must be two lines split by one '#'");
                continue;
            }
            for (const std::string& line : parts) {
                if (line.empty()) problem(where + ": has an empty line");
                if (utf8_length(line) > max) {
                    problem(where + ": a line of " + std::to_string(utf8_length(line)) + " characters, at most " +
                            std::to_string(max) + " fit");
                }
            }
        }
    }

    // Every screen's layout must read cleanly, name only kinds the app knows,
    // and place the elements no handler creates on that screen.
    void check_layouts() {
        for (std::string_view screen_name : content::ContentPack::screens) {
            const std::string screen(screen_name);
            const std::string file = "layouts/" + screen + ".layout";
            const base::TextFile source = base::read_text_file(dir_ + "/" + file, content::max_pack_text_bytes);
            if (!source.read()) {
                problem(file + ": " + source.problem());
                continue;
            }
            // parse_layout reports through these two: the line numbers it could not read, and how
            // many elements it left out. The total in the message below is therefore the entries
            // kept plus those left out.
            std::vector<int> bad;
            std::size_t left_out = 0;
            const scene::Layout layout = content::parse_layout(source.text, &bad, &left_out);
            if (left_out > 0) {
                problem(file + ": " + std::to_string(layout.entries.size() + left_out) + " elements, at most " +
                        std::to_string(content::max_layout_elements));
            }
            // Kept for check_reader_geometry. If the reader's layout cannot be read, this stays
            // empty and that check has no entries to go through.
            if (screen == content::screen::reader) reader_layout_ = layout;
            // A binary file would give a line for each of thousands of lines: the first few say enough.
            for (std::size_t i = 0; i < bad.size() && i < max_bad_lines_said; ++i) {
                problem(file + ": line " + std::to_string(bad[i]) + " is not 'kind x y'");
            }
            // With 25 bad lines, ten are named above and this line says 15 more, so they count as
            // 11 problems in the total.
            if (bad.size() > max_bad_lines_said) {
                problem(file + ": " + std::to_string(bad.size() - max_bad_lines_said) + " more lines are not 'kind x y'");
            }
            // Gathers the kinds placed at least once. A kind on several lines satisfies the
            // requirement below just as well as one on a single line.
            std::set<std::string> kinds;
            for (const scene::LayoutEntry& e : layout.entries) {
                kinds.insert(e.kind);
                if (!rules_.kinds.count(e.kind)) {
                    problem(file + ": line " + std::to_string(e.line) + ": '" + e.kind +
                            "' is no element kind the app knows");
                }
            }
            for (const std::string& required : rules_.layout_kinds[screen]) {
                if (!kinds.count(required)) problem(file + ": no line for " + required);
            }
        }
    }

    // What a worker thread found out about one image, for check_image to report later. The stages
    // are filled in order, and the first to fail leaves the rest at their defaults: no header
    // size, then a refusal, then a width of 0 with the decoder's error.
    struct Decoded {
        content::PngHeader header;
        std::string refused;  // what breaks the image's rule, read from its header
        int w = 0, h = 0;     // 0 when it was not decoded
        std::string error;
    };

    // Reads every image's header and holds it to its role's rule; decodes the
    // ones that keep it whole, as the app will, so a truncated file fails
    // here. A header's claim is never paid for in memory. Decoding is most of
    // the checker's work, so it runs on a few threads.
    void check_images(const std::set<std::string>& names) {
        // A folder that is merely missing goes on to the loop, so each image is named as one the
        // pack has to supply. Any other trouble with the folder gets one line, and no sizes are
        // recorded for the later checks.
        const std::string folder = base::folder_problem(dir_ + "/images");
        if (!folder.empty() && folder != "missing") {
            // One line for the folder, not one for each of its images.
            problem("images/: " + folder + " (needed for " + std::to_string(names.size()) + " images)");
            return;
        }
        const std::vector<std::string> list(names.begin(), names.end());
        // Sized in full before a thread starts and not resized after that. Each thread writes only
        // to the elements whose index it drew, so the vector needs no lock.
        std::vector<Decoded> results(list.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            // The atomic counter hands out each index once, so a thread that drew a large image
            // does not hold up the others. Every `continue` below still draws the next index. With
            // 3 images, a draw of 3 or more ends that thread's loop.
            for (std::size_t i = next++; i < list.size(); i = next++) {
                const std::string path = dir_ + "/images/" + list[i] + ".png";
                Decoded& d = results[i];
                d.header = content::read_png_header(path);
                if (!d.header.size) continue;
                auto role = rules_.image_roles.find(list[i]);
                if (role != rules_.image_roles.end()) d.refused = content::image_size_problem(role->second, *d.header.size);
                if (!d.refused.empty()) continue;
                SDL_Surface* s = platform::sdl::decode_png(path, d.error);
                if (!s) continue;
                d.w = s->w;
                d.h = s->h;
                SDL_FreeSurface(s);
            }
        };
        // hardware_concurrency may return 0 when it cannot tell, which becomes 1. On 8 cores the
        // result is 4: three threads in the pool and the calling one, which is why the loop below
        // starts at 1.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back([&work] {
                work();
                // SDL keeps its error text per thread; free this thread's own.
                SDL_TLSCleanup();
            });
        }
        work();
        // All threads must be done before the results are read. Reporting then follows the order
        // of the list, so the output does not depend on which thread finished first.
        for (std::thread& t : pool) t.join();
        for (std::size_t i = 0; i < list.size(); ++i) check_image(list[i], results[i]);
    }

    // Tests the stages in the order the worker went through them, so an image gets the reason it
    // stopped at and not an empty error from a stage it did not reach.
    void check_image(const std::string& name, const Decoded& d) {
        const std::string file = "images/" + name + ".png";
        if (!d.header.size) {
            problem(file + ": " + d.header.problem);
            return;
        }
        if (!d.refused.empty()) {
            problem(file + ": " + d.refused);
            return;
        }
        if (d.w == 0) {
            problem(file + ": " + d.error);
            return;
        }
        const int w = d.w, h = d.h;
        // Only images that were decoded get an entry, so the later comparisons pass over broken
        // ones already reported. It is stored before the page rules, so a page part of the wrong
        // width is still compared with its overlays.
        sizes_[name] = {w, h};
        const int hadith = page_hadith(name);
        if (!hadith) return;
        if (w != screen_width) {
            problem(file + ": " + std::to_string(w) + " px wide, a page part must be " + std::to_string(screen_width));
        }
        const HadithRecord& r = *catalogue_.find(hadith);
        // Only the first part of each language is held to this. An image exactly probe_x wide has
        // its last column at probe_x - 1 and misses the point, hence `<=` and not `<`.
        if ((name == r.arabic_parts.front() || name == r.english_parts.front()) && (w <= probe_x || h <= probe_y)) {
            problem(file + ": " + std::to_string(w) + "x" + std::to_string(h) + " at rest does not cover the probe point (" +
                    std::to_string(probe_x) + ", " + std::to_string(probe_y) + ")");
        }
    }

    // The number of the hadith that has this image as one of its Arabic or English parts, or 0
    // when none has, which check_image takes to mean that the page rules do not apply.
    int page_hadith(const std::string& name) const {
        for (const HadithRecord& r : catalogue_.all()) {
            for (const auto* parts : {&r.arabic_parts, &r.english_parts}) {
                for (const std::string& p : *parts) {
                    if (p == name) return r.number;
                }
            }
        }
        return 0;
    }

    void check_sounds() {
        for (const HadithRecord& r : catalogue_.all()) {
            check_sound(r.number, r.seconds);
            // Segments are numbered from 1. The 0 turns off the length comparison for them; they
            // must still exist and decode.
            for (int k = 1; k <= r.segments; ++k) check_sound(content::segment_id(r.number, k), 0);
        }
    }

    // A sound by id; `seconds` > 0 also checks the length of a full recitation.
    void check_sound(int id, int seconds) {
        const std::string stem = "sounds/" + std::to_string(id);
        for (const char* ext : {".ogg", ".wav"}) {
            const std::string file = stem + ext;
            const base::RegularFile opened = base::open_regular_file(dir_ + "/" + file);
            // Only a missing file leads on to the next extension. An .ogg that is there but
            // unusable is reported, and a .wav beside it is not looked at.
            if (opened.status() == base::RegularFile::Status::missing) continue;
            // Counts files found, before they are known to be usable. The count is only printed
            // when there were no problems, and by then each one has been measured.
            ++sounds_;
            if (!opened.is_open()) {
                problem(file + ": " + opened.problem());
                return;
            }
            // Held to the header's bounds before a sample is decoded, as the app holds it.
            const SoundLength sound = measure_sound(dir_ + "/" + file, container_of(file),
                                                    longest_sound_seconds(catalogue_, id));
            if (!sound.ok) {
                // The length may differ either way, too short or too long, by up to the tolerance.
                // A sound that could not be measured has no length to compare, so it gets only the
                // first message.
                problem(file + ": cannot be decoded (" + sound.error + ")");
            } else if (seconds > 0 && std::fabs(sound.seconds - seconds) > recitation_tolerance_s) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.2f", sound.seconds);
                problem(file + ": lasts " + buf + " s, the recitation of hadith " + std::to_string(id) + " is " +
                        std::to_string(seconds) + " s");
            }
            return;
        }
        problem(stem + ": missing (neither .ogg nor .wav)");
    }

    void check_fonts() {
        for (const char* file : {"fonts/heading.ttf", "fonts/small.ttf"}) {
            const std::string path = dir_ + "/" + file;
            std::string why;
            SDL_RWops* stream = platform::sdl::open_regular_stream(path, why);
            if (!stream) {
                problem(std::string(file) + ": " + why);
                continue;
            }
            // The 1 hands the stream over to SDL_ttf, which closes it with the font and also when
            // opening fails, so it must not be closed here. No text is drawn, the font is only
            // opened and closed again.
            TTF_Font* f = TTF_OpenFontRW(stream, 1, 24);
            if (!f) {
                problem(std::string(file) + ": not a usable font (" + TTF_GetError() + ")");
                continue;
            }
            TTF_CloseFont(f);
        }
    }

    // The overlays of a page in parts stay on the part their first words are
    // on; overlays.txt names that part for each of them.
    void check_overlay_parts() {
        const base::TextFile file = base::read_text_file(dir_ + "/overlays.txt", content::max_pack_text_bytes);
        const bool present = file.read();
        std::set<int> named;
        std::istringstream in(file.text);
        std::string line;
        int number = 0;
        while (present && std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so the number in a message is
            // the line's place in the file.
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string overlay, part, extra;
            words >> overlay >> part;
            const int segment = content::segment_of_overlay(overlay);
            const int hadith = catalogue_.hadith_of_segment(segment);
            // A third word makes the line bad. A missing second word leaves `part` empty, which
            // then fails the search among the parts. The test for 0 has to come first, because the
            // record found below is used without a check.
            bool ok = hadith != 0 && !(words >> extra);
            if (ok) {
                const auto& parts = catalogue_.find(hadith)->arabic_parts;
                ok = std::find(parts.begin(), parts.end(), part) != parts.end();
            }
            if (!ok) {
                problem("overlays.txt: line " + std::to_string(number) + " is not 'highlightNNNN part'");
                continue;
            }
            // A repeated overlay is no problem: the set holds it once and the last line's part
            // wins in the map. A bad line gets here never, so its overlay may also be reported
            // below as having no line.
            named.insert(segment);
            overlay_parts_[overlay] = part;
        }
        // Needs the finished map, so it follows the loop. It also stands before the early return
        // below, so overlays are still measured, against first parts, when overlays.txt cannot be
        // read.
        check_overlays_within_their_parts();
        for (const HadithRecord& r : catalogue_.all()) {
            // With a single part there is no choice to make, so such a page needs no line. If no
            // page has more parts, a missing overlays.txt is not a problem at all.
            if (r.arabic_parts.size() < 2) continue;
            for (int k = 1; k <= r.segments; ++k) {
                const int id = content::segment_id(r.number, k);
                if (named.count(id)) continue;
                problem(present ? "overlays.txt: no line for " + content::segment_overlay(id)
                                : "overlays.txt: " + file.problem() + " (needed for " + content::segment_overlay(id) + ")");
                // Without the file each overlay would give the same complaint, so the first one
                // that needs it speaks for the rest.
                if (!present) return;
            }
        }
    }

    // An overlay lies on a page part (the one overlays.txt names, else the
    // first) and takes its y. The parts below it hang right under it, edge to
    // edge, so the lines of a segment that go on over them are marked by the
    // same overlay, reaching down over them: it may be as tall as the parts
    // from its own to the page's last, stacked, no taller, and no wider than
    // its own part.
    void check_overlays_within_their_parts() {
        for (const HadithRecord& r : catalogue_.all()) {
            for (int k = 1; k <= r.segments; ++k) {
                const std::string overlay = content::segment_overlay(content::segment_id(r.number, k));
                auto named = overlay_parts_.find(overlay);
                const std::string& part = named != overlay_parts_.end() ? named->second : r.arabic_parts.front();
                auto o = sizes_.find(overlay), p = sizes_.find(part);
                if (o == sizes_.end() || p == sizes_.end()) continue;
                // The parts from the overlay's own down; a missing one is named on its own.
                auto own = std::find(r.arabic_parts.begin(), r.arabic_parts.end(), part);
                if (own == r.arabic_parts.end()) continue;
                int stacked = 0;
                bool all_there = true;
                for (auto it = own; it != r.arabic_parts.end(); ++it) {
                    auto below = sizes_.find(*it);
                    if (below == sizes_.end()) {
                        all_there = false;
                        break;
                    }
                    stacked += below->second.h;
                }
                if (!all_there) continue;
                if (o->second.w <= p->second.w && o->second.h <= stacked) continue;
                const std::string size = std::to_string(o->second.w) + "x" + std::to_string(o->second.h) + " px";
                const bool alone = std::next(own) == r.arabic_parts.end();
                problem("images/" + overlay + ".png: " + size + " reaches past the part it lies on, " + part +
                        (alone ? " (" + std::to_string(p->second.w) + "x" + std::to_string(p->second.h) + ")"
                               : ", and the parts below it (" + std::to_string(p->second.w) + "x" +
                                     std::to_string(stacked) + " in all)"));
            }
        }
    }

    // The few sizes and places the reader's mechanics rely on.
    void check_reader_geometry() {
        // An image without a recorded size gives a default Size instead of a problem, since
        // check_images has already reported it if it was needed.
        auto size = [this](const std::string& name) {
            auto it = sizes_.find(name);
            return it == sizes_.end() ? platform::Size{} : it->second;
        };
        const platform::Size stopper = size(std::string(reader::kind::stopper));
        if (stopper.w > stopper_max_width) {
            problem("images/stopper.png: " + std::to_string(stopper.w) + " px wide, at most " +
                    std::to_string(stopper_max_width) + " fit off the screen's edge");
        }
        const platform::Size bar = size(std::string(reader::kind::highlight));
        // The test of bar.w skips the whole loop when the highlight image has no size, which would
        // otherwise be blamed for not covering the first button.
        for (int n = 1; n <= content::hadith_count && bar.w > 0; ++n) {
            const platform::Size button = size(content::list_button(n));
            if (button.w > bar.w || button.h > bar.h) {
                problem("images/highlight.png: " + std::to_string(bar.w) + "x" + std::to_string(bar.h) +
                        " does not cover list button " + content::list_button(n));
                // One button is enough to show that the highlight is too small, so the rest are
                // not listed.
                break;
            }
        }
        for (const scene::LayoutEntry& e : reader_layout_.entries) {
            // The button must be wholly below the screen once moved down: y plus the drop has to
            // reach screen_height, and reaching it exactly is enough.
            if (e.kind == bar::kind::btn_favourite && e.y < screen_height - favourite_drop) {
                problem("layouts/reader.layout: btn_favourite at y " + std::to_string(static_cast<int>(e.y)) +
                        " stays on the screen when moved " + std::to_string(favourite_drop) + " px down");
            }
        }
    }

    // The words a screen reader says: a pack without any still works (it is
    // said, not counted); one that has them has them for every hadith, one
    // text for each of its segments, as UTF-8 lines within their bound.
    void check_words() {
        const base::TextFile interface =
            base::read_text_file(dir_ + "/" + content::interface_words_file, content::max_words_file_bytes);
        if (interface.status == base::TextFile::Status::missing) {
            report_ << content::interface_words_file << ": missing: the pack has no words for screen readers\n";
            return;
        }
        content::InterfaceWords words;
        std::string why;
        if (!interface.read()) {
            problem(std::string(content::interface_words_file) + ": " + interface.problem());
        } else if (!content::parse_interface_words(interface.text, words, why)) {
            problem(std::string(content::interface_words_file) + ": " + why);
        }
        for (const HadithRecord& r : catalogue_.all()) {
            const std::string name = content::hadith_words_file(r.number);
            const base::TextFile file = base::read_text_file(dir_ + "/" + name, content::max_words_file_bytes);
            content::HadithWords hadith;
            if (!file.read()) {
                problem(name + ": " + file.problem());
            } else if (!content::parse_hadith_words(file.text, hadith, why)) {
                problem(name + ": " + why);
            } else if (hadith.arabic.paragraphs.size() != static_cast<std::size_t>(r.segments)) {
                problem(name + ": " + std::to_string(hadith.arabic.paragraphs.size()) + " Arabic texts, but hadith " +
                        std::to_string(r.number) + " has " + std::to_string(r.segments) + " segments: one text a segment");
            }
        }
    }

    // The pack's own catalogue when it has a usable one; what the checks
    // hold the pack to.
    std::string catalogue_problem_;
    // Loading writes its complaint into catalogue_problem_, and rules_ is built from the
    // catalogue, so it must stay declared between the two.
    const Catalogue catalogue_;
    // The kinds the app knows and what each screen's layout must place.
    PackRules rules_;
    std::map<std::string, platform::Size> sizes_;
    // The part overlays.txt names for an overlay.
    std::map<std::string, std::string> overlay_parts_;
    scene::Layout reader_layout_;
    std::string dir_;
    // Held by reference, so the caller's stream must outlive the checker.
    std::ostream& report_;
    int problems_ = 0;
    int sounds_ = 0;
};

}  // namespace

// Starts SDL_ttf only when it is not already running, and stops it only in that case, so that a
// caller's own fonts stay usable. The Checker is a temporary that is gone before TTF_Quit is
// called. Returns 0 for a pack without problems, else 1.
int check_content(const std::string& dir, std::ostream& report) {
    const bool own_ttf = !TTF_WasInit();
    if (own_ttf && TTF_Init() != 0) {
        report << "cannot start the font library: " << TTF_GetError() << "\n";
        return 1;
    }
    const int result = Checker(dir, report).run();
    if (own_ttf) TTF_Quit();
    return result;
}

}  // namespace app
