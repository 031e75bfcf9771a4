// The real binary on an edition that reaches the limits a pack's catalogue
// allows, built here: hadith 1 with three Arabic and three English parts and
// as many one-line segments as three parts hold, hadith 2 with a single
// segment over a long recitation. Every part is shown in turn at the end of a
// scroll and matched with its picture, and every segment's overlay is found
// over its own lines and over no other line on the screen.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "build.h"
#include "content/catalogue.h"
#include "edition_scenario.h"
#include <sndfile.h>

namespace {

using namespace pack_testing;

constexpr int parts = 3;
constexpr int long_recitation_s = 600;
constexpr int screen_h = 1280;

// Short Arabic paragraphs, each one line and each unlike the others, so that
// a part shown in place of another is told apart by its pixels.
std::string arabic_paragraph(int k) {
    static const char* words[] = {"نص", "كلمة", "سطر", "فقرة", "مقطع", "صفحة", "حرف", "جملة", "باب", "قول"};
    return std::string(words[k % 10]) + " " + words[(k / 10) % 10] + " " + words[(k * 7 + 3) % 10] + " في هذا المثال";
}

std::vector<std::string> arabic_paragraphs(int count) {
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) out.push_back(arabic_paragraph(k));
    return out;
}

std::vector<std::string> english_paragraphs(int count) {
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) {
        out.push_back("Paragraph " + std::to_string(k + 1) + " of the translation of a page at every limit.");
    }
    return out;
}

std::string joined(const std::vector<std::string>& paragraphs) {
    std::string out;
    for (const std::string& p : paragraphs) out += (out.empty() ? "" : "\n\n") + p;
    return out + "\n";
}

// A drag of the page by `dy` (negative: up), in strokes the page area holds.
void scroll(std::ostringstream& script, double dy) {
    while (dy < -0.5) {
        const double stroke = std::max(dy, -900.0);
        script << "press 700 1000\n";
        for (int i = 1; i <= 9; ++i) script << "move 700 " << 1000 + stroke * i / 9 << "\n";
        script << "release 700 " << 1000 + stroke << "\nwait 2\n";
        dy -= stroke;
    }
}

class LimitsScenario : public EditionScenario {
protected:
    void SetUp() override {
        source_ = dir_.path() / "limits";
        std::error_code ec;
        fs::create_directory_symlink(HADITH_DEMO_EDITION_SOURCE, dir_.path() / "demo-edition-source", ec);
        write_text(source_ / "edition.ini", "[edition]\nname = Limits edition\nbase = ../demo-edition-source\n");
        {
            const Laid laid(source_);
            ASSERT_FALSE(HasFailure());
            // The most one-line segments three Arabic parts hold.
            const pack::PageStyle arabic = pack::page_style(laid.edition, true);
            for (int k = 1; k <= content::max_segments; ++k) {
                if (pack::PageLayout(*laid.type, arabic, 1, arabic_paragraphs(k)).parts() > parts) break;
                segments_ = k;
            }
            ASSERT_EQ(pack::PageLayout(*laid.type, arabic, 1, arabic_paragraphs(segments_)).parts(), parts);
            // As many paragraphs as bring the translation to three parts.
            const pack::PageStyle english = pack::page_style(laid.edition, false);
            while (pack::PageLayout(*laid.type, english, 1, english_paragraphs(english_paragraphs_)).parts() < parts)
                ++english_paragraphs_;
            ASSERT_EQ(pack::PageLayout(*laid.type, english, 1, english_paragraphs(english_paragraphs_)).parts(), parts);
        }
        const fs::path one = source_ / "hadith/01", two = source_ / "hadith/02";
        write_text(one / "arabic.txt", joined(arabic_paragraphs(segments_)));
        write_text(one / "translation.txt", joined(english_paragraphs(english_paragraphs_)));
        std::string labels;
        for (int k = 0; k < segments_; ++k) labels += std::to_string(k) + "\t" + std::to_string(k + 1) + "\tseg\n";
        write_text(one / "labels.txt", labels);
        write_tone(one / "recitation.flac", segments_, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        write_text(two / "arabic.txt", arabic_paragraph(0) + "\n");
        write_text(two / "translation.txt", "One segment over the whole recitation.\n");
        write_text(two / "labels.txt", "0\t" + std::to_string(long_recitation_s) + "\tall\n");
        write_tone(two / "recitation.flac", long_recitation_s, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        build_pack(source_, "LimitsEdition");
    }

    // The part pictures of hadith 1 in a language, top to bottom, as the pack holds them.
    std::vector<fs::path> part_files(const std::string& language) const {
        std::vector<fs::path> out;
        for (const std::string& name : content::page_part_names(1, parts, language))
            out.push_back(pack_ / "images" / (name + ".png"));
        return out;
    }

    fs::path source_;
    int segments_ = 0;
    int english_paragraphs_ = 1;
};

// Where the first part rests to show part p at the top, or as near as the
// scroll range lets it: the page's end no higher than the bar's top.
double first_y_showing(const std::vector<int>& heights, int p, int bar_top) {
    int above = 0, total = 0;
    for (int i = 0; i < static_cast<int>(heights.size()); ++i) {
        if (i < p) above += heights[static_cast<std::size_t>(i)];
        total += heights[static_cast<std::size_t>(i)];
    }
    return std::max(-above, bar_top - total);
}

// Of the ink in the screen's page area where a part lies, the share that
// the part's picture does not have at the same place.
double mismatch(const Image& screen, const Image& part, int top, int bar_top) {
    int inked = 0, differ = 0;
    for (int y = std::max(0, top); y < std::min(bar_top, top + part.h()); y += 2) {
        for (int x = 0; x < std::min(screen.w(), part.w()); x += 2) {
            const int a = screen.ink(x, y), b = part.ink(x, y - top);
            if (a < 60 && b < 60) continue;
            ++inked;
            if (std::abs(a - b) > 40) ++differ;
        }
    }
    EXPECT_GT(inked, 500) << "the part shows too little ink to compare";
    return inked ? static_cast<double>(differ) / inked : 1;
}

TEST_F(LimitsScenario, EveryPartShownAtTheEndOfAScrollAndEveryOverlayOnItsLines) {
    const Image base(pack_ / "images/base.png");
    ASSERT_TRUE(base.ok());
    const int bar_top = screen_h - base.h();
    std::vector<int> ar_h, en_h;
    for (const fs::path& f : part_files("ar")) ar_h.push_back(Image(f).h());
    for (const fs::path& f : part_files("en")) en_h.push_back(Image(f).h());

    // The page as the pack laid it out: which part each segment's lines start on.
    const Laid laid(source_);
    const auto page = laid.page(1, true);
    ASSERT_EQ(page->parts(), parts);
    std::vector<int> part_of(static_cast<std::size_t>(segments_));
    for (int k = 0; k < segments_; ++k) part_of[static_cast<std::size_t>(k)] = page->overlay_part(k);

    std::ostringstream script;
    script << "tap @btn_start\nwait 2\ntap @btn_hadith01\nwait 30\n";
    double y = 0;
    // Stop is there to press only while a segment sounds.
    const char* stop = "";
    for (int p = 0; p < parts; ++p) {
        const double to = first_y_showing(ar_h, p, bar_top);
        scroll(script, to - y);
        y = to;
        script << stop << "wait 2\nshot ar_part" << p + 1 << "\n";
        for (int k = 0; k < segments_; ++k) {
            if (part_of[static_cast<std::size_t>(k)] != p) continue;
            script << "tap @btn_play_next\nwait 3\nshot seg" << k + 1 << "\n";
            stop = "tap @stop\n";
        }
    }
    script << stop << "wait 2\ntap @eng_trans\nwait 4\n";
    y = 0;
    for (int p = 0; p < parts; ++p) {
        const double to = first_y_showing(en_h, p, bar_top);
        scroll(script, to - y);
        y = to;
        script << "shot en_part" << p + 1 << "\n";
    }
    script << "back\nwait 4\nshot back_at_list\n"
              "tap @btn_hadith02\nwait 30\nshot h2_opened\n"
              "tap @btn_play_next\nwait 3\nshot h2_seg\ntap @btn_play_next\nwait 3\nshot h2_past_last\n"
              "tap @stop\nwait 2\npress 100 600\nmove 400 600\nrelease 600 600\nwait 30\nshot h1_swiped_in\nquit\n";
    const fs::path script_file = dir_.path() / "limits.script";
    write_text(script_file, script.str());
    play(script_file.string());

    // Every Arabic part at the end of its scroll, with the overlays of the
    // segments whose lines start on it.
    const std::vector<fs::path> ar_files = part_files("ar");
    int segments_seen = 0;
    for (int p = 0; p < parts; ++p) {
        SCOPED_TRACE("Arabic part " + std::to_string(p + 1));
        const std::string view = "ar_part" + std::to_string(p + 1);
        const e2e::Shot s = shot(view);
        const std::vector<std::string> names = content::page_part_names(1, parts, "ar");
        const e2e::ShotElement* first = s.active(names[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->y, first_y_showing(ar_h, p, bar_top));
        int top = static_cast<int>(first->y);
        for (int i = 0; i < p; ++i) top += ar_h[static_cast<std::size_t>(i)];
        const e2e::ShotElement* shown = s.active(names[static_cast<std::size_t>(p)]);
        ASSERT_NE(shown, nullptr) << names[static_cast<std::size_t>(p)] << " was never created";
        EXPECT_EQ(shown->y, top);
        const Image screen(picture(view));
        ASSERT_TRUE(screen.ok());
        EXPECT_LT(mismatch(screen, Image(ar_files[static_cast<std::size_t>(p)]), top, bar_top), 0.01);
        const Image other(ar_files[static_cast<std::size_t>((p + 1) % parts)]);
        EXPECT_GT(mismatch(screen, other, top, bar_top), 0.2) << "another part's picture matches as well";

        // Each overlay tints its own lines on the screen and no other line.
        for (int k = 0; k < segments_; ++k) {
            if (part_of[static_cast<std::size_t>(k)] != p) continue;
            SCOPED_TRACE("segment " + std::to_string(k + 1));
            ++segments_seen;
            const std::string step = "seg" + std::to_string(k + 1);
            const e2e::Shot at = shot(step);
            EXPECT_EQ(at.value("playing"), content::segment_id(1, k + 1));
            const e2e::ShotElement* overlay = at.active(content::segment_overlay(content::segment_id(1, k + 1)));
            ASSERT_NE(overlay, nullptr);
            EXPECT_EQ(overlay->y, shown->y) << "the overlay lies on the part its first line is on";
            const Image now(picture(step));
            ASSERT_TRUE(now.ok());
            int tinted = 0, clear = 0;
            for (const pack::PageLine& line : page->lines()) {
                int line_top = static_cast<int>(first->y);
                for (int i = 0; i < line.part; ++i) line_top += ar_h[static_cast<std::size_t>(i)];
                const bool own = line.paragraph == k;
                for (int ly = static_cast<int>(line.box.y0) + 2; ly < line.box.y1 - 2; ly += 3) {
                    const int sy = line_top + ly;
                    if (sy < 0 || sy >= bar_top) continue;
                    for (int x = static_cast<int>(line.box.x0) + 2; x < line.box.x1 - 2; x += 7) {
                        const bool differs = changed(screen, now, x, sy);
                        if (own) {
                            ASSERT_TRUE(differs) << "a line of segment " << k + 1 << " is not marked at " << x << ","
                                                 << sy;
                            ++tinted;
                        } else {
                            ASSERT_FALSE(differs) << "paragraph " << line.paragraph + 1 << " is marked at " << x << ","
                                                  << sy;
                            ++clear;
                        }
                    }
                }
            }
            EXPECT_GT(tinted, 10);
            EXPECT_GT(clear, 100);
        }
    }
    EXPECT_EQ(segments_seen, segments_);

    // Every English part at the end of its scroll, the Arabic ones gone.
    const std::vector<fs::path> en_files = part_files("en");
    for (int p = 0; p < parts; ++p) {
        SCOPED_TRACE("English part " + std::to_string(p + 1));
        const std::string view = "en_part" + std::to_string(p + 1);
        const e2e::Shot s = shot(view);
        EXPECT_TRUE(s.with_prefix("hadith01_pg").size() == static_cast<std::size_t>(parts));
        const std::vector<std::string> names = content::page_part_names(1, parts, "en");
        const e2e::ShotElement* first = s.active(names[0]);
        ASSERT_NE(first, nullptr);
        int top = static_cast<int>(first->y);
        for (int i = 0; i < p; ++i) top += en_h[static_cast<std::size_t>(i)];
        ASSERT_NE(s.active(names[static_cast<std::size_t>(p)]), nullptr);
        const Image screen(picture(view));
        ASSERT_TRUE(screen.ok());
        EXPECT_LT(mismatch(screen, Image(en_files[static_cast<std::size_t>(p)]), top, bar_top), 0.01);
    }

    // The back key takes every part away.
    EXPECT_TRUE(shot("back_at_list").with_prefix("hadith01_").empty());

    // A single segment over a long recitation: its countdown, and next stays on it.
    const e2e::Shot opened = shot("h2_opened");
    EXPECT_EQ(measured_seconds(pack_, 2, "wav"), long_recitation_s);
    EXPECT_EQ(opened.value("hadith_length"), (long_recitation_s + 1) * fps);
    EXPECT_EQ(shot("h2_seg").value("playing"), 201);
    EXPECT_NE(shot("h2_seg").active("highlight201"), nullptr);
    EXPECT_EQ(shot("h2_past_last").value("playing"), 201);

    // A swipe back to hadith 1 brings in all three parts, each below the one above.
    const e2e::Shot swiped = shot("h1_swiped_in");
    EXPECT_EQ(swiped.value("hadith"), 1);
    int top = 0;
    for (const std::string& name : content::page_part_names(1, parts, "ar")) {
        const e2e::ShotElement* e = swiped.active(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->x, 0) << name;
        EXPECT_EQ(e->y, top) << name;
        top += static_cast<int>(e->height);
    }
}

}  // namespace
