// The demo pack as hadith-pack builds it from the generated demo edition: the
// built-in catalogue exactly and no catalogue of its own, every picture at the
// size the layout engine gives it, each overlay over exactly its paragraph's
// lines on the part overlays.txt names, and sounds that are their labels'
// spans to the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "audio.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "content/pack_catalogue.h"
#include "demo_pack.h"
#include "edition.h"
#include "images.h"
#include "layout.h"
#include "pack_test_support.h"

namespace {

using namespace pack_testing;

const fs::path demo_source = HADITH_DEMO_EDITION_SOURCE;
const fs::path demo_pack = HADITH_DEMO_CONTENT;

// The rows an overlay must tint, in its part's pixels: for each part its
// paragraph's lines lie on, from the top of the first of them to the bottom
// of the last, with the pad around; later parts hang below the part of the
// paragraph's first line.
struct Band {
    int y0 = 0, y1 = 0;
};

std::vector<Band> bands_of_lines(const pack::PageLayout& page, int paragraph) {
    std::map<int, Band> by_part;
    int owner = -1;
    for (const pack::PageLine& line : page.lines()) {
        if (line.paragraph != paragraph) continue;
        if (owner < 0) owner = line.part;
        double shift = 0;
        for (int q = owner; q < line.part; ++q) shift += page.part_height(q);
        const int y0 = static_cast<int>(std::floor(line.box.y0 + shift - pack::PageLayout::overlay_pad));
        const int y1 = static_cast<int>(std::ceil(line.box.y1 + shift + pack::PageLayout::overlay_pad));
        auto [it, fresh] = by_part.emplace(line.part, Band{y0, y1});
        if (!fresh) it->second = {std::min(it->second.y0, y0), std::max(it->second.y1, y1)};
    }
    std::vector<Band> out;
    for (const auto& [part, band] : by_part) out.push_back(band);
    return out;
}

// The part (0-based) the first line of a paragraph lies on.
int part_of_first_line(const pack::PageLayout& page, int paragraph) {
    for (const pack::PageLine& line : page.lines()) {
        if (line.paragraph == paragraph) return line.part;
    }
    return -1;
}

// No catalogue.json, so the app takes the built-in table with its exceptions;
// what the pack holds is that table's: the page parts it names and no more,
// S and K in the sounds, and the title forms of its titles and edition.
TEST(DemoEdition, KeepsTheBuiltInCatalogueExactly) {
    EXPECT_FALSE(fs::exists(demo_pack / content::pack_catalogue_file));
    const content::ContentPack pack(demo_pack.string());
    EXPECT_FALSE(pack.catalogue().from_pack());
    const content::Catalogue table;
    const auto titles = content::parse_titles(slurp(demo_pack / "titles.txt"));
    pack::Problems problems;
    const pack::Edition edition = pack::load_edition(demo_source, problems);
    ASSERT_TRUE(problems.empty()) << problems.front().text();
    for (const content::HadithRecord& r : table.all()) {
        SCOPED_TRACE("hadith " + std::to_string(r.number));
        for (const char* language : {"ar", "en"}) {
            const auto& parts = std::string(language) == "ar" ? r.arabic_parts : r.english_parts;
            // The names of a page of one part, and of one part more: none but the table's are there.
            for (const int count : {1, static_cast<int>(parts.size()) + 1}) {
                for (const std::string& name : content::page_part_names(r.number, count, language)) {
                    const bool named = std::find(parts.begin(), parts.end(), name) != parts.end();
                    EXPECT_FALSE(!named && fs::exists(demo_pack / "images" / (name + ".png"))) << name;
                }
            }
            for (const std::string& part : parts) {
                const auto size = content::png_size((demo_pack / "images" / (part + ".png")).string());
                ASSERT_TRUE(size) << part;
                EXPECT_EQ(size->w, 720) << part;
                // One-part pages fill the page area; no part is taller.
                if (parts.size() == 1) {
                    EXPECT_EQ(size->h, 1050) << part;
                }
                EXPECT_LE(size->h, 1050) << part;
            }
        }
        const Sound full = read_sound(demo_pack / "sounds" / (std::to_string(r.number) + ".wav"));
        ASSERT_GT(full.rate, 0);
        EXPECT_EQ((full.frames + full.rate - 1) / full.rate, r.seconds);
        for (int k = 1; k <= r.segments + 1; ++k) {
            const fs::path sound = demo_pack / "sounds" / (std::to_string(r.number * 100 + k) + ".wav");
            EXPECT_EQ(fs::exists(sound), k <= r.segments) << sound;
        }
        // The form the titles give, and the small font the edition names for some of them.
        const std::string& title = titles[static_cast<std::size_t>(r.number)];
        EXPECT_EQ(title.find('#') != std::string::npos, r.title_form != content::TitleForm::one_line) << title;
        EXPECT_EQ(edition.title_form(r.number), r.title_form);
    }
}

TEST(DemoEdition, EachSegmentSoundIsItsLabelsSpanToTheSample) {
    const content::Catalogue table;
    for (const content::HadithRecord& r : table.all()) {
        SCOPED_TRACE("hadith " + std::to_string(r.number));
        const fs::path dir = demo_source / "hadith" / content::two_digits(r.number);
        const Sound recording = read_sound(dir / "recitation.wav");
        const Sound full = read_sound(demo_pack / "sounds" / (std::to_string(r.number) + ".wav"));
        ASSERT_GT(recording.frames, 0);
        EXPECT_EQ(full.samples, recording.samples);
        pack::Problems p;
        const auto labels = pack::read_labels(slurp(dir / "labels.txt"), "labels.txt", p);
        ASSERT_EQ(static_cast<int>(labels.size()), r.segments);
        for (int k = 1; k <= r.segments; ++k) {
            const Sound seg = read_sound(demo_pack / "sounds" / (std::to_string(r.number * 100 + k) + ".wav"));
            const long long a = pack::frame_at(labels[static_cast<std::size_t>(k - 1)].start, recording.rate);
            const long long b = pack::frame_at(labels[static_cast<std::size_t>(k - 1)].end, recording.rate);
            ASSERT_EQ(seg.frames, b - a) << "segment " << k;
            EXPECT_TRUE(std::equal(seg.samples.begin(), seg.samples.end(), recording.samples.begin() + a))
                << "segment " << k << " is not the recording's samples from its label";
        }
    }
}

// Each overlay is tinted over every line box of its paragraph, as the layout
// engine gives them, and clear over every other paragraph's lines.
TEST(DemoEdition, OverlaysLieOverTheirParagraphsLines) {
    const Laid laid(demo_source);
    const auto parts = content::parse_overlay_parts(slurp(demo_pack / "overlays.txt"));
    const content::Catalogue table;
    for (int n : {2, 5, 24}) {
        SCOPED_TRACE("hadith " + std::to_string(n));
        const auto page = laid.page(n, true);
        const content::HadithRecord& r = *table.find(n);
        for (int k = 1; k <= r.segments; ++k) {
            const std::string name = content::segment_overlay(n * 100 + k);
            const Image overlay(demo_pack / "images" / (name + ".png"));
            ASSERT_TRUE(overlay.ok()) << name;
            const int owner = page->overlay_part(k - 1);
            if (r.arabic_parts.size() > 1) {
                EXPECT_EQ(parts.at(name), r.arabic_parts[static_cast<std::size_t>(owner)]);
            }
            for (const pack::PageLine& line : page->lines()) {
                // The line's place in the overlay's part: later parts hang below it.
                double shift = 0;
                for (int q = owner; q < line.part; ++q) shift += page->part_height(q);
                if (line.part < owner) continue;
                const int y0 = static_cast<int>(std::ceil(line.box.y0 + shift)), y1 = static_cast<int>(line.box.y1 + shift);
                for (int y = y0; y < y1; y += 3) {
                    for (int x = static_cast<int>(line.box.x0); x < line.box.x1; x += 37) {
                        const bool inside = y < overlay.h() && overlay.alpha(x, y) > 0;
                        if (line.paragraph == k - 1) {
                            ASSERT_TRUE(inside) << name << ": a line of its paragraph not covered at " << x << "," << y;
                        } else {
                            ASSERT_FALSE(inside) << name << ": paragraph " << line.paragraph + 1 << " covered at " << x
                                                 << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// Each interface picture has the size the demo pack's description gives it,
// each page part the height the layout engine shares its page out into, and
// each overlay reaches down to its paragraph's last line.
TEST(DemoEdition, EveryPictureHasTheSizeItsLayoutGives) {
    const content::Catalogue table;
    const tools::DemoPack d = tools::describe_demo_pack(table);
    for (const auto& [name, size] : d.images) {
        const auto got = content::png_size((demo_pack / "images" / (name + ".png")).string());
        ASSERT_TRUE(got) << name;
        if (!pack::is_interface_image(name)) continue;
        EXPECT_EQ(got->w, size.w) << name;
        EXPECT_EQ(got->h, size.h) << name;
    }
    const Laid laid(demo_source);
    for (const content::HadithRecord& r : table.all()) {
        SCOPED_TRACE("hadith " + std::to_string(r.number));
        for (const bool arabic : {true, false}) {
            const auto page = laid.page(r.number, arabic);
            const auto& parts = arabic ? r.arabic_parts : r.english_parts;
            ASSERT_EQ(page->parts(), static_cast<int>(parts.size()));
            for (int k = 0; k < page->parts(); ++k) {
                const std::string& part = parts[static_cast<std::size_t>(k)];
                const auto got = content::png_size((demo_pack / "images" / (part + ".png")).string());
                ASSERT_TRUE(got) << part;
                EXPECT_EQ(got->w, 720) << part;
                EXPECT_EQ(got->h, static_cast<int>(page->part_height(k))) << part;
            }
            if (!arabic) continue;
            for (int k = 1; k <= r.segments; ++k) {
                const std::string name = content::segment_overlay(r.number * 100 + k);
                const auto got = content::png_size((demo_pack / "images" / (name + ".png")).string());
                ASSERT_TRUE(got) << name;
                EXPECT_EQ(got->w, 720) << name;
                EXPECT_EQ(got->h, bands_of_lines(*page, k - 1).back().y1) << name;
            }
        }
    }
}

// Each overlay is clear outside its paragraph's lines and tinted across the
// whole width over all of them, so it marks exactly those words.
TEST(DemoEdition, OverlaysMarkExactlyTheirParagraphsLines) {
    const Laid laid(demo_source);
    const content::Catalogue table;
    for (const content::HadithRecord& r : table.all()) {
        const auto page = laid.page(r.number, true);
        for (int k = 1; k <= r.segments; ++k) {
            const int id = r.number * 100 + k;
            if (k != 1 && id != 2410 && id != 3610 && id != 214) continue;
            const std::string name = content::segment_overlay(id);
            const Image overlay(demo_pack / "images" / (name + ".png"));
            ASSERT_TRUE(overlay.ok()) << name;
            const std::vector<Band> bands = bands_of_lines(*page, k - 1);
            ASSERT_FALSE(bands.empty()) << name;
            for (int y = 0; y < overlay.h(); ++y) {
                const bool on_lines = std::any_of(bands.begin(), bands.end(), [y](const Band& b) { return y >= b.y0 && y < b.y1; });
                for (int x : {0, 360, 719}) {
                    if (on_lines) {
                        ASSERT_GT(overlay.alpha(x, y), 0) << name << " at " << x << "," << y;
                    } else {
                        ASSERT_EQ(overlay.alpha(x, y), 0) << name << " at " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(overlay.h(), bands.back().y1) << name;
        }
    }
}

// overlays.txt names, for every overlay of a page in parts and no other, the
// part its paragraph's first line lies on; the built-in catalogue's overlays
// that follow a fixed part follow that one.
TEST(DemoEdition, OverlaysFileNamesThePartEachParagraphStartsOn) {
    const Laid laid(demo_source);
    const auto named = content::parse_overlay_parts(slurp(demo_pack / "overlays.txt"));
    const content::Catalogue table;
    std::size_t listed = 0;
    for (const content::HadithRecord& r : table.all()) {
        SCOPED_TRACE("hadith " + std::to_string(r.number));
        const auto page = laid.page(r.number, true);
        for (int k = 1; k <= r.segments; ++k) {
            const std::string name = content::segment_overlay(r.number * 100 + k);
            if (r.arabic_parts.size() == 1) {
                EXPECT_EQ(named.count(name), 0u) << name;
                continue;
            }
            ++listed;
            ASSERT_EQ(named.count(name), 1u) << name;
            const int part = part_of_first_line(*page, k - 1);
            ASSERT_GE(part, 0) << name;
            EXPECT_EQ(named.at(name), r.arabic_parts[static_cast<std::size_t>(part)]) << name;
        }
        for (const content::OverlayRule& rule : r.overlay_rules) {
            if (rule.follows_part < 0) continue;
            EXPECT_EQ(named.at(content::segment_overlay(rule.segment_id)),
                      r.arabic_parts[static_cast<std::size_t>(rule.follows_part)])
                << rule.segment_id;
        }
    }
    EXPECT_EQ(named.size(), listed);
}

}  // namespace

namespace {

// The width of the font's own space in a page style, in pixels.
double space_width(const Laid& laid, const pack::PageStyle& style) {
    const auto width = [&](const char* text) {
        PangoLayout* l = pack::paragraph_layout(*laid.type, style, text, false);
        PangoRectangle logical;
        pango_layout_get_extents(l, nullptr, &logical);
        g_object_unref(l);
        return logical.width / double(PANGO_SCALE);
    };
    return width("x x") - width("xx");
}

// No justified line of the demo's pages leaves a word gap wider than two and
// a half spaces: such a line is set unjustified instead.
TEST(DemoEdition, JustifiedLinesLeaveNoHoles) {
    const Laid laid(demo_source);
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "translation");
        const double space = space_width(laid, pack::page_style(laid.edition, arabic));
        ASSERT_GT(space, 2);
        double widest = 0;
        int at = 0;
        for (int n = 1; n <= content::hadith_count; ++n) {
            const double gap = laid.page(n, arabic)->widest_word_gap();
            if (gap > widest) widest = gap, at = n;
        }
        EXPECT_LE(widest, 2.5 * space + 0.5) << "hadith " << at << ", a space " << space << " px";
        EXPECT_GE(widest, space - 0.5);
    }
}

}  // namespace
