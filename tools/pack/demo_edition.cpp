// The generated demo edition source.
#include "demo_edition.h"

#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "build.h"
#include "content/catalogue.h"
#include "demo_pack.h"
#include "demo_sounds.h"
#include "demo_words.h"
#include "out_folder.h"
#include "pack_folder.h"

namespace pack {

namespace {

// What the record says made the folder, and how refusals name the writer.
constexpr const char* made_by = "hadith-pack demo-edition";
// Both replace_refusal calls in write_demo_edition pass this one description, so the check before
// the work and the one just before the swap go by the same rules.
constexpr FolderOwner writer = {"hadith-pack", "a demo edition's source written by hadith-pack", demo_edition_record,
                                "writing the demo edition there", "the demo edition's source"};

// Closing before the test flushes what the stream still buffers, so a disk that fills on the last
// bytes gives false. A file that cannot be opened gives false too, because the stream stays failed
// through the write. Binary mode keeps the bytes as they were built.
bool write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// Walks edition_keys() in table order and takes a key's value from `own` when it is there, else
// from the table's default, so a key added to the table reaches the demo without a change here.
std::string edition_ini(const content::Catalogue& catalogue) {
    std::map<std::string, std::string> own = {
        {"edition.name", tools::demo_edition_name},
        // Lossless 8-bit sounds, as the recordings are: a small pack, and sounds equal to the tones.
        {"sound.format", "wav"},
        // The demo has no maker: its address lies on the domain kept for examples.
        {"edition.contact_url", "https://www.example.org/hadith-reader"},
        {"texts.intro_end", "End of the introduction. Press Back, Escape or Menu to return to the menu."},
    };
    // Numbers joined by single spaces, a form split_list takes apart again: records 33 and 39
    // would give "33 39". With no small title the value stays empty.
    std::string small;
    for (const content::HadithRecord& r : catalogue.all()) {
        if (r.title_form == content::TitleForm::two_lines_small) small += (small.empty() ? "" : " ") + std::to_string(r.number);
    }
    own["titles.small_font"] = small;
    const auto& intro = tools::demo_intro_paragraphs();
    for (std::size_t i = 0; i < intro.size(); ++i) own["texts.intro_" + std::to_string(i + 1)] = intro[i];
    const auto& contact = tools::demo_contact_paragraphs();
    for (std::size_t i = 0; i < contact.size(); ++i) own["texts.contact_" + std::to_string(i + 1)] = contact[i];

    std::string out = "# The demo edition: every key the builder reads, with its value.\n";
    std::string section;
    for (const KeySpec& k : edition_keys()) {
        const std::string id = std::string(k.section) + "." + k.key;
        auto it = own.find(id);
        const std::string value = it != own.end() ? it->second : k.fallback;
        // An empty value of any kind but text gets no line, as with edition.base; loading then
        // falls back on the same empty default. An empty text key is still written, except for the
        // paragraphs below.
        if (value.empty() && k.kind != KeyKind::text) continue;
        // Paragraph keys beyond the demo's own paragraphs are left out rather than written empty.
        // texts.intro_end starts with the same prefix but is kept, since `own` gives it a value.
        if (value.empty() && id.find("_") != std::string::npos && it == own.end() &&
            (id.rfind("texts.intro_", 0) == 0 || id.rfind("texts.contact_", 0) == 0)) {
            continue;
        }
        // A heading is written when the section changes, so the keys of one section must stand
        // together in the table; a section that came back later would get a second heading.
        if (k.section != section) {
            section = k.section;
            out += "\n[" + section + "]\n";
        }
        out += std::string(k.key) + " = " + value + "\n";
    }
    return out;
}

// A paragraph of `lines` lines of the page's text, grown from the seed.
std::string grow_paragraph(const Typesetter& type, const PageStyle& style, bool arabic, unsigned seed, int lines) {
    // The generator starts again from the seed on each call, so asking for more lines repeats the
    // same words and carries on from them.
    tools::Random rnd(seed);
    std::string text;
    for (;;) {
        const std::string more = arabic ? tools::arabic_word(rnd) : tools::english_sentence(rnd);
        const std::string longer = text.empty() ? more : text + " " + more;
        PangoLayout* l = paragraph_layout(type, style, longer);
        const int n = pango_layout_get_line_count(l);
        g_object_unref(l);
        // Returns the last text that still fitted, so a paragraph may have fewer lines than asked.
        // The first word or sentence is kept even when it alone takes too many lines, so the
        // result is not empty.
        if (n > lines && !text.empty()) return text;
        text = longer;
    }
}

// Paragraphs, one a segment, whose page takes exactly `parts` parts, the last
// one over half full.
std::vector<std::string> page_text(const Typesetter& type, const PageStyle& style, bool arabic, int hadith,
                                   int segments, int parts) {
    // The height left for text in one part.
    const double room = style.area_height - style.head_room - style.margin;
    std::vector<std::string> probe = {arabic ? "كلمة" : "Word"};
    // The line height is measured on a page of one short word, so it follows the font and page
    // style of the edition.
    const double line_h = PageLayout(type, style, hadith, probe).lines().front().box.y1 -
                          PageLayout(type, style, hadith, probe).lines().front().box.y0;
    // The height to aim for: with a room of 500, one part aims at 400, and three parts at 2 x 500
    // + 275 = 1275, which puts the last part a little over half full.
    const double want = parts == 1 ? 0.8 * room : (parts - 1) * room + 0.55 * room;
    // Lines that fill the wanted height once the gaps between paragraphs are taken off, and at
    // least one a segment. For 1275 with 4 segments, gaps of 22 and lines of 40: (1275 - 66) / 40,
    // so 30 lines.
    int total = std::max(segments, static_cast<int>((want - (segments - 1) * style.paragraph_gap) / line_h));
    // Hadith 3 has seeds from 301 and hadith 4 from 401, so they stay apart for up to 100
    // segments. The translation's seed is altered so that it differs from the Arabic one of the
    // same segment.
    auto seed = [&](int k) {
        const unsigned id = static_cast<unsigned>(hadith * 100 + k + 1);
        return arabic ? id : id ^ 0x5bd1e995u;
    };
    std::vector<std::string> paragraphs;
    // The first total is an estimate, since gaps, breaks and short paragraphs shift the page. Each
    // try lays the whole page out and moves the total by one line towards the wanted part count;
    // after 60 tries the last text stands.
    for (int tries = 0; tries < 60; ++tries) {
        paragraphs.clear();
        for (int k = 0; k < segments; ++k) {
            // The first segments take the remainder: 10 lines over 4 segments are 3, 3, 2 and 2.
            const int lines = total / segments + (k < total % segments ? 1 : 0);
            paragraphs.push_back(grow_paragraph(type, style, arabic, seed(k), std::max(1, lines)));
        }
        const int got = PageLayout(type, style, hadith, paragraphs).parts();
        if (got == parts) break;
        total += got < parts ? 1 : -1;
    }
    return paragraphs;
}

// Paragraphs are parted by an empty line and the text ends with a newline: "a" and "b" become
// "a\n\nb\n".
std::string joined(const std::vector<std::string>& paragraphs) {
    std::string out;
    for (const std::string& p : paragraphs) out += (out.empty() ? "" : "\n") + p + "\n";
    return out;
}

std::string labels_text(int segments, int seconds) {
    std::string out;
    for (int k = 0; k < segments; ++k) {
        // The tones change motif exactly here: at sample seconds x rate x k / K.
        const long start = static_cast<long>(seconds) * tools::demo_sample_rate * k / segments;
        // The same formula as the next segment's start, so the labels meet without gap or overlap
        // and the last one ends at exactly `seconds`. For 8 seconds and 4 segments the bounds are
        // 0, 2, 4, 6 and 8.
        const long end = static_cast<long>(seconds) * tools::demo_sample_rate * (k + 1) / segments;
        char line[96];
        std::snprintf(line, sizeof line, "%.6f\t%.6f\tSegment %d\n", static_cast<double>(start) / tools::demo_sample_rate,
                      static_cast<double>(end) / tools::demo_sample_rate, k + 1);
        out += line;
    }
    return out;
}

// The order matters: edition.ini goes to disk first, because load_edition reads it back for the
// fonts and page style that page_text measures with.
bool write_source(const fs::path& dir, std::ostream& report) {
    const content::Catalogue catalogue;
    const tools::DemoPack demo = tools::describe_demo_pack(catalogue);
    std::string titles, list;
    for (int n = 1; n <= content::hadith_count; ++n) {
        // Line n of both files belongs to hadith n, which is how load_edition reads them.
        titles += demo.titles[static_cast<std::size_t>(n)] + "\n";
        list += tools::short_title(demo.titles[static_cast<std::size_t>(n)]) + "\n";
    }
    if (!write_file(dir / "edition.ini", edition_ini(catalogue)) || !write_file(dir / "titles.txt", titles) ||
        !write_file(dir / "list.txt", list)) {
        report << "hadith-pack: cannot write " << dir.string() << "\n";
        return false;
    }

    // The text is measured in the edition's own fonts and page style.
    Problems problems;
    const Edition edition = load_edition(dir, problems);
    EditionFonts fonts;
    // The result is tested rather than whether `problems` is empty: the hadith files are not
    // written yet, so load_edition has already listed them as missing.
    if (!add_edition_fonts(edition, fonts, problems)) {
        for (const Problem& p : problems) report << "hadith-pack: " << p.text() << "\n";
        return false;
    }
    PangoFontMap* map = fonts.new_font_map();
    PangoContext* context = new_context(map);
    const Typesetter type(fonts, context);
    bool ok = true;
    for (const content::HadithRecord& r : catalogue.all()) {
        const fs::path h = dir / "hadith" / content::two_digits(r.number);
        // The error is not looked at here: a folder that could not be made shows when write_file
        // fails inside it.
        std::error_code ec;
        fs::create_directories(h, ec);
        const auto arabic = page_text(type, page_style(edition, true), true, r.number, r.segments,
                                      static_cast<int>(r.arabic_parts.size()));
        const auto english = page_text(type, page_style(edition, false), false, r.number, r.segments,
                                       static_cast<int>(r.english_parts.size()));
        // After the first failure `ok` keeps the later files from being written. Labels and
        // samples are made from the same segments and seconds, which keeps them in step.
        ok = ok && write_file(h / "arabic.txt", joined(arabic)) && write_file(h / "translation.txt", joined(english)) &&
             write_file(h / "labels.txt", labels_text(r.segments, r.seconds)) &&
             tools::write_wav((h / "recitation.wav").string(), tools::recitation_samples(r.number, r.segments, r.seconds),
                              tools::demo_sample_rate);
    }
    // Typesetter holds the bare context pointer, so the context and its map are released after the
    // last text is laid out.
    g_object_unref(context);
    g_object_unref(map);
    if (!ok) report << "hadith-pack: cannot write the hadith of " << dir.string() << "\n";
    return ok;
}

}  // namespace

bool write_demo_edition(const fs::path& given, std::ostream& report) {
    fs::path dir;
    std::string why;
    if (!resolve_out(given, dir, why)) {
        report << "hadith-pack: " << given.string() << ": " << why << "; nothing was written\n";
        return false;
    }
    // Read once, before anything is written; the second refusal check compares the folder with
    // this same record.
    const FolderRecord record = read_file_record(dir / demo_edition_record, made_by);
    std::string refusal = replace_refusal(dir, writer, record);
    if (!refusal.empty()) {
        report << "hadith-pack: " << refusal << "\n";
        return false;
    }
    tools::remove_stale_temporaries(dir);
    // A sibling of the target named after the process: /x/demo is built in /x/demo.tmp-4711. The
    // target itself stays untouched until replace_folder.
    const fs::path fresh = dir.string() + ".tmp-" + std::to_string(::getpid());
    std::error_code ec;
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh, ec);
    // An empty `what` means the reason is already in the report. The message is put together
    // before the call, so remove_all may overwrite `ec` here.
    auto fail = [&](const std::string& what) {
        if (!what.empty()) report << "hadith-pack: " << what << "; " << dir.string() << " is left as it was\n";
        fs::remove_all(fresh, ec);
        return false;
    };
    if (ec) return fail("cannot make " + fresh.string() + " (" + ec.message() + ")");
    if (!write_source(fresh, report)) return fail("");
    std::set<std::string> files;
    // Paths are taken relative to the temporary folder, as in "hadith/12/arabic.txt", so its name
    // does not get into the record. An error ends the walk and is tested after the loop.
    for (fs::recursive_directory_iterator it(fresh, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.insert(it->path().lexically_relative(fresh).generic_string());
    }
    // The record is written after the walk, so it is not in its own list of files. When the walk
    // failed nothing is written, and the message gives that error instead of `why`.
    if (ec || !tools::write_new_file(fresh / demo_edition_record, file_record_text(made_by, fresh, files, true), why)) {
        return fail(std::string(demo_edition_record) + ": cannot be written (" + (ec ? ec.message() : why) + ")");
    }
    // Anything put into the folder or changed there meanwhile is the user's too.
    refusal = replace_refusal(dir, writer, record);
    if (!refusal.empty()) return fail(refusal);
    if (!tools::replace_folder(fresh, dir)) return fail("cannot put the new source in place");
    return true;
}

}  // namespace pack
