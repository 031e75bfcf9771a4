// The real binary on an edition that reaches the limits a pack's catalogue
// allows, built here: hadith 1 with three Arabic and three English parts and
// as many one-line segments as three parts hold; hadith 2 with a single
// segment over a long recitation, whose lines run over all three Arabic
// parts; hadith 3 with three Arabic parts of segments of several lines, one
// going on from the first part onto the second and one from the second onto
// the third. The pack it makes passes the content check. Every part is shown
// in turn at the end of a scroll and matched with its picture, and every
// segment's overlay is found over its own lines, on every part they lie on,
// and over no other line on the screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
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

// A paragraph of `sentences` short sentences from `first` on, each unlike
// its neighbours: lines of it shown in place of others are told apart.
std::string arabic_sentences(int first, int sentences) {
    std::string out;
    for (int i = 0; i < sentences; ++i) out += (out.empty() ? "" : " ") + arabic_paragraph(first + i);
    return out;
}

// The parts (0-based) paragraph p's lines lie on, top to bottom.
std::vector<int> parts_of(const pack::PageLayout& page, int paragraph) {
    std::set<int> on;
    for (const pack::PageLine& line : page.lines()) {
        if (line.paragraph == paragraph) on.insert(line.part);
    }
    return {on.begin(), on.end()};
}

// Whether some paragraph's lines go on from part `from` onto the next.
bool goes_on(const pack::PageLayout& page, int from) {
    const std::vector<pack::PageLine>& lines = page.lines();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1].part == from && lines[i].part == from + 1 && lines[i - 1].paragraph == lines[i].paragraph)
            return true;
    }
    return false;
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
    while (std::fabs(dy) > 0.5) {
        const double stroke = std::clamp(dy, -900.0, 900.0);
        const double from = stroke < 0 ? 1000 : 100;
        script << "press 700 " << from << "\n";
        for (int i = 1; i <= 9; ++i) script << "move 700 " << from + stroke * i / 9 << "\n";
        script << "release 700 " << from + stroke << "\nwait 2\n";
        dy -= stroke;
    }
}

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

// One hadith's Arabic page, as the pack laid it out and holds it, walked
// part by part in the script; its shots' names start with its tag ("h2").
struct ArabicWalk {
    int hadith = 0;
    std::string tag;
    std::unique_ptr<pack::PageLayout> page;
    std::vector<fs::path> files;  // its part pictures, top to bottom
    std::vector<int> heights;     // theirs
    int segments = 0;

    int parts() const { return static_cast<int>(files.size()); }
    std::string part_shot(int p) const { return tag + "_part" + std::to_string(p + 1); }
    std::string segment_shot(int k) const { return tag + "_seg" + std::to_string(k + 1); }
    // Segment k still sounding when the page is scrolled on to show part p.
    std::string later_shot(int k, int p) const { return segment_shot(k) + "_on" + std::to_string(p + 1); }
    bool lies_on(int k, int p) const {
        const std::vector<int> on = parts_of(*page, k);
        return std::find(on.begin(), on.end(), p) != on.end();
    }
    // Where part p's top is when the first part's is at `first_y`.
    int part_top(double first_y, int p) const {
        int top = static_cast<int>(first_y);
        for (int i = 0; i < p; ++i) top += heights[static_cast<std::size_t>(i)];
        return top;
    }
};

// Two passes over the page. The first scrolls to each part in turn and
// shoots it with nothing sounding ("h3_part2"), then the page goes back to
// its top. The second scrolls to each part in turn as well: the segment
// sounding from a part above is shot again where its lines go on over this
// part ("h3_seg4_on2"), then each segment whose lines start on the part is
// played and shot ("h3_seg5"), and `after_segment(k)` adds its own lines.
// The page ends at its top again, nothing sounding.
void walk(std::ostringstream& script, const ArabicWalk& w, int bar_top,
          const std::function<std::string(int)>& after_segment = {}) {
    double y = 0;
    for (int p = 0; p < w.parts(); ++p) {
        const double to = first_y_showing(w.heights, p, bar_top);
        scroll(script, to - y);
        y = to;
        script << "wait 2\nshot " << w.part_shot(p) << "\n";
    }
    scroll(script, -y);
    y = 0;
    int sounding = -1;
    for (int p = 0; p < w.parts(); ++p) {
        const double to = first_y_showing(w.heights, p, bar_top);
        scroll(script, to - y);
        y = to;
        if (sounding >= 0 && w.lies_on(sounding, p)) script << "wait 2\nshot " << w.later_shot(sounding, p) << "\n";
        for (int k = 0; k < w.segments; ++k) {
            if (w.page->overlay_part(k) != p) continue;
            script << "tap @btn_play_next\nwait 3\nshot " << w.segment_shot(k) << "\n";
            if (after_segment) script << after_segment(k);
            sounding = k;
        }
    }
    script << "tap @stop\nwait 2\n";
    scroll(script, -y);
}

class LimitsScenario : public EditionScenario {
protected:
    void SetUp() override {
        source_ = dir_.path() / "limits";
        std::error_code ec;
        fs::create_directory_symlink(HADITH_DEMO_EDITION_SOURCE, dir_.path() / "demo-edition-source", ec);
        write_text(source_ / "edition.ini", "[edition]\nname = Limits edition\nbase = ../demo-edition-source\n");
        std::string long_paragraph;
        std::vector<std::string> several_lines;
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

            // Hadith 2's one paragraph: as long as brings it to three parts
            // with a few of its lines on the third.
            for (int n = 1; n < 400 && long_paragraph.empty(); ++n) {
                const pack::PageLayout page(*laid.type, arabic, 2, {arabic_sentences(0, n)});
                const auto& lines = page.lines();
                const auto on_last = std::count_if(lines.begin(), lines.end(),
                                                   [](const pack::PageLine& l) { return l.part == parts - 1; });
                if (page.parts() == parts && on_last >= 3) long_paragraph = arabic_sentences(0, n);
            }
            ASSERT_FALSE(long_paragraph.empty());
            // Hadith 3's paragraphs: of two to five sentences, as many as
            // bring the page to three parts with a paragraph going on over
            // each boundary between two of them.
            for (int offset = 0; offset < 20 && several_lines.empty(); ++offset) {
                std::vector<std::string> paragraphs;
                for (int j = 0; j < content::max_segments; ++j) {
                    paragraphs.push_back(arabic_sentences(10 * j + offset, 2 + (j + offset) % 4));
                    const pack::PageLayout page(*laid.type, arabic, 3, paragraphs);
                    if (page.parts() > parts) break;
                    if (page.parts() == parts && goes_on(page, 0) && goes_on(page, 1)) {
                        several_lines = paragraphs;
                        break;
                    }
                }
            }
            ASSERT_FALSE(several_lines.empty());
        }
        const fs::path one = source_ / "hadith/01", two = source_ / "hadith/02", three = source_ / "hadith/03";
        write_text(one / "arabic.txt", joined(arabic_paragraphs(segments_)));
        write_text(one / "translation.txt", joined(english_paragraphs(english_paragraphs_)));
        std::string labels;
        for (int k = 0; k < segments_; ++k) labels += std::to_string(k) + "\t" + std::to_string(k + 1) + "\tseg\n";
        write_text(one / "labels.txt", labels);
        write_tone(one / "recitation.flac", segments_, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        write_text(two / "arabic.txt", long_paragraph + "\n");
        write_text(two / "translation.txt", "One segment over the whole recitation.\n");
        write_text(two / "labels.txt", "0\t" + std::to_string(long_recitation_s) + "\tall\n");
        write_tone(two / "recitation.flac", long_recitation_s, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        write_text(three / "arabic.txt", joined(several_lines));
        write_text(three / "translation.txt", "Segments of several lines, some going on over the next part.\n");
        labels.clear();
        for (std::size_t k = 0; k < several_lines.size(); ++k)
            labels += std::to_string(k) + "\t" + std::to_string(k + 1) + "\tseg\n";
        write_text(three / "labels.txt", labels);
        write_tone(three / "recitation.flac", static_cast<double>(several_lines.size()), 8000,
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        build_pack(source_, "LimitsEdition");
    }

    // The part pictures of hadith n in a language, top to bottom, as the pack holds them.
    std::vector<fs::path> part_files(int n, const std::string& language) const {
        std::vector<fs::path> out;
        for (const std::string& name : content::page_part_names(n, parts, language))
            out.push_back(pack_ / "images" / (name + ".png"));
        return out;
    }

    ArabicWalk arabic_walk(const Laid& laid, int n) const {
        ArabicWalk w;
        w.hadith = n;
        w.tag = "h" + std::to_string(n);
        w.page = laid.page(n, true);
        w.files = part_files(n, "ar");
        for (const fs::path& f : w.files) w.heights.push_back(Image(f).h());
        w.segments = static_cast<int>(laid.paragraphs(n, true).size());
        return w;
    }

    // The pictures of a walk: each part at the end of its scroll, matched with
    // its picture; each segment's overlay lying on the part its first line is
    // on, tinting its own lines on every part shown and no other line, its
    // edges just around its lines on each part. Returns how many shots showed
    // a segment's lines going on over a part below the one it lies on.
    int check_walk(const ArabicWalk& w, int bar_top) const {
        SCOPED_TRACE("hadith " + std::to_string(w.hadith));
        const std::vector<std::string> names = content::page_part_names(w.hadith, w.parts(), "ar");
        for (int p = 0; p < w.parts(); ++p) {
            SCOPED_TRACE("Arabic part " + std::to_string(p + 1));
            const e2e::Shot s = shot(w.part_shot(p));
            const e2e::ShotElement* first = s.active(names[0]);
            EXPECT_NE(first, nullptr);
            if (!first) return 0;
            EXPECT_EQ(first->y, first_y_showing(w.heights, p, bar_top));
            const int top = w.part_top(first->y, p);
            const e2e::ShotElement* shown = s.active(names[static_cast<std::size_t>(p)]);
            EXPECT_NE(shown, nullptr) << names[static_cast<std::size_t>(p)] << " was never created";
            if (!shown) return 0;
            EXPECT_EQ(shown->y, top);
            const Image screen(picture(w.part_shot(p)));
            EXPECT_TRUE(screen.ok());
            EXPECT_LT(mismatch(screen, Image(w.files[static_cast<std::size_t>(p)]), top, bar_top), 0.01);
            const Image other(w.files[static_cast<std::size_t>((p + 1) % w.parts())]);
            EXPECT_GT(mismatch(screen, other, top, bar_top), 0.2) << "another part's picture matches as well";
        }

        int later = 0, segments_seen = 0;
        for (int k = 0; k < w.segments; ++k) {
            const int owner = w.page->overlay_part(k);
            for (int p = owner; p < w.parts(); ++p) {
                if (p > owner && !w.lies_on(k, p)) break;
                const std::string step = p == owner ? w.segment_shot(k) : w.later_shot(k, p);
                SCOPED_TRACE(step);
                if (p == owner) {
                    ++segments_seen;
                } else {
                    ++later;
                }
                const e2e::Shot at = shot(step);
                const e2e::Shot before = shot(w.part_shot(p));
                const int id = content::segment_id(w.hadith, k + 1);
                EXPECT_EQ(at.value("playing"), id);
                const e2e::ShotElement* first = at.active(names[0]);
                const e2e::ShotElement* overlay = at.active(content::segment_overlay(id));
                EXPECT_NE(first, nullptr);
                EXPECT_NE(overlay, nullptr);
                if (!first || !overlay) continue;
                const e2e::ShotElement* alone = before.active(names[0]);
                EXPECT_NE(alone, nullptr);
                if (alone) {
                    EXPECT_EQ(first->y, alone->y) << "not where the part was shot alone";
                }
                EXPECT_EQ(overlay->y, w.part_top(first->y, owner))
                    << "the overlay lies on the part its first line is on";
                const Image screen(picture(w.part_shot(p))), now(picture(step));
                EXPECT_TRUE(screen.ok() && now.ok());
                if (!screen.ok() || !now.ok()) continue;
                int tinted = 0, clear = 0;
                bool wrong = false;
                for (const pack::PageLine& line : w.page->lines()) {
                    const int line_top = w.part_top(first->y, line.part);
                    const bool own = line.paragraph == k;
                    for (int ly = static_cast<int>(line.box.y0) + 2; ly < line.box.y1 - 2 && !wrong; ly += 3) {
                        const int sy = line_top + ly;
                        if (sy < 0 || sy >= bar_top) continue;
                        for (int x = static_cast<int>(line.box.x0) + 2; x < line.box.x1 - 2 && !wrong; x += 7) {
                            const bool differs = changed(screen, now, x, sy);
                            if (own && !differs) {
                                ADD_FAILURE() << "a line of segment " << k + 1 << " on part " << line.part + 1
                                              << " is not marked at " << x << "," << sy;
                                wrong = true;
                            } else if (!own && differs) {
                                ADD_FAILURE() << "paragraph " << line.paragraph + 1 << " is marked at " << x << ","
                                              << sy;
                                wrong = true;
                            }
                            ++(own ? tinted : clear);
                        }
                    }
                }
                EXPECT_GT(tinted, 10);
                if (w.segments > 1) {
                    EXPECT_GT(clear, 100);
                }
                // On each part its lines lie on, the overlay's edges are the
                // pad's width around them: a part hung a pixel off would show.
                for (int q : parts_of(*w.page, k)) {
                    double y0 = 1e9, y1 = -1e9;
                    for (const pack::PageLine& line : w.page->lines()) {
                        if (line.paragraph != k || line.part != q) continue;
                        y0 = std::min(y0, line.box.y0);
                        y1 = std::max(y1, line.box.y1);
                    }
                    const double pad = pack::PageLayout::overlay_pad;
                    const int band_top = w.part_top(first->y, q) + static_cast<int>(std::floor(y0 - pad));
                    const int band_end = w.part_top(first->y, q) + static_cast<int>(std::ceil(y1 + pad));
                    for (const auto& [row, inside] : {std::pair{band_top - 2, false}, std::pair{band_top + 1, true},
                                                      std::pair{band_end - 2, true}, std::pair{band_end + 1, false}}) {
                        if (row < 0 || row >= bar_top) continue;
                        for (int x = 20; x < 720; x += 70) {
                            EXPECT_EQ(changed(screen, now, x, row), inside)
                                << "segment " << k + 1 << " on part " << q + 1 << ", row " << row << " at x " << x
                                << (inside ? " is not marked" : " is marked");
                        }
                    }
                }
            }
        }
        EXPECT_EQ(segments_seen, w.segments);
        return later;
    }

    fs::path source_;
    int segments_ = 0;
    int english_paragraphs_ = 1;
};

// A segment whose lines go on over the next part has an overlay taller than
// the part it lies on; the content check takes the pack all the same.
TEST_F(LimitsScenario, ThePackItBuildsPassesTheContentCheck) {
    const Image overlay(pack_ / "images/highlight201.png"), part(pack_ / "images/hadith02_pg1_ar.png");
    ASSERT_TRUE(overlay.ok() && part.ok());
    EXPECT_GT(overlay.h(), part.h()) << "hadith 2's overlay should reach over the parts below its own";
    const e2e::RunResult r = e2e::run_program(HADITH_READER_BIN, {"--check-content", pack_.string()},
                                              {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"}},
                                              dir_.path().string(), 120);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

TEST_F(LimitsScenario, EveryPartShownAtTheEndOfAScrollAndEveryOverlayOnItsLines) {
    const Image base(pack_ / "images/base.png");
    ASSERT_TRUE(base.ok());
    const int bar_top = screen_h - base.h();
    const Laid laid(source_);
    std::vector<int> en_h;
    for (const fs::path& f : part_files(1, "en")) en_h.push_back(Image(f).h());
    const ArabicWalk h1 = arabic_walk(laid, 1), h2 = arabic_walk(laid, 2), h3 = arabic_walk(laid, 3);
    for (const ArabicWalk* w : {&h1, &h2, &h3}) ASSERT_EQ(w->page->parts(), parts) << w->tag;
    ASSERT_EQ(h1.segments, segments_);
    ASSERT_EQ(h2.segments, 1);
    ASSERT_EQ(parts_of(*h2.page, 0), (std::vector<int>{0, 1, 2}));

    std::ostringstream script;
    script << "tap @btn_start\nwait 2\ntap @btn_hadith01\nwait 30\n";
    walk(script, h1, bar_top);
    script << "tap @eng_trans\nwait 4\n";
    double y = 0;
    for (int p = 0; p < parts; ++p) {
        const double to = first_y_showing(en_h, p, bar_top);
        scroll(script, to - y);
        y = to;
        script << "shot en_part" << p + 1 << "\n";
    }
    script << "back\nwait 4\nshot back_at_list\ntap @btn_hadith03\nwait 30\n";
    walk(script, h3, bar_top);
    script << "back\nwait 4\ntap @btn_hadith02\nwait 30\nshot h2_opened\n";
    walk(script, h2, bar_top, [](int) { return "tap @btn_play_next\nwait 3\nshot h2_past_last\n"; });
    script << "press 100 600\nmove 400 600\nrelease 600 600\nwait 30\nshot h1_swiped_in\nquit\n";
    const fs::path script_file = dir_.path() / "limits.script";
    write_text(script_file, script.str());
    play(script_file.string());

    // Every Arabic part at the end of its scroll, with the overlays of the
    // segments whose lines start on it and of those going on over it.
    EXPECT_EQ(check_walk(h1, bar_top), 0);
    EXPECT_EQ(check_walk(h2, bar_top), parts - 1) << "the one segment goes on over the second and third parts";
    EXPECT_GE(check_walk(h3, bar_top), 2) << "a segment goes on over each boundary between parts";

    // Every English part at the end of its scroll, the Arabic ones gone.
    const std::vector<fs::path> en_files = part_files(1, "en");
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
    EXPECT_EQ(shot("h2_seg1").value("playing"), 201);
    EXPECT_EQ(shot("h2_past_last").value("playing"), 201);
    EXPECT_NE(shot("h2_past_last").active("highlight201"), nullptr);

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
