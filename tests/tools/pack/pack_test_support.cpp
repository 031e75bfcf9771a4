// Helpers of the edition builder's tests.
#include "pack_test_support.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace pack_testing {

// Prepares edition sources on disk for the tests and reads back what the builder makes of them. A
// test takes a source made of links to the demo edition, or one cut out of the documentation, and
// changes parts of it with write_text or write_tone. It then runs build and inspects the output
// through snapshot, read_sound or Image. Laid skips the build: it loads a source and lays single
// pages out directly. Several helpers report failures through gtest, so they belong inside a
// running test.
std::string without_suppression_list() { return "LSAN_OPTIONS=\"${LSAN_OPTIONS}:print_suppressions=0\" "; }

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::remove(file, ec);  // a link to the generated source must not be written through
    std::ofstream(file, std::ios::binary) << text;
}

void write_tone(const fs::path& file, double seconds, int rate, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    // ASSERT_NE leaves only this function, which must therefore return void; the caller carries on
    // without the recording.
    ASSERT_NE(f, nullptr) << file << ": " << sf_strerror(nullptr);
    const long long frames = std::llround(seconds * rate);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (long long i = 0; i < frames; ++i) {
        // A note a second, rising, so that each segment sounds different.
        const double t = static_cast<double>(i) / rate;
        // Twelve steps to the octave: 220 Hz in the first second, about 233 Hz in the second, 440
        // Hz in the thirteenth.
        const double f0 = 220 * std::pow(2.0, std::floor(t) / 12);
        samples[static_cast<std::size_t>(i)] = static_cast<float>(0.4 * std::sin(2 * M_PI * f0 * t));
    }
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
}

fs::path mirror_demo_source(const fs::path& dir) {
    const fs::path from = HADITH_DEMO_EDITION_SOURCE, to = dir / "mirror";
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path rel = fs::relative(e.path(), from);
        if (e.is_directory()) {
            fs::create_directories(to / rel);
        } else {
            fs::create_directories((to / rel).parent_path());
            // The link stores e.path() as it is, so HADITH_DEMO_EDITION_SOURCE must be absolute: a
            // relative target would be looked up from the link's own folder. This overload throws
            // if the link exists, so one dir takes one mirror.
            fs::create_symlink(e.path(), to / rel);
        }
    }
    return to;
}

fs::path write_example(const fs::path& dir, bool link_demo) {
    const std::string doc = slurp(fs::path(HADITH_DOCS) / "editions.md");
    // Group 1 is the path, group 2 the text between the fences. [\s\S] is used because '.' does
    // not match a line end, and the lazy *? stops at the first closing fence instead of running on
    // to the last one.
    const std::regex block("File `([^`]+)`[^\n]*:\n\n```[a-z]*\n([\\s\\S]*?)```");
    const fs::path example = dir / "example";
    int files = 0;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block); it != std::sregex_iterator(); ++it) {
        write_text(example / (*it)[1].str(), (*it)[2].str());
        ++files;
    }
    // A block whose heading or fence no longer fits the pattern is skipped silently; only this
    // count shows it.
    EXPECT_EQ(files, 5) << "the example's files in docs/editions.md";
    write_tone(example / "hadith/01/recitation.flac", 12, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::error_code ec;
    if (link_demo) fs::create_directory_symlink(HADITH_DEMO_EDITION_SOURCE, dir / "demo-edition-source", ec);
    return example;
}

Sound read_sound(const fs::path& file) {
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    std::vector<int> buf(4096 * static_cast<std::size_t>(info.channels));
    for (sf_count_t got; (got = sf_readf_int(f, buf.data(), 4096)) > 0;) {
        // got counts frames, not values: 4096 stereo frames add 4096 here but 8192 entries to
        // samples.
        s.frames += got;
        s.samples.insert(s.samples.end(), buf.begin(), buf.begin() + got * info.channels);
    }
    sf_close(f);
    return s;
}

pack::BuildSummary build(const fs::path& source, const fs::path& out, std::string* report, bool built_in_catalogue) {
    pack::BuildOptions options;
    options.source = source;
    options.out = out;
    options.jobs = 4;
    options.progress = false;
    options.built_in_catalogue = built_in_catalogue;
    std::ostringstream said;
    const pack::BuildSummary s = pack::build_pack(options, said);
    if (report) *report = said.str();
    return s;
}

std::string snapshot(const fs::path& dir) {
    std::vector<std::string> lines;
    std::error_code ec;
    // A missing folder gives "(none)" and an empty one an empty string, so the two compare as
    // different.
    if (!fs::exists(dir, ec)) return "(none)";
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = slurp(e.path());
        // std::hash promises equal results only within one run of the program, so compare
        // snapshots taken in the same run and never store one as an expected value.
        lines.push_back(fs::relative(e.path(), dir).string() + " " + std::to_string(bytes.size()) + " " +
                        std::to_string(std::hash<std::string>{}(bytes)));
    }
    // Directory iteration has no fixed order; without sorting, equal folders could give different
    // snapshots.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

Laid::Laid(const fs::path& source) {
    pack::Problems problems;
    edition = pack::load_edition(source, problems);
    EXPECT_TRUE(pack::add_edition_fonts(edition, fonts, problems));
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().text();
    map = fonts.new_font_map();
    context = pack::new_context(map);
    type = std::make_unique<pack::Typesetter>(fonts, context);
}

Laid::~Laid() {
    // The typesetter was built on context, so it goes first. Left to the member destructors, it
    // would outlive both unrefs, as those run after this body.
    type.reset();
    g_object_unref(context);
    g_object_unref(map);
}

std::vector<std::string> Laid::paragraphs(int n, bool arabic) const {
    // n counts from 0 here and is not range-checked; it must be below edition.hadith.size().
    const pack::HadithFiles& f = edition.hadith[static_cast<std::size_t>(n)];
    pack::Problems p;
    std::vector<std::string> out;
    for (const pack::Paragraph& para : pack::read_paragraphs(slurp(arabic ? f.arabic : f.translation), "", p)) {
        out.push_back(para.text);
    }
    return out;
}

std::unique_ptr<pack::PageLayout> Laid::page(int n, bool arabic) const {
    return std::make_unique<pack::PageLayout>(*type, pack::page_style(edition, arabic), n, paragraphs(n, arabic));
}

// On a missing or broken file Cairo returns a surface in an error state, not null, so the
// destructor can release it either way. Check ok() before reading pixels.
Image::Image(const fs::path& file) : s_(cairo_image_surface_create_from_png(file.c_str())) {}
Image::~Image() { cairo_surface_destroy(s_); }
bool Image::ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
int Image::w() const { return cairo_image_surface_get_width(s_); }
int Image::h() const { return cairo_image_surface_get_height(s_); }

std::uint32_t Image::at(int x, int y) const {
    // The stride is in bytes and may exceed four times the width, so the row is found in bytes
    // before the cast to pixels.
    const auto* row = cairo_image_surface_get_data(s_) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

int Image::ink(int x, int y) const {
    const std::uint32_t p = at(x, y);
    // Weights of 3, 6 and 1 tenths for red, green and blue: white gives 255 - 2550 / 10 = 0, pure
    // red 255 - 76 = 179. A fully transparent pixel is all zeros and so counts as 255, like black.
    return 255 - static_cast<int>(((p >> 16 & 0xff) * 3 + (p >> 8 & 0xff) * 6 + (p & 0xff)) / 10);
}

}  // namespace pack_testing
