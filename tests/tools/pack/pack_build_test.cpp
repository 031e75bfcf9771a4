// Packs built by hadith-pack: the example edition builds on its base with a
// catalogue of its own, rebuilds do only what changed, and an Urdu edition
// reads right to left.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cairo.h>

#include <cmath>
#include <map>

#include "audio.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "content/pack_catalogue.h"
#include "content/pack_words.h"
#include "demo_pack.h"
#include "edition.h"
#include "layout.h"
#include "pack_test_support.h"
#include "preview.h"

namespace {

using namespace pack_testing;

const fs::path demo_source = HADITH_DEMO_EDITION_SOURCE;
const fs::path demo_pack = HADITH_DEMO_CONTENT;

std::vector<content::HadithRecord> catalogue_of(const fs::path& pack) {
    std::string error;
    auto read = content::read_pack_catalogue(slurp(pack / "catalogue.json"), error);
    EXPECT_TRUE(read) << error;
    return read ? *read : std::vector<content::HadithRecord>{};
}

void expect_same_record(const content::HadithRecord& a, const content::HadithRecord& b) {
    SCOPED_TRACE("hadith " + std::to_string(b.number));
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.arabic_parts, b.arabic_parts);
    EXPECT_EQ(a.english_parts, b.english_parts);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.title_form, b.title_form);
}

TEST(ExampleEdition, BuildsItsOwnHadithOnTheDemoEdition) {
    TempDir dir;
    const fs::path example = write_example(dir.path());
    std::string report;
    const pack::BuildSummary s = build(example, dir.path() / "pack", &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    const auto records = catalogue_of(dir.path() / "pack");
    ASSERT_EQ(records.size(), 42u);
    // Hadith 1: its own 12 s recording in three labels; the rest as the demo's.
    EXPECT_EQ(records[0].seconds, 12);
    EXPECT_EQ(records[0].segments, 3);
    EXPECT_EQ(records[0].arabic_parts, (std::vector<std::string>{"hadith01_ar"}));
    const content::Catalogue table;
    for (std::size_t i = 1; i < records.size(); ++i) expect_same_record(records[i], table.all()[i]);
    EXPECT_EQ(content::parse_titles(slurp(dir.path() / "pack/titles.txt"))[1], "Example hadith: on a word kept");
    EXPECT_EQ(content::parse_titles(slurp(dir.path() / "pack/titles.txt"))[2],
              content::parse_titles(slurp(demo_pack / "titles.txt"))[2]);

    // Ogg Vorbis sounds, each as long as its label to the sample (the third starts after a gap).
    const Sound full = read_sound(dir.path() / "pack/sounds/1.ogg");
    EXPECT_EQ(full.frames, 12 * 22050);
    const double spans[][2] = {{0, 3.5}, {3.5, 7.25}, {7.75, 11.9}};
    for (int k = 1; k <= 3; ++k) {
        const Sound seg = read_sound(dir.path() / "pack/sounds" / (std::to_string(100 + k) + ".ogg"));
        EXPECT_EQ(seg.frames, pack::frame_at(spans[k - 1][1], 22050) - pack::frame_at(spans[k - 1][0], 22050)) << k;
    }
    // The overlays of its page lie one below the other, in the example's colour.
    int last_bottom = 0;
    for (int k = 1; k <= 3; ++k) {
        const Image o(dir.path() / "pack/images" / (content::segment_overlay(100 + k) + ".png"));
        ASSERT_TRUE(o.ok());
        int top = -1;
        for (int y = 0; y < o.h() && top < 0; ++y) top = o.alpha(360, y) > 0 ? y : -1;
        EXPECT_GE(top, last_bottom) << k;
        last_bottom = o.h();
    }

    // The contact sheet draws every page of it, and says what it wrote.
    std::ostringstream said;
    EXPECT_EQ(pack::preview_pack(dir.path() / "pack", dir.path() / "sheet.png", said), 0);
    const Image sheet(dir.path() / "sheet.png");
    ASSERT_TRUE(sheet.ok());
    EXPECT_GT(sheet.w(), 2000);
    const std::string wrote = "hadith-pack: wrote " + (dir.path() / "sheet.png").string() + ": 42 hadith on " +
                              std::to_string(sheet.w()) + "x" + std::to_string(sheet.h()) + " pixels, ";
    EXPECT_EQ(said.str().rfind(wrote, 0), 0u) << said.str();
    EXPECT_EQ(said.str().back(), '\n');
    EXPECT_NE(said.str().find(" MB\n"), std::string::npos) << said.str();
}

// What a build says: a first build makes every hadith, a later one makes again
// those that changed; its progress is a line at each quarter at most when not
// on a terminal, and on a terminal one line rewritten and cleared before the
// summary.
TEST(BuildReport, SaysMadeOrMadeAgainWithLittleProgress) {
    TempDir dir;
    const fs::path example = write_example(dir.path());
    pack::BuildOptions options;
    options.source = example;
    options.out = dir.path() / "pack";
    options.jobs = 4;
    const auto lines_of = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };

    std::ostringstream first;
    ASSERT_EQ(pack::build_pack(options, first).exit_code, 0) << first.str();
    const std::vector<std::string> said = lines_of(first.str());
    ASSERT_FALSE(said.empty());
    EXPECT_LE(said.size(), 4u) << first.str();
    for (std::size_t i = 0; i + 1 < said.size(); ++i) EXPECT_NE(said[i].find(" of 42 hadith made, about "), std::string::npos) << said[i];
    EXPECT_EQ(said.back(), "hadith-pack: built " + options.out.string() +
                               ": 42 of 42 hadith made, the interface pictures drawn");

    write_text(example / "hadith/01/translation.txt", slurp(example / "hadith/01/translation.txt") + "\nOne more line.\n");
    std::ostringstream second;
    ASSERT_EQ(pack::build_pack(options, second).exit_code, 0) << second.str();
    EXPECT_EQ(second.str(), "hadith-pack: built " + options.out.string() + ": 1 of 42 hadith made again\n");

    options.out = dir.path() / "pack2";
    options.progress_style = pack::ProgressStyle::terminal;
    std::ostringstream third;
    ASSERT_EQ(pack::build_pack(options, third).exit_code, 0) << third.str();
    const std::string text = third.str();
    const std::string end = "\r\033[Khadith-pack: built " + options.out.string() + ": 42 of 42 hadith made, the interface pictures drawn\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    EXPECT_EQ(text.rfind("\rhadith-pack: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// The tour's pointer rests on the top middle of each control it names and
// covers the control's right half: it hides none of the label's pixels there.
TEST(DemoPack, TourPointerLeavesTheLabelsOfItsControlsFree) {
    const Image pointer(demo_pack / "images/tool_tip_pointer.png");
    ASSERT_TRUE(pointer.ok());
    int drawn = 0;
    for (int y = 0; y < pointer.h(); ++y) {
        for (int x = 0; x < pointer.w(); ++x) drawn += pointer.alpha(x, y) > 0;
    }
    EXPECT_GT(drawn, 300) << "the pointer is drawn";
    for (const char* control : {"btn_loop_faded", "btn_play_all", "btn_play_previous", "btn_play_next", "stop_faded",
                                "pause_faded"}) {
        SCOPED_TRACE(control);
        const Image c(demo_pack / "images" / (std::string(control) + ".png"));
        ASSERT_TRUE(c.ok());
        // The control's fill, right of its icon; the label lies in its lower part.
        const std::uint32_t fill = c.at(c.w() - 16, c.h() * 4 / 10);
        int label = 0, hidden = 0;
        for (int y = c.h() * 6 / 10; y < std::min(c.h() - 10, pointer.h()); ++y) {
            for (int x = c.w() / 2; x < std::min(c.w() - 10, c.w() / 2 + pointer.w()); ++x) {
                if (c.at(x, y) == fill) continue;
                ++label;
                hidden += pointer.alpha(x - c.w() / 2, y) > 0;
            }
        }
        EXPECT_GT(label, 0) << "the label reaches the right half";
        EXPECT_EQ(hidden, 0) << "of " << label << " label pixels";
    }
}

// A title given by an edition labels its list button too, unless that
// edition's own list.txt gives a label; other hadith keep the base's labels.
TEST(ExampleEdition, ItsTitleIsItsListLabelUnlessItsListGivesOne) {
    struct Variant {
        const char* name;
        const char* list;  // the example's list.txt; none when null
    };
    const Variant variants[] = {
        {"title only", nullptr},
        {"label equal to the title", "Example hadith: on a word kept\n"},
        {"label of its own", "A word kept\n"},
    };
    std::map<std::string, std::string> first, second;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        TempDir dir;
        const fs::path example = write_example(dir.path());
        if (v.list) write_text(example / "list.txt", v.list);
        std::string report;
        ASSERT_EQ(build(example, dir.path() / "pack", &report).exit_code, 0) << report;
        first[v.name] = slurp(dir.path() / "pack/images/btn_hadith01.png");
        second[v.name] = slurp(dir.path() / "pack/images/btn_hadith02.png");
    }
    EXPECT_TRUE(first["title only"] == first["label equal to the title"]);
    EXPECT_FALSE(first["title only"] == first["label of its own"]);
    EXPECT_FALSE(first["title only"] == slurp(demo_pack / "images/btn_hadith01.png"));
    for (const Variant& v : variants) EXPECT_TRUE(second[v.name] == slurp(demo_pack / "images/btn_hadith02.png")) << v.name;
}

TEST(IncrementalBuild, UnchangedSourceDoesNoWorkAndAChangedHadithRebuildsAlone) {
    TempDir dir;
    const fs::path source = mirror_demo_source(dir.path());
    const fs::path out = dir.path() / "pack";
    std::string report;
    pack::BuildSummary s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_EQ(s.hadith_built, 42);
    EXPECT_TRUE(s.interface_built);
    const std::string first = snapshot(out);

    s = build(source, out, &report);
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_TRUE(s.up_to_date);
    EXPECT_EQ(snapshot(out), first);

    // For the built-in catalogue the same pack drops its catalogue.json and
    // nothing is drawn again; built as its own edition again, it has it back.
    ASSERT_TRUE(fs::exists(out / "catalogue.json"));
    s = build(source, out, &report, true);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_FALSE(s.up_to_date);
    EXPECT_EQ(s.hadith_built, 0);
    EXPECT_FALSE(s.interface_built);
    EXPECT_FALSE(fs::exists(out / "catalogue.json"));
    EXPECT_TRUE(build(source, out, &report, true).up_to_date);
    s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_EQ(s.hadith_built, 0);
    EXPECT_EQ(snapshot(out), first);

    write_text(source / "hadith/07/translation.txt", "A translation made shorter.\n");
    s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_EQ(s.hadith_built, 1);
    EXPECT_FALSE(s.interface_built);
    const std::string second = snapshot(out);
    auto line_of = [](const std::string& snap, const std::string& file) {
        const std::size_t at = snap.find(file + " ");
        return at == std::string::npos ? std::string() : snap.substr(at, snap.find('\n', at) - at);
    };
    EXPECT_EQ(line_of(second, "images/hadith08_ar.png"), line_of(first, "images/hadith08_ar.png"));
    EXPECT_EQ(line_of(second, "images/hadith07_ar.png"), line_of(first, "images/hadith07_ar.png"));
    EXPECT_NE(line_of(second, "images/hadith07_en.png"), line_of(first, "images/hadith07_en.png"));

    // An interface text draws the interface again and no page.
    std::string ini = slurp(source / "edition.ini");
    write_text(source / "edition.ini", ini.replace(ini.find("btn_start = Start"), 17, "btn_start = Begin"));
    s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_EQ(s.hadith_built, 0);
    EXPECT_TRUE(s.interface_built);
    EXPECT_NE(line_of(snapshot(out), "images/btn_start.png"), line_of(second, "images/btn_start.png"));
    EXPECT_EQ(line_of(snapshot(out), "images/hadith07_en.png"), line_of(second, "images/hadith07_en.png"));

    // A new name of the edition draws nothing again; the pack's edition.txt has it.
    ini = slurp(source / "edition.ini");
    const std::string named = "name = " + std::string(tools::demo_edition_name);
    ASSERT_NE(ini.find(named), std::string::npos);
    write_text(source / "edition.ini", ini.replace(ini.find(named), named.size(), "name = A renamed edition"));
    s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_FALSE(s.up_to_date);
    EXPECT_EQ(s.hadith_built, 0);
    EXPECT_FALSE(s.interface_built);
    EXPECT_EQ(slurp(out / content::pack_edition_file), "A renamed edition\n");
    EXPECT_TRUE(build(source, out, &report).up_to_date);

    // A title put on two lines changes its form in the catalogue, and no page.
    ASSERT_EQ(catalogue_of(out)[6].title_form, content::TitleForm::one_line);
    std::string titles = slurp(source / "titles.txt");
    std::size_t seventh = 0;
    for (int line = 1; line < 7; ++line) seventh = titles.find('\n', seventh) + 1;
    write_text(source / "titles.txt", titles.replace(seventh, titles.find('\n', seventh) - seventh, "Hadith 7#on two lines"));
    s = build(source, out, &report);
    ASSERT_EQ(s.exit_code, 0) << report;
    EXPECT_EQ(s.hadith_built, 0);
    EXPECT_EQ(catalogue_of(out)[6].title_form, content::TitleForm::two_lines);
}

// Two hadith with an Urdu translation in a Nastaliq font and the interface in
// Urdu; the rest from the demo edition.
TEST(UrduEdition, BuildsAndItsTranslationReadsRightToLeftShaped) {
    TempDir dir;
    const fs::path fixture = fs::path(HADITH_PACK_FIXTURES) / "urdu";
    fs::copy(fixture, dir.path() / "urdu", fs::copy_options::recursive);
    fs::create_directory_symlink(demo_source, dir.path() / "demo-edition-source");
    std::string report;
    ASSERT_EQ(build(dir.path() / "urdu", dir.path() / "pack", &report).exit_code, 0) << report;
    if (const char* keep = std::getenv("HADITH_URDU_PACK")) {
        fs::remove_all(keep);
        fs::copy(dir.path() / "pack", keep, fs::copy_options::recursive);
    }

    const Laid laid(dir.path() / "urdu");
    for (int n : {1, 2}) {
        SCOPED_TRACE("hadith " + std::to_string(n));
        const auto page = laid.page(n, false);
        ASSERT_EQ(page->parts(), 1);
        // Every paragraph laid out right to left, with no character left unshaped.
        for (const std::string& text : laid.paragraphs(n, false)) {
            PangoLayout* l = pack::paragraph_layout(*laid.type, pack::page_style(laid.edition, false), text);
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(l), 0);
            EXPECT_EQ(pango_layout_get_direction(l, 0), PANGO_DIRECTION_RTL);
            g_object_unref(l);
        }
        // Each line ends at the right edge of the column, and its ink starts there in the picture.
        const Image img(dir.path() / "pack/images" / ("hadith" + content::two_digits(n) + "_en.png"));
        ASSERT_TRUE(img.ok());
        const double right = page->lines().front().box.x1;
        for (const pack::PageLine& line : page->lines()) {
            EXPECT_NEAR(line.box.x1, right, 1.0);
            int rightmost = 0;
            for (int y = static_cast<int>(line.box.y0); y < line.box.y1; ++y) {
                for (int x = 0; x < 640; ++x) {
                    if (img.ink(x, y) > 120) rightmost = std::max(rightmost, x);
                }
            }
            EXPECT_GT(rightmost, right - 30) << "a line's ink does not reach its right edge";
        }
    }
    // The interface speaks Urdu: the toggle's picture is not the demo's; the
    // Arabic pages, taken from the demo edition, are the demo's to the byte.
    EXPECT_TRUE(slurp(dir.path() / "pack/images/eng_trans.png") != slurp(demo_pack / "images/eng_trans.png"));
    EXPECT_TRUE(slurp(dir.path() / "pack/images/hadith03_ar.png") == slurp(demo_pack / "images/hadith03_ar.png"));

    // Beside the pictures, their words as a screen reader says them, read
    // back as the app reads them: each page's paragraphs in its language and
    // direction, under the heading it draws, and every interface text.
    const content::PackWords words((dir.path() / "pack").string());
    ASSERT_TRUE(words.present()) << (words.problems().empty() ? "" : words.problems().front());
    EXPECT_EQ(words.interface().language, "ur");
    EXPECT_EQ(words.interface().direction, content::Direction::right_to_left);
    EXPECT_EQ(words.interface().text("btn_play_all"), "چلائیں");
    EXPECT_EQ(words.interface().text("spoken_paused"), "Paused") << "a text the edition leaves out is the default";
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE("words of hadith " + std::to_string(n));
        const content::HadithWords* w = words.hadith(n);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->arabic.language, "ar");
        EXPECT_EQ(w->arabic.direction, content::Direction::right_to_left);
        EXPECT_EQ(w->arabic.paragraphs, laid.paragraphs(n, true));
        EXPECT_EQ(w->arabic.heading, laid.page(n, true)->heading());
        EXPECT_EQ(w->translation.language, "ur");
        EXPECT_EQ(w->translation.direction, content::Direction::right_to_left);
        EXPECT_EQ(w->translation.paragraphs, laid.paragraphs(n, false));
    }
    EXPECT_TRUE(words.problems().empty()) << words.problems().front();
}

}  // namespace
