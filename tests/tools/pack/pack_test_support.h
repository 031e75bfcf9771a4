// Helpers of the edition builder's tests: temporary folders, generated
// recordings, the example edition of docs/editions.md, sounds read back.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "build.h"
#include "layout.h"
#include "support/app_harness.h"

namespace pack_testing {

namespace fs = std::filesystem;

// The tests' temporary folder, its path as a filesystem path.
class TempDir : public testing_support::TempDir {
public:
    fs::path path() const { return fs::path(testing_support::TempDir::path()); }
};

// A recording of `seconds` of tones at `rate`, in a libsndfile format (SF_FORMAT_...).
void write_tone(const fs::path& file, double seconds, int rate, int format);

// The example edition: each "File `PATH`:" block of docs/editions.md written
// under dir/example, its recording generated, and (with `link_demo`) the
// build's demo edition source beside it as dir/demo-edition-source. Returns
// dir/example.
fs::path write_example(const fs::path& dir, bool link_demo = true);

// A copy of the demo edition source that stands alone: real folders, every
// file a link to the generated one, so a case replaces just what it breaks.
fs::path mirror_demo_source(const fs::path& dir);

struct Sound {
    long long frames = 0;
    int rate = 0;
    int channels = 0;
    std::vector<int> samples;  // all channels, interleaved
};
Sound read_sound(const fs::path& file);

// A build in this process, quiet; the report's lines in `report`.
pack::BuildSummary build(const fs::path& source, const fs::path& out, std::string* report = nullptr,
                         bool built_in_catalogue = false);

// An edition loaded with its fonts and a context to lay its pages out again.
class Laid {
public:
    explicit Laid(const fs::path& source);
    ~Laid();
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    // The paragraphs of hadith n's Arabic text or translation.
    std::vector<std::string> paragraphs(int n, bool arabic) const;
    std::unique_ptr<pack::PageLayout> page(int n, bool arabic) const;

    pack::Edition edition;
    pack::EditionFonts fonts;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::unique_ptr<pack::Typesetter> type;
};

// A PNG file read by Cairo, with its pixels.
class Image {
public:
    explicit Image(const fs::path& file);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool ok() const;
    int w() const;
    int h() const;
    std::uint32_t at(int x, int y) const;  // premultiplied ARGB
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
    // How dark a pixel is: 0 for white paper, up to 255 for black ink.
    int ink(int x, int y) const;

private:
    cairo_surface_t* s_;
};

// Every file under `dir` with its size and a hash of its bytes, one a line.
std::string snapshot(const fs::path& dir);

// The start of a shell command whose programs, under the sanitizers, do not
// print the leak checker's list of suppressions used among their own lines.
std::string without_suppression_list();

std::string slurp(const fs::path& file);
void write_text(const fs::path& file, const std::string& text);

}  // namespace pack_testing
