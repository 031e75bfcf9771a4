// Loading an edition source: edition.ini over its base chain, the hadith
// files each source holds, the titles and list labels.
#include "edition.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "base/number.h"
#include "base/text_file.h"
#include "base/utf8.h"
#include "content/content_pack.h"
#include "platform/url_check.h"

namespace pack {

namespace {

// Counts the bases and not the edition itself, so a chain holds at most nine folders.
constexpr int max_base_depth = 8;

// The one table of what edition.ini may hold. load_edition reports a key that is not in it, checks
// values by their kind and takes the default given here; for numbers the last two figures are the
// lowest and highest value allowed. The order is also that of the demo's edition.ini, so a new key
// belongs beside the others of its section.
std::vector<KeySpec> make_keys() {
    using K = KeyKind;
    std::vector<KeySpec> k = {
        // The edition's name, which the pack carries for the desktop's media controls.
        {"edition", "name", K::name, ""},
        {"edition", "base", K::path, ""},
        // The translation's language, so that shaping and line breaking follow its rules.
        {"edition", "translation_language", K::text, "en"},
        // The maker's web address, which the contact screen's icon opens; none by default.
        {"edition", "contact_url", K::address, ""},
        {"sound", "format", K::choice, "ogg", 0, 0, "ogg wav"},
        {"sound", "quality", K::number, "0.5", 0, 1},

        {"fonts", "arabic", K::fonts, "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf"},
        {"fonts", "translation", K::fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
        {"fonts", "interface", K::fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"fonts", "interface_bold", K::fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"fonts", "heading", K::fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"fonts", "small", K::fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},

        // Hadith whose two-line titles the banner draws in the small font.
        {"titles", "small_font", K::numbers, ""},

        {"page", "arabic_size", K::number, "32", 8, 120},
        {"page", "translation_size", K::number, "24", 8, 120},
        {"page", "heading_size", K::number, "28", 8, 80},
        {"page", "line_spacing", K::number, "1.2", 0.8, 3},
        {"page", "paragraph_gap", K::number, "22", 10, 200},
        {"page", "margin", K::number, "40", 16, 200},

        {"colours", "paper", K::colour, "#faf5e8"},
        {"colours", "ink", K::colour, "#322319"},
        {"colours", "heading", K::colour, "#805441"},
        {"colours", "rule", K::colour, "#c49a3c"},
        {"colours", "overlay", K::colour, "#ffc82848"},
        {"colours", "overlay_edge", K::colour, "#e69614be"},
        {"colours", "bar", K::colour, "#3a2a23"},
        {"colours", "control", K::colour, "#5c4338"},
        {"colours", "control_text", K::colour, "#faf5eb"},
        {"colours", "faded", K::colour, "#605c5a"},
        {"colours", "faded_text", K::colour, "#96928e"},
        {"colours", "loop_on", K::colour, "#8ce678"},
        {"colours", "favourite", K::colour, "#ffcd32"},
        {"colours", "button", K::colour, "#805441"},
        {"colours", "list_button", K::colour, "#f5ecdc"},
        {"colours", "selection", K::colour, "#ffd7005a"},
        {"colours", "selection_edge", K::colour, "#e6a000"},
        {"colours", "caption", K::colour, "#fff8e1"},
        {"colours", "note", K::colour, "#786e64"},

        {"texts", "btn_play_all", K::text, "Play"},
        {"texts", "pause", K::text, "Pause"},
        {"texts", "stop", K::text, "Stop"},
        {"texts", "btn_play_previous", K::text, "Previous"},
        {"texts", "btn_play_next", K::text, "Next"},
        {"texts", "btn_loop", K::text, "Loop on"},
        {"texts", "btn_loop_faded", K::text, "Loop off"},
        {"texts", "hadith_selection", K::text, "List"},
        {"texts", "btn_menu", K::text, "Menu"},
        {"texts", "btn_favourite", K::text, "Add to fav."},
        {"texts", "btn_favourite_1", K::text, "Favourite"},
        // The translation toggle: its label and the small line beneath it.
        {"texts", "eng_trans", K::text, "English"},
        {"texts", "eng_trans_note", K::text, "translation"},
        {"texts", "arabic_trans", K::text, "العربية"},
        {"texts", "arabic_trans_note", K::text, "Arabic text"},
        {"texts", "btn_start", K::text, "Start"},
        {"texts", "btn_favourites", K::text, "Favourites"},
        {"texts", "btn_intro", K::text, "Introduction"},
        {"texts", "btn_contact", K::text, "Contact"},
        {"texts", "btn_quit", K::text, "Quit"},
        {"texts", "menu_title", K::text, "Forty-Two Hadith"},
        {"texts", "menu_subtitle", K::text, "Arabic text · English translation · recitation"},
        {"texts", "tool_tip_loop_title", K::text, "Loop"},
        {"texts", "tool_tip_loop", K::text, "When on, the recitation starts again each time it ends."},
        {"texts", "tool_tip_play_title", K::text, "Play"},
        {"texts", "tool_tip_play", K::text, "Plays the whole recitation; after a pause it resumes."},
        {"texts", "tool_tip_previous_title", K::text, "Previous"},
        {"texts", "tool_tip_previous", K::text, "Steps back one segment and repeats it with its words marked."},
        {"texts", "tool_tip_next_title", K::text, "Next"},
        {"texts", "tool_tip_next", K::text, "Steps on to the next segment and repeats it with its words marked."},
        {"texts", "tool_tip_stop_title", K::text, "Stop"},
        {"texts", "tool_tip_stop", K::text, "Ends the recitation."},
        {"texts", "tool_tip_pause_title", K::text, "Pause"},
        {"texts", "tool_tip_pause", K::text, "Holds the recitation; Play goes on from there."},
        // Page headings: {n} is the hadith number, {k} and {parts} a part's place.
        {"texts", "arabic_heading", K::text, "الحديث {n}"},
        {"texts", "arabic_heading_continued", K::text, "تابع الحديث {n}"},
        {"texts", "translation_heading", K::text, "Hadith {n} — translation"},
        {"texts", "translation_heading_continued", K::text, "Hadith {n} — translation (continued)"},
        {"texts", "translation_part", K::text, "part {k} of {parts}"},
        // The digits numbers are written in, zero to nine.
        {"texts", "arabic_digits", K::text, "٠١٢٣٤٥٦٧٨٩"},
        {"texts", "translation_digits", K::text, "0123456789"},
        {"texts", "intro_title", K::text, "Introduction"},
        {"texts", "intro_end", K::text, ""},
        {"texts", "contact_title", K::text, "Contact"},
        {"texts", "fb_icon", K::text, "Our page"},
        // Not drawn: what a screen reader says as the app changes ({n} the
        // hadith number, {k} and {segments} a segment's place), and the name
        // of the tour tip's way on.
        {"texts", "spoken_reciting", K::text, "Hadith {n}, reciting"},
        {"texts", "spoken_segment", K::text, "Segment {k} of {segments}, looping"},
        {"texts", "spoken_paused", K::text, "Paused"},
        {"texts", "spoken_stopped", K::text, "Stopped"},
        {"texts", "spoken_favourite", K::text, "Added to favourites"},
        {"texts", "spoken_not_favourite", K::text, "Removed from favourites"},
        {"texts", "spoken_next_tip", K::text, "Next tip"},
    };
    // Paragraph keys are made here so that their count is written once.
    static std::vector<std::string> names;
    names.reserve(intro_paragraphs + contact_paragraphs);
    for (int i = 1; i <= intro_paragraphs; ++i) names.push_back("intro_" + std::to_string(i));
    for (int i = 1; i <= contact_paragraphs; ++i) names.push_back("contact_" + std::to_string(i));
    // The pointers are taken once `names` is full, so no later growth can move the characters they
    // point to. `names` is static because the keys are used long after this function returns. It
    // also means that the function must run once: a second run would add the names again.
    for (const std::string& n : names) k.push_back({"texts", n.c_str(), K::text, ""});
    return k;
}

// The form in which settings are stored and looked up: section "page" and key "margin" give
// "page.margin".
std::string id_of(const KeySpec& k) { return std::string(k.section) + "." + k.key; }

// Null for a key the table does not hold. The pointer leads into the static table, so it stays
// valid.
const KeySpec* find_key(const std::string& section, const std::string& key) {
    for (const KeySpec& k : edition_keys()) {
        if (section == k.section && key == k.key) return &k;
    }
    return nullptr;
}

// Splits "a.ttf, b.ttf" or "33 39" into words.
std::vector<std::string> split_list(const std::string& s) {
    // The comma added to the input ends the last word, so no step is needed after the loop. Empty
    // words are dropped: "33,  39" gives 33 and 39, and an empty value gives no words. A space
    // ends a word as a comma does, so a font path in a list cannot hold one.
    std::vector<std::string> out;
    std::string word;
    for (char c : s + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// A number of edition.ini: as C writes it, in at most 16 characters.
bool parse_number(const std::string& s, double& out) {
    // The limits passed are the widest a double has, because the range that belongs to a key is
    // tested by the caller.
    constexpr double huge = std::numeric_limits<double>::max();
    return s.size() <= 16 && base::parse_number(s, -huge, huge, out);
}

// Checks a value against its key's kind; the reason when it does not fit.
std::string bad_value(const KeySpec& k, const std::string& v) {
    // An empty result means that the value fits. Otherwise the words follow the key's name in the
    // problem, as in "margin: must be a number from 16 to 200".
    switch (k.kind) {
    case KeyKind::colour: {
        Rgba c;
        return parse_colour(v, c) ? "" : "must be a colour #rrggbb or #rrggbbaa";
    }
    case KeyKind::number: {
        double d = 0;
        // Both ends of the range are allowed: for page.margin 16 and 200 pass, while 15.9 does
        // not.
        if (!parse_number(v, d) || d < k.low || d > k.high) {
            std::ostringstream s;
            s << "must be a number from " << k.low << " to " << k.high;
            return s.str();
        }
        return "";
    }
    case KeyKind::choice: {
        // The match is exact, so "ogg" passes for sound.format and "OGG" does not.
        for (const std::string& c : split_list(k.choices)) {
            if (v == c) return "";
        }
        return std::string("must be one of: ") + k.choices;
    }
    case KeyKind::numbers:
        // An empty list passes, as it has no words to check; that is the default of
        // titles.small_font.
        for (const std::string& w : split_list(v)) {
            double d = 0;
            if (!parse_number(w, d) || d != static_cast<int>(d) || d < 1 || d > content::hadith_count) {
                return "must list hadith numbers from 1 to 42";
            }
        }
        return "";
    case KeyKind::fonts:
        // Only that a file is named is checked here; whether it is a font shows when
        // add_edition_fonts loads it.
        return split_list(v).empty() ? "must name at least one font file" : "";
    case KeyKind::address:
        // The app hands it to the system's browser, so it passes the app's own check.
        return v.empty() || platform::url_is_safe(v) ? "" : "must be an address https://host[:port][/path] in plain ASCII";
    case KeyKind::name:
        // As the app reads it from the pack: a line the media controls show.
        if (v.size() > content::max_edition_name_bytes || !base::valid_utf8_text(v)) {
            return "must be UTF-8 text of at most " + std::to_string(content::max_edition_name_bytes) + " bytes";
        }
        // Runs after the UTF-8 check above, so it looks at well-formed text. The message names the
        // character, since one of this sort may not be visible in an editor.
        if (const std::optional<char32_t> c = base::first_control_character(v)) {
            return "must be one line of text without control or direction characters (it holds " +
                   base::code_point_name(*c) + ")";
        }
        return "";
    // Any text will do, an empty one included. A base path is tested when load_edition follows it,
    // where the folder it is relative to is known.
    case KeyKind::text:
    case KeyKind::path:
        return "";
    }
    return "";
}

// A relative path counts from `folder`, the source whose edition.ini names it: "../common" in
// /a/demo gives /a/common. The dots are worked out on the text alone, without asking the disk or
// following links.
fs::path resolve(const fs::path& folder, const std::string& value) {
    const fs::path p(value);
    return (p.is_absolute() ? p : folder / p).lexically_normal();
}

// One edition of the base chain as read. load_edition keeps these from the edition itself down to
// its last base, so the first match in a search is the nearest one.
struct Source {
    fs::path folder;
    IniSections ini;
    std::string ini_name;  // as shown
};

}  // namespace

// The static local makes the table on the first call and keeps it, which gives make_keys its
// single run and keeps pointers from find_key valid.
const std::vector<KeySpec>& edition_keys() {
    static const std::vector<KeySpec> keys = make_keys();
    return keys;
}

// The order is a preference: when one folder holds several recordings, load_edition keeps the one
// whose extension comes first here.
const std::vector<std::string>& recording_extensions() {
    static const std::vector<std::string> e = {".wav", ".flac", ".ogg", ".oga", ".opus", ".mp3"};
    return e;
}

// `out` is set on success and `why` on failure; the other is left alone. load_edition compares
// `why` with the word "missing" to tell an absent file from one that cannot be read, so that
// wording matters here.
bool read_text_file(const fs::path& path, std::string& out, std::string& why) {
    base::TextFile file = base::read_text_file(path.string(), max_text_file_bytes);
    if (!file.read()) {
        why = file.problem();
        return false;
    }
    out = std::move(file.text);
    return true;
}

// An unknown id gives an empty text. It is static so that the reference returned stays valid;
// otherwise the reference leads into `settings`.
const std::string& Edition::text(const std::string& id) const {
    static const std::string none;
    auto it = settings.find(id);
    return it == settings.end() ? none : it->second.value;
}

// The range is not tested again: load_edition has already listed a bad value as a problem but kept
// it in the settings, so a page.margin of 500 comes back as 500. Look at the problems before
// relying on the number.
double Edition::number(const std::string& id) const {
    double d = 0;
    parse_number(text(id), d);
    return d;
}

// A text that is no colour gives no sign here; colour_problem is the call that tells.
Rgba Edition::colour(const std::string& id) const {
    Rgba c;
    parse_colour(text(id), c);
    return c;
}

std::string Edition::colour_problem(const fs::path& dir, const std::string& id) const {
    Rgba c;
    if (parse_colour(text(id), c)) return {};
    return (dir / where(id)).string() + ": " + id + " '" + text(id) + "' is not a colour #rrggbb or #rrggbbaa";
}

std::string Edition::where(const std::string& id) const {
    auto it = settings.find(id);
    if (it == settings.end() || it->second.file.empty()) return "edition.ini";
    return it->second.file + ":" + std::to_string(it->second.line);
}

// Paths are shown as seen from the edition's root, so a base beside it appears as
// "../base/edition.ini". When no relative form exists the result of lexically_relative is empty,
// and the path is shown as it is.
std::string Edition::shown(const fs::path& path) const {
    const fs::path rel = path.lexically_relative(root);
    return rel.empty() ? path.string() : rel.string();
}

// Names are resolved against the folder of the source that set the key, not the edition's root, so
// a font that lies inside a base is still found by an edition that inherits the setting. The order
// of the list is kept.
std::vector<fs::path> Edition::font_files(FontRole role) const {
    const std::string id = std::string("fonts.") + font_role_name(role);
    auto it = settings.find(id);
    std::vector<fs::path> out;
    if (it == settings.end()) return out;
    for (const std::string& w : split_list(it->second.value)) out.push_back(resolve(it->second.folder, w));
    return out;
}

// A '#' in the title makes it a two-line one. The small font list matters for those alone: a
// listed hadith whose title has no '#' is still one_line.
content::TitleForm Edition::title_form(int hadith) const {
    const std::string& t = titles[static_cast<std::size_t>(hadith)].text;
    if (t.find('#') == std::string::npos) return content::TitleForm::one_line;
    return small_titles.count(hadith) ? content::TitleForm::two_lines_small : content::TitleForm::two_lines;
}

// Collects problems instead of stopping at the first, so one run can name many. The edition comes
// back even then, partly filled, and the caller has to look at `problems`. The order of steps is
// fixed: the chain comes first because settings, hadith files and titles are all searched along
// it.
Edition load_edition(const fs::path& given_root, Problems& problems) {
    Edition e;
    std::error_code ec;
    // Absolute and normalised, because shown() compares paths by their text and the folders of the
    // bases are worked out from this one.
    e.root = fs::absolute(given_root, ec).lexically_normal();
    if (!fs::is_directory(e.root, ec)) {
        problems.push_back({given_root.string(), 0, "is not a folder"});
        return e;
    }

    // The chain of sources: this one, then each base in turn.
    std::vector<Source> sources;
    std::set<fs::path> seen;
    fs::path folder = e.root;
    bool chain_broken = false;
    for (int depth = 0; depth <= max_base_depth; ++depth) {
        // Links are resolved for the loop check alone, so that one folder reached by two names
        // counts as one; `folder` keeps its written form for the messages.
        const fs::path canonical = fs::weakly_canonical(folder, ec);
        // Edition A with base B whose base is A again is caught on the third pass. sources.back()
        // exists here, since the first folder cannot already be in the empty set.
        if (!seen.insert(canonical).second) {
            problems.push_back({sources.back().ini_name, 0, "the base editions lead back to " + e.shown(folder)});
            chain_broken = true;
            break;
        }
        Source s;
        s.folder = folder;
        s.ini_name = e.shown(folder / "edition.ini");
        std::string text, why;
        if (!read_text_file(folder / "edition.ini", text, why)) {
            // Every file of the chain would be missing after it: this line alone.
            problems.push_back({s.ini_name, 0, why});
            chain_broken = true;
            break;
        }
        s.ini = read_ini(text, s.ini_name, problems);
        // Done for each source of the chain, so a misspelt key in a base is named as well. It is a
        // problem but does not end the loading.
        for (const auto& [section, keys] : s.ini) {
            for (const auto& [key, value] : keys) {
                if (!find_key(section, key)) {
                    problems.push_back({s.ini_name, value.line,
                                        "unknown key '" + key + "'" + (section.empty() ? "" : " in [" + section + "]")});
                }
            }
        }
        sources.push_back(s);
        // Grows together with `sources`, and from the edition itself outwards; the searches below
        // rely on that order.
        e.chain.push_back(folder);
        auto edition = s.ini.find("edition");
        const IniValue* base = nullptr;
        // The base is read from this source's own file, as the merged settings do not exist yet. A
        // missing or empty base ends the chain. `base` points into `s`, which was copied into
        // `sources` and lives to the end of this pass.
        if (edition != s.ini.end()) {
            auto b = edition->second.find("base");
            if (b != edition->second.end() && !b->second.value.empty()) base = &b->second;
        }
        if (!base) break;
        const fs::path next = resolve(folder, base->value);
        if (!fs::is_directory(next, ec)) {
            problems.push_back({s.ini_name, base->line, "base: " + e.shown(next) + " is not a folder"});
            chain_broken = true;
            break;
        }
        // At depth 8 this source is the eighth base and names a ninth. Without the test the loop
        // would simply end, and the chain would be taken as complete.
        if (depth == max_base_depth) {
            problems.push_back({s.ini_name, base->line, "base: more than " + std::to_string(max_base_depth) +
                                                            " base editions in a row"});
            chain_broken = true;
            break;
        }
        folder = next;
    }

    // Without the whole chain every file and key the bases hold would be
    // said missing: the one problem of the chain is all there is to say.
    if (chain_broken) return e;
    // Set once the chain was followed to its end without a break; it says nothing about the
    // problems found in values or files.
    e.whole = true;

    // Each key from the first source that sets it, else its default.
    for (const KeySpec& k : edition_keys()) {
        // The empty file name marks a default, which is what where() goes by.
        Setting s{k.fallback, "", 0, e.root};
        for (const Source& src : sources) {
            auto section = src.ini.find(k.section);
            if (section == src.ini.end()) continue;
            auto v = section->second.find(k.key);
            if (v == section->second.end()) continue;
            // A key that is present counts even with an empty value, so an edition can blank out a
            // text of its base. The folder goes along with the value so that font_files can
            // resolve relative names.
            s = {v->second.value, src.ini_name, v->second.line, src.folder};
            break;
        }
        // The winning value alone is checked: a bad one in a base goes unmentioned when a nearer
        // source sets the same key.
        const std::string why = bad_value(k, s.value);
        if (!why.empty()) {
            problems.push_back({s.file.empty() ? "edition.ini" : s.file, s.line, std::string(k.key) + ": " + why});
        }
        e.settings[id_of(k)] = s;
    }
    // Reads the merged setting, so it has to follow the loop above.
    for (const std::string& w : split_list(e.text("titles.small_font"))) {
        double d = 0;
        if (parse_number(w, d)) e.small_titles.insert(static_cast<int>(d));
    }

    // Each hadith file from the first source that has it.
    for (int n = 1; n <= content::hadith_count; ++n) {
        // Indexed by the hadith's number, from 1.
        HadithFiles& h = e.hadith[static_cast<std::size_t>(n)];
        const std::string sub = "hadith/" + content::two_digits(n);
        // The files are searched for one by one, so an edition may hold its own translation.txt
        // for a hadith and take arabic.txt, labels.txt and the recording from a base.
        for (const fs::path& src : e.chain) {
            const fs::path dir = src / sub;
            if (!fs::is_directory(dir, ec)) continue;
            // Anything in a file's place is taken, so that a folder or a
            // FIFO there is named for what it is when it is read.
            auto there = [&](const fs::path& file) { return fs::exists(fs::status(file, ec)); };
            // A slot already filled is left alone, which lets the nearest source win.
            auto take = [&](fs::path& slot, const char* name) {
                if (slot.empty() && there(dir / name)) slot = dir / name;
            };
            take(h.arabic, "arabic.txt");
            take(h.translation, "translation.txt");
            take(h.labels, "labels.txt");
            // The recording is settled by source before format: an edition's own recitation.mp3
            // wins over a base's recitation.wav, and the base is then not looked at.
            if (h.recording.empty()) {
                std::vector<fs::path> found;
                for (const std::string& ext : recording_extensions()) {
                    if (there(dir / ("recitation" + ext))) found.push_back(dir / ("recitation" + ext));
                }
                // Two recordings in one folder are a problem, while one in the edition and one in
                // its base are not. The first is still taken below, so that the hadith is not
                // called missing as well.
                if (found.size() > 1) {
                    problems.push_back({e.shown(found[1]), 0, "a second recording beside " +
                                                                  found[0].filename().string() + ": keep one"});
                }
                if (!found.empty()) h.recording = found[0];
            }
        }
        // Missing files are named under the edition's own folder, even when a base could supply
        // them.
        const std::string shown_dir = e.shown(e.root / sub);
        if (h.arabic.empty()) problems.push_back({shown_dir + "/arabic.txt", 0, "missing (in this source and its bases)"});
        if (h.translation.empty()) {
            problems.push_back({shown_dir + "/translation.txt", 0, "missing (in this source and its bases)"});
        }
        if (h.labels.empty()) problems.push_back({shown_dir + "/labels.txt", 0, "missing (in this source and its bases)"});
        if (h.recording.empty()) {
            problems.push_back({shown_dir + "/recitation.wav", 0,
                                "missing: no recording (.wav, .flac, .ogg, .oga, .opus or .mp3) in this source and its bases"});
        }
    }

    // Titles and list labels, each line from the first source that fills it;
    // but a label comes from the same source as its title, or from one above
    // it, so that a source that gives a new title without a label has the
    // label made from its title rather than a base's label for the old one.
    struct Lines {
        // One source's titles.txt or list.txt: its name for messages, and a line a hadith with
        // hadith 1 at index 0.
        std::string name;
        std::vector<std::string> lines;
    };
    // Stays true when a file is absent, since a source need not have one. It turns false when a
    // file is there but cannot be read; the missing titles are then not listed below, as that one
    // cause may explain them all.
    bool titles_read = true;
    const auto read_each = [&](const char* file) {
        std::vector<Lines> out;
        for (const fs::path& src : e.chain) {
            std::string text, why;
            // Starts with an empty line for each hadith, so a source without the file still has
            // its entry and the result can be indexed in step with e.chain.
            Lines l{e.shown(src / file), std::vector<std::string>(content::hadith_count)};
            if (read_text_file(src / file, text, why)) {
                l.lines = read_lines(text, l.name, content::hadith_count, problems);
            } else if (why != "missing") {
                problems.push_back({l.name, 0, why});
                titles_read = false;
            }
            out.push_back(std::move(l));
        }
        return out;
    };
    const std::vector<Lines> titles = read_each("titles.txt");
    const std::vector<Lines> labels = read_each("list.txt");
    for (int n = 1; n <= content::hadith_count; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // Within a source the label is looked at before the title, and the first title ends the
        // search. If the edition gives title 5 without a label, the loop stops before the base's
        // label 5 is seen. If it gives label 5 alone, that label is kept and the title comes from
        // the base.
        for (std::size_t src = 0; src < e.chain.size(); ++src) {
            SourceLine& label = e.list_labels[i + 1];
            // Once filled, a label is not replaced by that of a later source. Unlike a key of
            // edition.ini, an empty line counts as not set and lets the search go on.
            if (label.text.empty() && !labels[src].lines[i].empty()) label = {labels[src].lines[i], labels[src].name, n};
            if (!titles[src].lines[i].empty()) {
                e.titles[i + 1] = {titles[src].lines[i], titles[src].name, n};
                break;
            }
        }
    }
    // The number of the hadith doubles as the line to fill in titles.txt.
    for (int n = 1; n <= content::hadith_count && titles_read; ++n) {
        if (e.titles[static_cast<std::size_t>(n)].text.empty()) {
            problems.push_back({"titles.txt", n, "the title of hadith " + std::to_string(n) +
                                                     " is missing (in this source and its bases)"});
        }
    }
    return e;
}

}  // namespace pack
