// The build: check, decide what changed, draw and cut on all cores, swap in.
#include "build.h"

#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "audio.h"
#include "base/number.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "catalogue.h"
#include "demo_pack.h"
#include "content/pack_catalogue.h"
#include "content/pack_words.h"
#include "edition.h"
#include "hasher.h"
#include "images.h"
#include "layout.h"
#include "out_folder.h"
#include "pack_folder.h"

namespace pack {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Sits at the top of the pack folder. read_manifest looks for it in OUT to learn what the last
// build made and from which inputs, and build_pack writes it after the other files, when the list
// of them is complete.
constexpr const char* manifest_file = ".hadith-pack";
constexpr const char* titles_file = "titles.txt";
constexpr const char* overlays_file = "overlays.txt";
// The two fonts the app draws its own text in, copied into the pack.
struct PackFont {
    FontRole role;
    const char* file;
};
// build_pack copies the first font file of each role to these fixed names, whatever the edition's
// own file is called.
constexpr PackFont pack_fonts[] = {{FontRole::heading, "fonts/heading.ttf"}, {FontRole::small, "fonts/small.ttf"}};

// For the screen "reader" this gives "layouts/reader.layout". The writer in build_pack and the
// list in fixed_files both go through here, so the names they use agree.
std::string layout_file(const std::string& screen) { return "layouts/" + screen + ".layout"; }
// Problems of one file said one by one; past this many the rest are counted.
constexpr std::size_t problems_said_per_file = 5;

// --- Hashes of the inputs ------------------------------------------------

// The builder itself is an input of everything it writes.
const std::string& builder_hash() {
    // Computed on the first call and kept for the life of the process, so the executable is read
    // once and not again for each hadith.
    static const std::string h = [] {
        Hasher hasher;
        // On Linux this path leads to the running executable. A rebuilt builder therefore changes
        // the hash of each hadith and of the interface, and all of them are made again even when
        // the edition is the same.
        hasher.add_file("/proc/self/exe");
        return hasher.hex();
    }();
    return h;
}

// What a setting of the edition goes into: the hadith pages, the interface
// pictures, or only the pack's one-line text files (the edition's name, the
// contact address and the base it builds on, which no picture shows). A
// change to one leaves what the others go into as it is.
enum class SettingUse { pages, interface, texts };

// Sorts by prefix first, then by exact name. "texts.arabic_digits" is in the list, so it gives
// pages; a "texts." id outside the list gives interface. A new text that appears on the hadith
// pages has to be added to the list, or a change to it would leave old pages in the pack.
SettingUse setting_use(const std::string& id) {
    static const char* const page_texts[] = {"texts.arabic_heading", "texts.arabic_heading_continued",
                                             "texts.translation_heading", "texts.translation_heading_continued",
                                             "texts.translation_part", "texts.arabic_digits",
                                             "texts.translation_digits"};
    if (id.rfind("texts.", 0) == 0) {
        return std::any_of(std::begin(page_texts), std::end(page_texts), [&](const char* k) { return id == k; })
                   ? SettingUse::pages
                   : SettingUse::interface;
    }
    if (id.rfind("fonts.", 0) == 0) {
        // The heading and small fonts draw no hadith page, so replacing one leaves the pages as
        // they are. hash_settings makes the same split by role; the two must stay in step.
        return id == "fonts.heading" || id == "fonts.small" ? SettingUse::interface : SettingUse::pages;
    }
    if (id.rfind("colours.", 0) == 0) {
        for (const char* k : {"colours.paper", "colours.ink", "colours.heading", "colours.rule", "colours.overlay",
                              "colours.overlay_edge"}) {
            if (id == k) return SettingUse::pages;
        }
        return SettingUse::interface;
    }
    if (id == "edition.name" || id == "edition.base" || id == "edition.contact_url") return SettingUse::texts;
    // Ids that no rule above names fall to the pages: page sizes, the sound settings, the
    // translation's language. For a setting added later that is the costly side, making hadith
    // again, and not the side that keeps stale pages.
    return id == "titles.small_font" ? SettingUse::interface : SettingUse::pages;
}

// The settings that go into `use`, and the font files it may draw with: the
// pages' own fonts for the pages, every font for the interface.
void hash_settings(const Edition& e, Hasher& h, SettingUse use) {
    for (const auto& [id, s] : e.settings) {
        if (setting_use(id) != use) continue;
        h.add(id);
        h.add(s.value);
    }
    // The one-line text files are drawn with no font, so font files stay out of their hash.
    if (use == SettingUse::texts) return;
    // The files' contents go in, not just their names, so a font edited in place counts as a
    // change. A page font's files enter both hashes, because an interface picture may draw with it
    // too; the heading and small fonts enter the interface's alone.
    for (FontRole role : font_roles) {
        const bool page_font = role != FontRole::heading && role != FontRole::small;
        if (use == SettingUse::pages && !page_font) continue;
        for (const fs::path& f : e.font_files(role)) h.add_file(f);
    }
}

// Covers what a hadith's pictures, words and sounds are made from: the builder, the page settings,
// its number and its four files. The title is left out on purpose, since no page shows it;
// build_pack refreshes the title form of kept hadith instead.
std::string hadith_hash(const Edition& e, int n, const std::string& settings_hash) {
    Hasher h;
    h.add(builder_hash());
    h.add(settings_hash);
    h.add(std::to_string(n));
    const HadithFiles& f = e.hadith[static_cast<std::size_t>(n)];
    for (const fs::path* p : {&f.arabic, &f.translation, &f.labels, &f.recording}) {
        // A file that cannot be added leaves a marker in its place, so the hash still comes out
        // and differs from the one made when the file is there. check_hadith is what reports the
        // file itself.
        if (!h.add_file(*p)) h.add("(missing)");
    }
    return h.hex();
}

// Titles and list labels go in beside the interface settings, so rewording one title redraws the
// interface pictures but no hadith page. One hash stands for all the pictures: they are kept
// together or drawn again together.
std::string interface_hash(const Edition& e) {
    Hasher h;
    h.add(builder_hash());
    hash_settings(e, h, SettingUse::interface);
    for (int n = 1; n <= content::hadith_count; ++n) {
        h.add(e.titles[static_cast<std::size_t>(n)].text);
        h.add(e.list_labels[static_cast<std::size_t>(n)].text);
    }
    return h.hex();
}

// --- Worker threads ------------------------------------------------------

// Each thread draws with a font map and context of its own.
class Worker {
public:
    explicit Worker(const EditionFonts& fonts)
        : map_(fonts.new_font_map()), context_(new_context(map_)), type_(fonts, context_) {}
    ~Worker() {
        g_object_unref(context_);
        g_object_unref(map_);
    }
    // The destructor gives back one reference to each object, so a copy would give the same
    // references back twice.
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    const Typesetter& type() const { return type_; }

private:
    // Members are initialised in the order declared here, whatever the constructor's list says:
    // the context is made from the map, and the typesetter from the context. Putting them in
    // another order would hand on a pointer not yet set.
    PangoFontMap* map_;
    PangoContext* context_;
    Typesetter type_;
};

// Runs job(i, worker) for every i on `threads` threads, longest first.
void run_jobs(const std::vector<double>& weights, unsigned threads, const EditionFonts& fonts,
              const std::function<void(std::size_t, const Typesetter&)>& job) {
    // Holds job numbers, not weights: sorting it leaves `weights` and the caller's own list in
    // place, and job(i) still gets the caller's index. Weights {4, 10, 3} give the order 1, 0, 2.
    std::vector<std::size_t> order(weights.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A long job begun last would leave the other threads idle while it ends. The sort is stable,
    // so jobs of equal weight run in the caller's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Made inside the thread and used for all the jobs it takes, so no two threads share a
        // font map and the fonts are not set up anew for each job.
        Worker w(fonts);
        // The atomic increment hands each index to one thread alone; a thread stops when it draws
        // a number past the end. A job must not let an exception escape, because on a pool thread
        // that ends the process, which is why jobs report failure through their results.
        for (std::size_t i = next++; i < order.size(); i = next++) job(order[i], w.type());
    };
    std::vector<std::thread> pool;
    // Eight threads for three jobs become three. With no jobs the count is still 1: the caller
    // runs `work`, finds nothing to take and returns.
    const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(order.size())));
    // Counts from 1 because the calling thread is one of the n and does its share in the call
    // below.
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must end before it returns. The
    // join also lets callers read the results afterwards without a lock.
    for (std::thread& t : pool) t.join();
}

// --- Pages ----------------------------------------------------------------

bool right_to_left_language(const std::string& tag) {
    // Keeps what stands before the first '-' or '_', so "ar-EG" and "ar_EG" both become "ar"; a
    // tag with neither is taken whole. The comparison is exact, so the language part has to be in
    // lower case.
    const std::string lang = tag.substr(0, tag.find_first_of("-_"));
    for (const char* l : {"ar", "ur", "fa", "he", "ps", "sd", "ug", "yi", "dv", "ckb"}) {
        if (lang == l) return true;
    }
    return false;
}

double page_area_height() {
    // The bar's top: a page part may reach down to it and no further.
    static const double top = [] {
        // Takes the height from the app's own reader layout, so the pages follow if the bar is
        // moved there. The first entry of kind "base" counts; without one the whole screen height
        // is used. The value is worked out once, and the language makes that first call safe to
        // race, which matters as worker threads come here through page_style.
        const tools::DemoPack d = tools::describe_demo_pack(content::Catalogue());
        for (const scene::LayoutEntry& e : d.layouts.at("reader").entries) {
            if (e.kind == "base") return e.y;
        }
        return static_cast<double>(content::screen_height);
    }();
    return top;
}

}  // namespace

// check_hadith and build_hadith both take their style from here. That is what makes the part
// counts that were checked and recorded equal to the parts later drawn, so a page measure must not
// be set in one of them alone.
PageStyle page_style(const Edition& e, bool arabic) {
    PageStyle s;
    s.width = content::screen_width;
    s.area_height = page_area_height();
    s.line_spacing = e.number("page.line_spacing");
    s.paragraph_gap = e.number("page.paragraph_gap");
    s.margin = e.number("page.margin");
    s.paper = e.colour("colours.paper");
    s.ink = e.colour("colours.ink");
    s.heading = e.colour("colours.heading");
    s.rule = e.colour("colours.rule");
    s.max_parts = content::max_page_parts;
    if (arabic) {
        // The Arabic page uses one font for text, heading and number, and its language and
        // direction are fixed. The translation's direction follows from its language tag.
        s.text_font = s.heading_font = s.number_font = FontRole::arabic;
        s.text_size = e.number("page.arabic_size");
        s.heading_size = e.number("page.heading_size");
        s.head_room = 84;
        s.number_in_ring = true;
        s.digits = e.text("texts.arabic_digits");
        s.language = "ar";
        s.right_to_left = true;
        s.first_heading = e.text("texts.arabic_heading");
        s.later_heading = e.text("texts.arabic_heading_continued");
    } else {
        s.text_font = FontRole::translation;
        // Headings and numbers of the translation page use an interface font, so for hash_settings
        // this role is a page font as well: it leaves out just the heading and small roles.
        s.heading_font = s.number_font = FontRole::interface_bold;
        s.text_size = e.number("page.translation_size");
        s.heading_size = 22;
        s.head_room = 76;
        s.number_in_ring = false;
        s.digits = e.text("texts.translation_digits");
        s.language = e.text("edition.translation_language");
        s.right_to_left = right_to_left_language(s.language);
        s.first_heading = e.text("texts.translation_heading");
        s.later_heading = e.text("texts.translation_heading_continued");
        s.part_note = e.text("texts.translation_part");
    }
    return s;
}

namespace {

// Drops the line numbers, which serve messages only, and keeps the order: paragraph k of the
// result is still segment k + 1.
std::vector<std::string> texts_of(const std::vector<Paragraph>& ps) {
    std::vector<std::string> out;
    for (const Paragraph& p : ps) out.push_back(p.text);
    return out;
}

// --- Checks -----------------------------------------------------------------

struct HadithSource {
    // Filled by check_hadith on one worker thread and used by build_hadith later, perhaps on
    // another. The texts and labels are not read a second time; the recording is, since only its
    // measures are kept here.
    std::vector<Paragraph> arabic, translation;
    std::vector<Label> labels;
    Recording recording;
    Problems problems;
    Problems warnings;  // said, and the build goes on
    // What the build will make of it, once it has no problems.
    HadithResult planned;
};

void check_glyphs(const Edition& e, const EditionFonts& fonts, FontRole role, const fs::path& file,
                  const std::string& text, Problems& problems) {
    std::istringstream in(text);
    std::string line;
    // Goes line by line so that a problem can name its line, counted from 1 in the file as it
    // stands. The text passed in must therefore be the raw file and not the paragraphs read from
    // it.
    for (int n = 1; std::getline(in, line); ++n) {
        for (char32_t c : fonts.missing(role, line)) {
            problems.push_back({e.shown(file), n, base::code_point_name(c) + " '" + encode_utf8(c) +
                                                      "' cannot be drawn: it is not in the " + font_role_name(role) +
                                                      " font (" + fonts.family_names(role) + ")"});
        }
    }
}

// "47.000 s" for messages.
std::string seconds_text(double seconds) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.3f s", seconds);
    return buf;
}

// A recording that goes on this long past its last label is almost always
// the wrong file or one not cut to its labels: the whole of it goes into the
// pack, though no segment plays the rest.
constexpr double unlabelled_tail_seconds = 60;

// Collects problems and goes on instead of stopping at the first, so one run shows what is wrong
// in all four files. It changes nothing but the HadithSource it returns, which lets build_pack run
// it for many hadith at once.
HadithSource check_hadith(const Edition& e, const EditionFonts& fonts, const Typesetter& type, int n,
                          bool long_recordings_allowed) {
    HadithSource h;
    const HadithFiles& f = e.hadith[static_cast<std::size_t>(n)];
    Problems& p = h.problems;
    std::string text, why;
    if (!read_text_file(f.arabic, text, why)) {
        p.push_back({e.shown(f.arabic), 0, why});
    } else {
        h.arabic = read_paragraphs(text, e.shown(f.arabic), p);
        // An empty text is said once, here; the label count and the page layout below then pass
        // over it, so one cause does not bring a string of further messages.
        if (h.arabic.empty()) p.push_back({e.shown(f.arabic), 0, "holds no paragraph: one paragraph a segment"});
        check_glyphs(e, fonts, FontRole::arabic, f.arabic, text, p);
    }
    if (!read_text_file(f.translation, text, why)) {
        p.push_back({e.shown(f.translation), 0, why});
    } else {
        h.translation = read_paragraphs(text, e.shown(f.translation), p);
        if (h.translation.empty()) p.push_back({e.shown(f.translation), 0, "holds no paragraph"});
        check_glyphs(e, fonts, FontRole::translation, f.translation, text, p);
    }
    const bool have_labels = read_text_file(f.labels, text, why);
    if (!have_labels) {
        p.push_back({e.shown(f.labels), 0, why});
    } else {
        // Remembers the count so that labels are compared with paragraphs only if reading the
        // labels added no problem. A bad label line would make the count wrong too, and the second
        // message would mislead.
        const std::size_t before = p.size();
        h.labels = read_labels(text, e.shown(f.labels), p);
        if (p.size() == before && h.labels.size() != h.arabic.size() && !h.arabic.empty()) {
            p.push_back({e.shown(f.labels), 0, std::to_string(h.labels.size()) + " labels, but " +
                                                   e.shown(f.arabic) + " has " + std::to_string(h.arabic.size()) +
                                                   " paragraphs: one label a segment, one segment a paragraph"});
        }
    }
    // Points at the label that ends latest, which need not be the last in the file. It points into
    // h.labels, so that list must not change while `last` is in use.
    const Label* last = nullptr;
    for (const Label& l : h.labels) {
        if (!last || l.end > last->end) last = &l;
    }
    // Where the tail is an error, decoding stops once it is known to be too long.
    const double enough = last && !long_recordings_allowed ? last->end + unlabelled_tail_seconds : 0;
    // A last label ending at 47 s makes the limit 107 s, so a recording of an hour is not decoded
    // to its end just to be refused. The limit is 0, meaning none, when there is no label or when
    // long recordings are allowed, because the warning then states the true length.
    if (!measure_recording(f.recording, h.recording, why, enough)) {
        p.push_back({e.shown(f.recording), 0, why});
    } else {
        const Recording& r = h.recording;
        const std::string length = seconds_text(static_cast<double>(r.frames) / r.rate);
        for (const Label& l : h.labels) {
            // Compared in sample frames, the unit the cuts are made in: two times that differ on
            // paper can fall on one frame, and the cut would be empty.
            const long long a = frame_at(l.start, r.rate), b = frame_at(l.end, r.rate);
            // An end equal to the frame count is allowed, as a cut does not include its end frame.
            // Where decoding stopped early the test still holds, because decoding had by then gone
            // well past the latest label.
            if (b > r.frames) {
                p.push_back({e.shown(f.labels), l.line, "the label ends at " + seconds_text(l.end) +
                                                            ", after the end of the recording (" + length + ")"});
            } else if (a >= b) {
                p.push_back({e.shown(f.labels), l.line, "the label is shorter than one sample of the recording"});
            }
        }
        // With the last label ending at 47 s, a recording of 100 s has a tail of 53 s and passes,
        // while one of 120 s has 73 s and does not. A recording whose decoding was stopped counts
        // as too long whatever its frames say.
        const double tail = static_cast<double>(r.frames) / r.rate - (last ? last->end : 0);
        if (last && (!r.measured_to_end || tail > unlabelled_tail_seconds)) {
            const std::string label = seconds_text(last->end) + ", " + e.shown(f.labels) + ":" + std::to_string(last->line);
            if (long_recordings_allowed) {
                h.warnings.push_back({e.shown(f.recording), 0, "warning: lasts " + length + ", " + seconds_text(tail) +
                                                                   " past the end of its last label (" + label + ")"});
            } else {
                p.push_back({e.shown(f.recording), 0,
                             "goes on for more than " + std::to_string(static_cast<int>(unlabelled_tail_seconds)) +
                                 " s past the end of its last label (" + label +
                                 "), a tail that no segment plays but the pack would hold: cut the recording, or build with " +
                                 allow_long_recordings_flag});
            }
        }
    }
    // Pages that need more parts than the app shows.
    int parts[2] = {0, 0};
    // Lays the pages out without drawing them, so a text that is too long is found before anything
    // is written.
    for (const bool arabic : {true, false}) {
        const std::vector<Paragraph>& ps = arabic ? h.arabic : h.translation;
        if (ps.empty()) continue;
        const PageStyle style = page_style(e, arabic);
        const PageLayout page(type, style, n, texts_of(ps));
        const fs::path& file = arabic ? f.arabic : f.translation;
        parts[arabic ? 0 : 1] = page.parts();
        // Arabic paragraphs alone have overlays. The part numbers count from 0 and stand in
        // paragraph order; check_against_table relies on that order and adds 1 when it prints
        // them.
        for (std::size_t k = 0; arabic && k < ps.size(); ++k) {
            h.planned.overlay_parts.push_back(page.overlay_part(static_cast<int>(k)));
        }
        // One message a page: a line that fits no part is named first, and the number of parts is
        // judged only when the lines fit.
        if (!page.lines_fit()) {
            p.push_back({e.shown(file), 0, "a line is taller than a page part"});
        } else if (page.parts() > style.max_parts) {
            p.push_back({e.shown(file), 0, "the page needs " + std::to_string(page.parts()) + " parts of at most " +
                                               std::to_string(static_cast<int>(style.area_height)) + " px, at most " +
                                               std::to_string(style.max_parts) + " are shown: shorten the text or "
                                               "make its font smaller"});
        }
    }
    // The record needs a valid rate and both part counts, which are sure only when nothing went
    // wrong. With problems it stays unset, and build_pack must not read it then.
    if (p.empty()) {
        h.planned.record = make_record(n, parts[0], parts[1], h.recording.frames, h.recording.rate,
                                       static_cast<int>(h.labels.size()), e.title_form(n));
    }
    return h;
}

// A pack for the built-in catalogue holds what the table says of each hadith,
// and each overlay the table fixes to a part lies on that part.
void check_against_table(const Edition& e, const HadithResult& planned, const std::vector<Paragraph>* arabic,
                         Problems& p) {
    // `planned` may come from this run's check or from the old pack's record. Its number must be
    // one the built-in table holds, because the result of the search is used directly.
    const content::HadithRecord& got = planned.record;
    static const content::Catalogue built_in;
    const content::HadithRecord& want = *built_in.find(got.number);
    const HadithFiles& f = e.hadith[static_cast<std::size_t>(got.number)];
    const std::string table = ", the built-in catalogue has ";
    auto parts = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " part" : " parts"); };
    if (got.arabic_parts.size() != want.arabic_parts.size()) {
        p.push_back({e.shown(f.arabic), 0, "the page takes " + parts(got.arabic_parts.size()) + table +
                                               parts(want.arabic_parts.size())});
    }
    if (got.english_parts.size() != want.english_parts.size()) {
        p.push_back({e.shown(f.translation), 0, "the page takes " + parts(got.english_parts.size()) + table +
                                                    parts(want.english_parts.size())});
    }
    if (got.seconds != want.seconds) {
        p.push_back({e.shown(f.recording), 0, "lasts " + std::to_string(got.seconds) + " s (rounded up)" + table +
                                                  std::to_string(want.seconds) + " s"});
    }
    // With different segment counts, paragraph k here and segment k of the table are no longer the
    // same words, so comparing overlays would only add noise. The return skips the title form as
    // well.
    if (got.segments != want.segments) {
        p.push_back({e.shown(f.labels), 0, std::to_string(got.segments) + " labels" + table +
                                               std::to_string(want.segments) + " segments"});
        return;
    }
    if (got.title_form != want.title_form) {
        const SourceLine& t = e.titles[static_cast<std::size_t>(got.number)];
        p.push_back({t.file, t.line, std::string("the title's form is ") + content::title_form_name(got.title_form) +
                                         table + content::title_form_name(want.title_form)});
    }
    for (const content::OverlayRule& rule : want.overlay_rules) {
        // Segment ids are the hadith's number times 100 plus the segment's place from 1, as
        // build_hadith makes them: 1203 is the third segment of hadith 12, so k is 2. A rule with
        // a negative part fixes the overlay to no part and is passed over, as is one that already
        // agrees.
        const auto k = static_cast<std::size_t>(content::index_of_segment_id(rule.segment_id) - 1);
        if (rule.follows_part < 0 || k >= planned.overlay_parts.size() || planned.overlay_parts[k] == rule.follows_part) {
            continue;
        }
        // `arabic` is null for a hadith kept from the old pack, whose text was not read in this
        // run. The message then names the file without a line.
        p.push_back({e.shown(f.arabic), arabic && k < arabic->size() ? (*arabic)[k].line : 0,
                     "paragraph " + std::to_string(k + 1) + " starts on part " +
                         std::to_string(planned.overlay_parts[k] + 1) + table + "its overlay on part " +
                         std::to_string(rule.follows_part + 1)});
    }
}

void check_interface(const Edition& e, const EditionFonts& fonts, const Typesetter& type, Problems& p) {
    for (const InterfaceText& t : interface_texts(e)) {
        // Finds the place to blame. A "texts." key leads to its setting, or to edition.ini without
        // a line if the setting has no file. Any other key ends in a hadith's number, and the line
        // is that of its list label, or of its title when the label is empty.
        std::string file = "edition.ini", what = t.key.substr(t.key.find('.') + 1);
        int line = 0;
        if (t.key.rfind("texts.", 0) == 0) {
            const Setting& s = e.settings.at(t.key);
            if (!s.file.empty()) file = s.file, line = s.line;
        } else {
            const auto n = static_cast<std::size_t>(base::parse_number(what, 1, content::hadith_count).value_or(0));
            const SourceLine& l = e.list_labels[n].text.empty() ? e.titles[n] : e.list_labels[n];
            file = l.file, line = l.line;
            what = "the list label of hadith " + what;
        }
        for (char32_t c : fonts.missing(t.role, t.text)) {
            p.push_back({file, line, what + ": " + base::code_point_name(c) + " '" + encode_utf8(c) +
                                         "' cannot be drawn: it is not in the " + font_role_name(t.role) + " font (" +
                                         fonts.family_names(t.role) + ")"});
        }
    }
    for (int n = 1; n <= content::hadith_count; ++n) {
        const SourceLine& t = e.titles[static_cast<std::size_t>(n)];
        if (t.text.empty()) continue;
        check_title(t.text, e.title_form(n), t.file, t.line, p);
        // Checks the title against the font for its form: a title can be fine in the heading font
        // and lack a letter in the small one.
        const FontRole role = e.title_form(n) == content::TitleForm::two_lines_small ? FontRole::small : FontRole::heading;
        for (char32_t c : fonts.missing(role, t.text)) {
            p.push_back({t.file, t.line, base::code_point_name(c) + " '" + encode_utf8(c) + "' cannot be drawn: it is not in the " +
                                             font_role_name(role) + " font (" + fonts.family_names(role) + ")"});
        }
    }
    int needed = 0, room = 0;
    // Sets `needed` and `room` on the way, which the message gives so that the reader sees how
    // much to cut.
    if (!intro_fits(e, type, needed, room)) {
        p.push_back({"edition.ini", 0, "the intro text needs " + std::to_string(needed) + " px, its two pictures hold " +
                                           std::to_string(room) + ": shorten intro_1 ..."});
    }
}

// Prints the problems sorted by file and line, a few per file.
void say_problems(Problems problems, std::ostream& report) {
    // Works on a copy, so the caller's list keeps its order and its full count for the closing
    // line. The stable sort leaves problems of the same line in the order they were found.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    std::map<std::string, std::size_t> said;
    std::map<std::string, std::size_t> unsaid;
    for (const Problem& p : problems) {
        // With a limit of five, a file with eight problems has its first five printed and "3 more
        // problems" said after all the others. The count is kept per file, so one bad file cannot
        // push the rest out of sight.
        if (++said[p.file] > problems_said_per_file) {
            ++unsaid[p.file];
            continue;
        }
        report << p.text() << "\n";
    }
    for (const auto& [file, n] : unsaid) report << file << ": " << n << " more problems\n";
}

// --- Building -----------------------------------------------------------------

struct Built {
    // Serves two cases: a hadith just made, and one read back from an old record. An empty `error`
    // means that all of `files` were written.
    HadithResult result;
    std::vector<std::string> files;  // relative to the pack
    std::string error;
};

// Adds the name to `files` only once the picture is on disk. A picture that could not be made
// leaves `why` empty, and the message then goes without the bracket.
bool save(Picture& picture, const fs::path& dir, const std::string& name, std::vector<std::string>& files,
          std::string& error) {
    const std::string rel = "images/" + name + ".png";
    std::string why;
    if (!picture.ok() || !picture.save_png((dir / rel).string(), &why)) {
        error = rel + ": cannot be written" + (why.empty() ? "" : " (" + why + ")");
        return false;
    }
    files.push_back(rel);
    return true;
}

bool write_file(const fs::path& path, const std::string& text, std::string& why) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Flushing here brings out write errors such as a full disk while errno still tells the
    // reason.
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    // Saved before fclose, which can change errno. A failure at the close itself also counts as a
    // failed write, but does not replace an earlier reason.
    int error = errno;
    if (f && std::fclose(f) != 0) {
        ok = false;
        if (!error) error = errno;
    }
    if (!ok) why = std::string("cannot be written (") + std::strerror(error) + ")";
    return ok;
}

// A page's words as a screen reader says them: its language, direction,
// heading and paragraphs (each Arabic one a segment).
content::PageWords page_words(const PageStyle& style, const PageLayout& page, const std::vector<Paragraph>& paragraphs) {
    content::PageWords w;
    w.language = style.language;
    w.direction = style.right_to_left ? content::Direction::right_to_left : content::Direction::left_to_right;
    w.heading = page.heading();
    w.paragraphs = texts_of(paragraphs);
    return w;
}

// Writes under `dir` with names made from the hadith's number, so hadith can be built side by side
// in one folder. At the first failure it returns with `error` set and whatever was written so far;
// build_pack then removes the whole folder.
Built build_hadith(const Edition& e, const HadithSource& h, const Typesetter& type, int n, const fs::path& dir) {
    Built b;
    b.result = h.planned;
    std::string words = "# The words of hadith " + std::to_string(n) + " as a screen reader says them\n";
    for (const bool arabic : {true, false}) {
        const PageStyle style = page_style(e, arabic);
        // Laid out again from the same texts and style as in check_hadith, so the parts drawn here
        // match the counts in h.planned, which go into the catalogue.
        const PageLayout page(type, style, n, texts_of(arabic ? h.arabic : h.translation));
        words += content::write_page_words(arabic ? "arabic." : "translation.",
                                           page_words(style, page, arabic ? h.arabic : h.translation));
        // The names follow from number, part count and language alone. read_manifest rebuilds them
        // from the stored counts by the same call, so a change of naming reaches both.
        const std::vector<std::string> names = content::page_part_names(n, page.parts(), arabic ? "ar" : "en");
        for (int k = 0; k < page.parts(); ++k) {
            Picture picture(static_cast<int>(style.width), static_cast<int>(page.part_height(k)));
            page.draw_part(picture, k);
            if (!save(picture, dir, names[static_cast<std::size_t>(k)], b.files, b.error)) return b;
        }
        if (!arabic) continue;
        for (std::size_t s = 0; s < h.arabic.size(); ++s) {
            const int p = static_cast<int>(s);
            Picture overlay(static_cast<int>(style.width), page.overlay_height(p));
            page.draw_overlay(overlay, p, e.colour("colours.overlay"), e.colour("colours.overlay_edge"));
            // The third paragraph of hadith 12 gives 12 * 100 + 2 + 1 = 1203. The sounds below use
            // the same numbers, which pairs each overlay with its recording. Numbers of
            // neighbouring hadith stay apart while a hadith has fewer than 100 segments.
            if (!save(overlay, dir, content::segment_overlay(n * 100 + p + 1), b.files, b.error)) return b;
        }
    }
    const std::string words_file = content::hadith_words_file(n);
    if (!write_file(dir / words_file, words, b.error)) {
        b.error = words_file + ": " + b.error;
        return b;
    }
    b.files.push_back(words_file);
    const SoundFormat format = e.text("sound.format") == "wav" ? SoundFormat::wav : SoundFormat::ogg;
    const std::string ext = sound_extension(format);
    std::vector<Cut> cuts;
    for (std::size_t k = 0; k < h.labels.size(); ++k) {
        const Label& l = h.labels[k];
        const std::string rel = "sounds/" + std::to_string(n * 100 + static_cast<int>(k) + 1) + ext;
        // Uses the same conversion and rate as check_hadith, so the bounds checked there hold for
        // these cuts to the frame.
        cuts.push_back({frame_at(l.start, h.recording.rate), frame_at(l.end, h.recording.rate), dir / rel});
        // Listed before the sound is written. That does no harm, because a failed write sets
        // `error` and the list is then never put into a record.
        b.files.push_back(rel);
    }
    const std::string full = "sounds/" + std::to_string(n) + ext;
    b.files.push_back(full);
    std::string why;
    if (!write_sounds(e.hadith[static_cast<std::size_t>(n)].recording, h.recording, dir / full, cuts, format,
                      e.number("sound.quality"), why)) {
        b.error = why;
    }
    return b;
}

// --- The manifest of a built pack ---------------------------------------------

// How a pack's catalogue is given: its own catalogue.json, or the app's built-in table.
constexpr const char* own_catalogue = "own";
constexpr const char* built_in_catalogue = "built-in";

// One made by default stands for no old pack: it knows no hash, so build_pack finds each hadith
// and the interface changed. A check-only run uses it that way to have everything checked.
struct Manifest {
    bool present = false;  // OUT has a record
    std::string invalid;   // why the record is not one hadith-pack wrote; empty when it is
    std::set<std::string> files;  // every file of the pack, the record too
    std::string catalogue = own_catalogue;
    std::string interface;
    std::string texts;  // of the settings only the one-line text files hold
    std::vector<std::string> interface_files;
    // read_manifest fills this and `hadith` together, so they hold the same numbers. build_pack
    // relies on it when it finds a number here and then takes the hadith with at().
    std::map<int, std::string> hadith_hash;
    std::map<int, Built> hadith;
};

// Page parts are stored as counts and not as names, since the names can be made again from number
// and count.
json record_json(const HadithResult& r) {
    return {{"arabic_parts", r.record.arabic_parts.size()}, {"english_parts", r.record.english_parts.size()},
            {"seconds", r.record.seconds},                  {"segments", r.record.segments},
            {"title_form", content::title_form_name(r.record.title_form)},
            {"overlay_parts", r.overlay_parts}};
}

// Throws for anything but a list of strings and for a path that leaves the pack; read_manifest
// turns either into an invalid record. The paths are later joined to OUT and to the new folder, so
// one leading elsewhere would make the build touch files that are not the pack's.
std::vector<std::string> pack_paths(const json& list) {
    auto paths = list.get<std::vector<std::string>>();
    for (const std::string& p : paths) {
        if (!is_pack_path(p)) throw std::invalid_argument("it names a file outside the pack, " + p);
    }
    return paths;
}

// The files besides the pictures and sounds that a build writes, for a record
// written before records listed every file.
std::set<std::string> fixed_files(const tools::DemoPack& app) {
    std::set<std::string> files = {titles_file, overlays_file, content::pack_catalogue_file, content::pack_contact_file,
                                   content::pack_edition_file, content::interface_words_file, manifest_file};
    for (const auto& [screen, layout] : app.layouts) files.insert(layout_file(screen));
    for (const auto& font : pack_fonts) files.insert(font.file);
    return files;
}

// The record of the pack in `out`. One that cannot be read, or that
// hadith-pack did not write, says why in `invalid`: such a folder is never
// taken for a pack.
Manifest read_manifest(const fs::path& out, const tools::DemoPack& app) {
    Manifest m;
    std::error_code ec;
    // Asks about the entry itself and not what a link leads to. A dangling link thus counts as a
    // record that cannot be read, and not as a folder without one.
    if (!fs::exists(fs::symlink_status(out / manifest_file, ec))) return m;
    m.present = true;
    std::string text, why;
    if (!read_text_file(out / manifest_file, text, why)) {
        m.invalid = "it is " + why;
        return m;
    }
    // The last argument turns parse errors into a discarded value instead of an exception, so
    // broken text gets a plain message of its own.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        m.invalid = "it is not JSON";
        return m;
    }
    try {
        if (!j.is_object() || j.value("made_by", std::string()) != "hadith-pack") {
            m.invalid = "it does not say hadith-pack made it";
            return m;
        }
        // Fields read with value() may be missing and take a default; those read with at() must be
        // there, and a missing one throws and makes the record invalid. A record without "texts"
        // gets an empty hash, which at worst has the text files written again.
        m.catalogue = j.value("catalogue", std::string(own_catalogue));
        m.interface = j.at("interface").get<std::string>();
        m.texts = j.value("texts", std::string());
        m.interface_files = pack_paths(j.at("interface_files"));
        for (const auto& [key, v] : j.at("hadith").items()) {
            const int n = base::parse_number(key, content::first_hadith, content::last_hadith).value_or(0);
            // Keys that are no hadith number are passed over, so m.hadith holds valid numbers
            // only.
            if (!content::Catalogue::valid(n)) continue;
            Built b;
            b.files = pack_paths(v.at("files"));
            const json& r = v.at("record");
            b.result.overlay_parts = r.at("overlay_parts").get<std::vector<int>>();
            // Starts as one line and changes if the stored name is one of the two others, so an
            // unknown name reads as one line. build_pack sets the form anew from the current
            // titles in any case.
            content::TitleForm form = content::TitleForm::one_line;
            for (content::TitleForm t : {content::TitleForm::two_lines, content::TitleForm::two_lines_small}) {
                if (r.at("title_form").get<std::string>() == content::title_form_name(t)) form = t;
            }
            b.result.record.number = n;
            b.result.record.arabic_parts = content::page_part_names(n, r.at("arabic_parts").get<int>(), "ar");
            b.result.record.english_parts = content::page_part_names(n, r.at("english_parts").get<int>(), "en");
            b.result.record.seconds = r.at("seconds").get<int>();
            b.result.record.segments = r.at("segments").get<int>();
            b.result.record.title_form = form;
            m.hadith_hash[n] = v.at("hash").get<std::string>();
            // Must come before the next line but one moves `b` away; its file list would be empty
            // afterwards.
            m.files.insert(b.files.begin(), b.files.end());
            m.hadith[n] = std::move(b);
        }
        m.files.insert(m.interface_files.begin(), m.interface_files.end());
        if (j.contains("files")) {
            const std::vector<std::string> files = pack_paths(j.at("files"));
            m.files.insert(files.begin(), files.end());
        } else {
            const std::set<std::string> fixed = fixed_files(app);
            m.files.insert(fixed.begin(), fixed.end());
        }
    } catch (const std::exception& e) {
        // The library's own words, without its "[json.exception...]" tag.
        const std::string what = e.what();
        // The library's message for a missing key reads like "[json.exception.out_of_range.403]
        // key 'interface' not found"; what is kept starts after the "] ". Messages that do not
        // begin with '[' stay whole.
        const std::size_t tag = what.find("] ");
        // The record may have been half read when the error came. Starting afresh makes sure none
        // of it is used, while `present` and `invalid` still tell may_replace that a record was
        // found and why it does not count.
        m = Manifest{};
        m.present = true;
        m.invalid = "it is not hadith-pack's record: " + (what[0] == '[' && tag != std::string::npos ? what.substr(tag + 2) : what);
    }
    return m;
}

std::string manifest_text(const std::string& catalogue, const std::string& interface, const std::string& texts,
                          const std::vector<std::string>& interface_files, const std::map<int, std::string>& hashes,
                          const std::map<int, Built>& built, const std::set<std::string>& files) {
    json j;
    j["made_by"] = "hadith-pack";
    j["catalogue"] = catalogue;
    j["interface"] = interface;
    j["texts"] = texts;
    j["interface_files"] = interface_files;
    j["hadith"] = json::object();
    for (const auto& [n, b] : built) {
        // `built` holds kept and new hadith alike, and `hashes` must have an entry for each, or
        // at() throws. The library keeps object keys sorted, so equal contents give equal text.
        j["hadith"][std::to_string(n)] = {{"hash", hashes.at(n)}, {"files", b.files}, {"record", record_json(b.result)}};
    }
    j["files"] = files;
    return j.dump(1) + "\n";
}

// Looks at whether the files are there, not at what is in them. An error while asking counts as
// absent, which leads to the file being made again. An empty list is present.
bool all_present(const fs::path& dir, const std::vector<std::string>& files) {
    std::error_code ec;
    return std::all_of(files.begin(), files.end(), [&](const std::string& f) { return fs::is_regular_file(dir / f, ec); });
}

// Takes a file of the old pack into the new one: a hard link where the file
// system allows it (the two folders lie side by side), else a copy.
bool keep_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // After this both folders share one file, so a kept file must not be opened for writing in the
    // new pack: the old one would change with it, and a failed build could no longer leave OUT as
    // it was.
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// 125.4 s becomes "2:05". There is no hour field: 3700 s becomes "61:40".
std::string clock_text(double seconds) {
    const int s = static_cast<int>(std::lround(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

// Progress: hadith done and the time left. On a terminal one line that
// rewrites itself (at most ten times a second) and is cleared at the end, so
// that the summary stands alone; elsewhere (a log, a pipe) a line at each
// quarter of the work.
class Progress {
public:
    Progress(std::ostream& report, ProgressStyle style, double total_weight, int total)
        : report_(report), style_(style), total_(total_weight), count_(total), start_(Clock::now()) {}
    void done(double weight) {
        // Called from the worker threads. The lock covers the printing too, so two lines cannot
        // run into each other.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ += weight;
        ++finished_;
        // Nothing is said after the last hadith, because the build's closing line soon follows.
        if (style_ == ProgressStyle::none || finished_ == count_) return;
        const Clock::time_point now = Clock::now();
        if (style_ == ProgressStyle::terminal) {
            if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
        } else {
            // With a total of 40 and 11 done this is 4 * 11 / 40, cut down to 1, so the first
            // quarter is said. A long hadith that passes two quarters at once brings one line, not
            // two.
            const int quarter = static_cast<int>(4 * done_ / total_);
            if (quarter <= quarters_said_) return;
            quarters_said_ = quarter;
        }
        last_ = now;
        shown_ = true;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        // Assumes the rest goes at the pace so far: 30 s for 10 of 40 leaves 90 s. done_ cannot be
        // 0 here, as each hadith's weight is at least 4.
        const double left = elapsed * (total_ - done_) / done_;
        const std::string line = "hadith-pack: " + std::to_string(finished_) + " of " + std::to_string(count_) +
                                 " hadith made, about " + clock_text(std::max(1.0, left)) + " left";
        if (style_ == ProgressStyle::terminal) {
            report_ << "\r" << line << clear_to_end << std::flush;
        } else {
            report_ << line << "\n" << std::flush;
        }
    }
    void end() {
        if (style_ == ProgressStyle::terminal && shown_) report_ << "\r" << clear_to_end << std::flush;
    }

private:
    // The terminal's code that clears the rest of the line.
    static constexpr const char* clear_to_end = "\033[K";

    std::ostream& report_;
    ProgressStyle style_;
    double total_, done_ = 0;
    int count_, finished_ = 0, quarters_said_ = 0;
    Clock::time_point start_, last_;
    bool shown_ = false;
    std::mutex mutex_;
};

// How a build's refusals name it and its record.
constexpr FolderOwner builder = {"hadith-pack", "a pack made by hadith-pack", manifest_file, "a build", "the pack"};

// The interface's words: its language (the translation's) and every
// interface text of the edition but the page headings' patterns and digits,
// which the hadith's own words hold filled in.
std::string interface_words(const Edition& e) {
    content::InterfaceWords w;
    // The language counts as a page setting in setting_use, yet this file follows it: a change
    // makes the hadith anew, and any build that goes ahead writes the text files again.
    w.language = e.text("edition.translation_language");
    w.direction = right_to_left_language(w.language) ? content::Direction::right_to_left
                                                     : content::Direction::left_to_right;
    for (const KeySpec& k : edition_keys()) {
        const std::string id = std::string(k.section) + "." + k.key;
        if (std::string(k.section) == "texts" && setting_use(id) == SettingUse::interface) w.texts[k.key] = e.text(id);
    }
    return "# Every interface text of the edition, as a screen reader says it\n" + content::write_interface_words(w);
}

// Whether the build may replace OUT: never when the source or a base lies
// inside it or OUT inside one of them, nor when OUT holds anything the pack's
// record does not list. Says why in one line, with what would be removed.
bool may_replace(const fs::path& out, const Edition& edition, const Manifest& old, std::ostream& report) {
    // The first folder of the chain is the edition itself and the others are those it builds on.
    // Each is checked, since replacing OUT would remove whatever lies inside it.
    for (std::size_t k = 0; k < edition.chain.size(); ++k) {
        const std::string refusal =
            overlap_refusal(out, resolved_path(edition.chain[k]), k == 0 ? "source" : "base edition", builder);
        if (!refusal.empty()) {
            report << refusal << "\n";
            return false;
        }
    }
    // Rests on the record read at the start of the build. Called again just before the swap, it
    // sees files that have appeared in OUT since, because the record does not list them.
    const std::string refusal = replace_refusal(out, builder, FolderRecord{old.present, old.invalid, old.files, {}});
    if (refusal.empty()) return true;
    report << refusal << "\n";
    return false;
}

}  // namespace

bool add_edition_fonts(const Edition& edition, EditionFonts& fonts, Problems& problems) {
    bool ok = true;
    for (FontRole role : font_roles) {
        std::string why;
        const auto files = edition.font_files(role);
        // A role without files is no error here. After a failure the loop goes on to the next
        // role, so all unusable fonts are reported in one run.
        if (files.empty() || fonts.add(role, files, why)) continue;
        const Setting& s = edition.settings.at(std::string("fonts.") + font_role_name(role));
        problems.push_back({s.file.empty() ? "edition.ini" : s.file, s.line, std::string(font_role_name(role)) + ": " + why});
        ok = false;
    }
    return ok;
}

// Goes in a fixed order: read and refuse, find what changed, check it, build beside OUT, swap. The
// exit code is set to 0 in three places: an up-to-date pack, a check without problems and a
// finished build. Every other return leaves the summary's own starting value.
BuildSummary build_pack(const BuildOptions& options, std::ostream& report) {
    BuildSummary summary;
    std::error_code ec;
    const fs::path source = fs::absolute(options.source, ec).lexically_normal();
    // The library may answer 0 when it does not know the number of cores, hence the floor of 1.
    const unsigned threads = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const tools::DemoPack app = tools::describe_demo_pack(content::Catalogue());

    // OUT is resolved once: the pack is built beside the folder a link or a
    // trailing '/' leads to, and swapped in there.
    fs::path out;
    if (!options.check_only) {
        std::string why;
        if (!resolve_out(options.out, out, why)) {
            report << options.out.string() << ": " << why << "; nothing was written\n";
            return summary;
        }
    }

    Problems problems;
    const Edition edition = load_edition(source, problems);
    Manifest old = options.check_only ? Manifest{} : read_manifest(out, app);
    if (!options.check_only && !may_replace(out, edition, old, report)) return summary;
    EditionFonts fonts;
    if (edition.whole) add_edition_fonts(edition, fonts, problems);
    // Stops before any layout is tried, as the checks that follow need the settings and fonts to
    // have loaded.
    if (!problems.empty()) {
        say_problems(problems, report);
        report << "hadith-pack: " << problems.size() << " problem(s) in " << source.string() << "; nothing was written\n";
        return summary;
    }

    // What changed since the pack in OUT was built. A title's form follows
    // the titles, which the hadith's own files do not hold: the hadith kept
    // from the old pack take it afresh.
    for (auto& [n, kept] : old.hadith) kept.result.record.title_form = edition.title_form(n);
    Hasher page_settings;
    hash_settings(edition, page_settings, SettingUse::pages);
    std::map<int, std::string> hashes;
    std::vector<int> changed;
    for (int n = 1; n <= content::hadith_count; ++n) {
        // Filled for all hadith and not just the changed ones, because the new record stores the
        // hash of the kept ones as well.
        hashes[n] = hadith_hash(edition, n, page_settings.hex());
        auto was = old.hadith_hash.find(n);
        // Made again when the old pack lacks it, when an input differs, or when one of its files
        // has gone from OUT. The order matters: old.hadith.at(n) is reached only once n is known
        // to be in the record.
        if (was == old.hadith_hash.end() || was->second != hashes[n] || !all_present(out, old.hadith.at(n).files)) {
            changed.push_back(n);
        }
    }
    const std::string interface = interface_hash(edition);
    const bool interface_changed = old.interface != interface || !all_present(out, old.interface_files);
    Hasher text_settings;
    hash_settings(edition, text_settings, SettingUse::texts);
    const std::string texts_hash = text_settings.hex();
    const std::string catalogue_mode = options.built_in_catalogue ? built_in_catalogue : own_catalogue;
    // All four must match. The catalogue mode is compared by itself because switching it adds or
    // drops the pack's catalogue file though no input changed. A check never ends here, so it
    // looks at the whole edition even when OUT is current.
    if (!options.check_only && changed.empty() && !interface_changed && old.texts == texts_hash &&
        old.catalogue == catalogue_mode) {
        summary.exit_code = 0;
        summary.up_to_date = true;
        if (options.progress) report << "hadith-pack: " << out.string() << " is up to date\n";
        return summary;
    }

    // Checks of everything that will be built, before anything is written.
    std::vector<HadithSource> sources(content::hadith_count + 1);
    const std::vector<double> weights(changed.size(), 1.0);
    // Each job writes its own element of `sources`, whose size is fixed beforehand, so no lock is
    // needed. Problems stay inside each element and are gathered below, once the threads have
    // ended, in the order of the hadith.
    run_jobs(weights, threads, fonts, [&](std::size_t i, const Typesetter& type) {
        sources[static_cast<std::size_t>(changed[i])] = check_hadith(edition, fonts, type, changed[i], options.allow_long_recordings);
    });
    {
        Worker w(fonts);
        // Run even when the interface pictures are to be kept: titles and their forms also go into
        // the text files, which each build writes anew.
        check_interface(edition, fonts, w.type(), problems);
    }
    Problems warnings;
    for (int n : changed) {
        const HadithSource& h = sources[static_cast<std::size_t>(n)];
        problems.insert(problems.end(), h.problems.begin(), h.problems.end());
        warnings.insert(warnings.end(), h.warnings.begin(), h.warnings.end());
    }
    say_problems(warnings, report);
    if (options.built_in_catalogue) {
        // Kept hadith are compared too, from their old record: the old pack may have been built
        // with its own catalogue and so never been held against the table.
        for (int n = 1; n <= content::hadith_count; ++n) {
            const HadithSource& h = sources[static_cast<std::size_t>(n)];
            const bool is_changed = std::find(changed.begin(), changed.end(), n) != changed.end();
            // A changed hadith with problems has no planned record to compare, and its problems
            // stop the build anyway.
            if (is_changed && !h.problems.empty()) continue;
            check_against_table(edition, is_changed ? h.planned : old.hadith.at(n).result, is_changed ? &h.arabic : nullptr,
                                problems);
        }
    }
    if (!problems.empty()) {
        say_problems(problems, report);
        report << "hadith-pack: " << problems.size() << " problem(s) in " << source.string() << "; nothing was written\n";
        return summary;
    }

    if (options.check_only) {
        if (options.progress) report << "hadith-pack: " << source.string() << ": no problems\n";
        summary.exit_code = 0;
        return summary;
    }

    // The new pack is made beside OUT and swapped in when it is whole.
    tools::remove_stale_temporaries(out);
    // Lies beside OUT so that hard links and the final swap stay within one file system where
    // possible. The process id keeps two builds running at once out of each other's folder; the
    // next line clears what an earlier process with the same id left.
    const fs::path fresh = out.string() + ".tmp-" + std::to_string(::getpid());
    fs::remove_all(fresh, ec);
    auto fail = [&](const std::string& why) {
        report << "hadith-pack: " << why << "; " << out.string() << " is left as it was\n";
        fs::remove_all(fresh, ec);
        return summary;
    };
    // Made before the threads start, so the jobs need only open files and never have to make a
    // folder.
    for (const char* sub : {"images", "sounds", "fonts", "layouts", "words"}) {
        fs::create_directories(fresh / sub, ec);
        if (ec) return fail("cannot make " + (fresh / sub).string());
    }

    std::map<int, Built> built;
    for (int n = 1; n <= content::hadith_count; ++n) {
        if (std::find(changed.begin(), changed.end(), n) != changed.end()) continue;
        const Built& kept = old.hadith.at(n);
        for (const std::string& f : kept.files) {
            if (!keep_file(out / f, fresh / f)) return fail("cannot take " + f + " from the old pack");
        }
        // Taken over with its record, so the catalogue, the overlays file and the new manifest
        // cover kept and new hadith in the same way.
        built[n] = kept;
    }
    std::vector<std::string> interface_files;
    std::vector<std::pair<std::string, platform::Size>> pictures;
    for (const auto& [name, size] : app.images) {
        if (is_interface_image(name)) pictures.emplace_back(name, size);
    }
    if (!interface_changed) {
        interface_files = old.interface_files;
        for (const std::string& f : interface_files) {
            if (!keep_file(out / f, fresh / f)) return fail("cannot take " + f + " from the old pack");
        }
    }

    // The jobs: each changed hadith, and the interface pictures in a few batches.
    struct Job {
        int hadith;  // 0 for a batch of interface pictures
        std::size_t first, last;
        double weight;
    };
    std::vector<Job> jobs;
    double total = 0;
    for (int n : changed) {
        const Recording& r = sources[static_cast<std::size_t>(n)].recording;
        // Decoding and encoding grow with the recording's length: 60 s weighs 124. The 4 stands
        // for the part that does not depend on length, and keeps each hadith above the 3 of a
        // picture batch, so the batches come last. `total` adds up hadith only, as Progress is
        // told of nothing else.
        jobs.push_back({n, 0, 0, 2.0 * r.frames / r.rate + 4});
        total += jobs.back().weight;
    }
    constexpr std::size_t batch = 12;
    if (interface_changed) {
        // Thirty pictures make batches of 12, 12 and 6. `last` is one past the batch's end.
        for (std::size_t i = 0; i < pictures.size(); i += batch) {
            jobs.push_back({0, i, std::min(pictures.size(), i + batch), 3});
        }
    }
    std::vector<double> job_weights;
    for (const Job& j : jobs) job_weights.push_back(j.weight);
    Progress progress(report, options.progress ? options.progress_style : ProgressStyle::none, total,
                      static_cast<int>(changed.size()));
    std::mutex results;
    std::string error;
    // After one job fails (a full disk) the others are not started: the build is lost anyway.
    std::atomic<bool> failed{false};
    run_jobs(job_weights, threads, fonts, [&](std::size_t i, const Typesetter& type) {
        // Looked at when a job starts; jobs already running go on to their end and their results
        // are dropped with the folder.
        if (failed) return;
        const Job& job = jobs[i];
        if (job.hadith > 0) {
            Built b = build_hadith(edition, sources[static_cast<std::size_t>(job.hadith)], type, job.hadith, fresh);
            // Taken after the slow work, so hadith are built in parallel and only the storing of
            // results waits.
            std::lock_guard<std::mutex> lock(results);
            // exchange gives the old value, so the first failure sets the message and later ones,
            // often from the same cause, do not replace it.
            if (!b.error.empty() && !failed.exchange(true)) error = b.error;
            built[job.hadith] = std::move(b);
            progress.done(job.weight);
            return;
        }
        // Collected per batch and joined to the shared list under the lock once the drawing is
        // done.
        std::vector<std::string> files;
        std::string why;
        for (std::size_t k = job.first; k < job.last; ++k) {
            const auto& [name, size] = pictures[k];
            Picture p(size.w, size.h);
            draw_interface_image(name, p, edition, type);
            if (!save(p, fresh, name, files, why)) break;
        }
        std::lock_guard<std::mutex> lock(results);
        if (!why.empty() && !failed.exchange(true)) error = why;
        interface_files.insert(interface_files.end(), files.begin(), files.end());
    });
    progress.end();
    if (!error.empty()) return fail(error);
    // Batches finish in any order; sorting makes the record the same from one run to the next.
    std::sort(interface_files.begin(), interface_files.end());

    // The files that follow from all of it.
    std::vector<HadithResult> records;
    std::vector<content::HadithRecord> catalogue;
    // The map is ordered by number, so records and catalogue come out from the first hadith to the
    // last, whichever thread ended first.
    for (const auto& [n, b] : built) {
        records.push_back(b.result);
        catalogue.push_back(b.result.record);
    }
    std::string titles;
    // An empty title still adds its line end, so those after it keep their places.
    for (int n = 1; n <= content::hadith_count; ++n) titles += edition.titles[static_cast<std::size_t>(n)].text + "\n";
    std::vector<std::pair<std::string, std::string>> texts = {{titles_file, titles},
                                                              {overlays_file, overlays_text(records)}};
    // The maker's address goes with the pack, for the contact screen's icon.
    const std::string& contact = edition.text("edition.contact_url");
    // An empty setting writes no file. Since the whole folder is replaced, a setting that was
    // emptied also takes its old file out of the pack.
    if (!contact.empty()) texts.emplace_back(content::pack_contact_file, contact + "\n");
    // The edition's name goes with it, for the desktop's media controls.
    const std::string& name = edition.text("edition.name");
    if (!name.empty()) texts.emplace_back(content::pack_edition_file, name + "\n");
    // Every interface text, for screen readers.
    texts.emplace_back(content::interface_words_file, interface_words(edition));
    if (!options.built_in_catalogue) {
        texts.emplace_back(content::pack_catalogue_file, content::write_pack_catalogue(catalogue));
    }
    for (const auto& [screen, layout] : app.layouts) texts.emplace_back(layout_file(screen), layout_text(screen, layout));
    // Grows to name each file of the new pack. The next build reads it back from the record and
    // refuses to replace OUT if it holds anything else, so a file written without being added here
    // would block that build.
    std::set<std::string> files(interface_files.begin(), interface_files.end());
    for (const auto& [n, b] : built) files.insert(b.files.begin(), b.files.end());
    std::string why;
    for (const auto& [rel, text] : texts) {
        if (!write_file(fresh / rel, text, why)) return fail(rel + ": " + why);
        files.insert(rel);
    }
    for (const PackFont& font : pack_fonts) {
        fs::copy_file(fonts.files(font.role).front(), fresh / font.file, fs::copy_options::overwrite_existing, ec);
        if (ec) return fail(std::string(font.file) + ": cannot be written (" + ec.message() + ")");
        files.insert(font.file);
    }
    // The record lists itself too, or it would count as a foreign file in the pack.
    files.insert(manifest_file);
    if (!write_file(fresh / manifest_file, manifest_text(catalogue_mode, interface, texts_hash, interface_files, hashes, built, files),
                    why)) {
        return fail(std::string(manifest_file) + ": " + why);
    }
    // Anything put into OUT while the pack was built is not the record's either.
    if (!may_replace(out, edition, old, report)) return fail("something was put into " + out.string() + " during the build");
    // Until this call OUT has only been read or linked from, which is what lets each earlier
    // failure say that it is left as it was.
    if (!tools::replace_folder(fresh, out)) return fail("cannot put the new pack in place");

    summary.exit_code = 0;
    summary.hadith_built = static_cast<int>(changed.size());
    summary.interface_built = interface_changed;
    if (options.progress) {
        // A first build makes every hadith; a later one makes again those that changed.
        report << "hadith-pack: built " << out.string() << ": " << changed.size() << " of " << content::hadith_count
               << " hadith made" << (old.hadith.empty() ? "" : " again")
               << (interface_changed ? ", the interface pictures drawn" : "") << "\n";
    }
    return summary;
}

}  // namespace pack
