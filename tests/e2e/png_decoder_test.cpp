// The app's PNG decoder: the pixels SDL's image loader gave for every kind
// of PNG, and a broken file said by the app alone, quietly, from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <unistd.h>

#include "platform/sdl/image_cache.h"
#include "platform/sdl/png_decoder.h"
#include "support/app_harness.h"
#include "support/png_bytes.h"

namespace {

using platform::sdl::decode_png;
using testing_support::be32;
using testing_support::png_chunk;
using testing_support::TempDir;

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Only the first three members have to be given. The rest default to a plain, non-interlaced image
// without transparency, so a table row names just what sets its kind apart.
struct Kind {
    const char* name;
    int colour_type;
    int bit_depth;
    bool interlaced = false;
    // Entries of a palette's tRNS chunk; for grey and RGB, whether the
    // first pixel's colour is the transparent one.
    std::vector<unsigned char> palette_alphas = {};
    bool transparent_colour = false;
};

// libpng hands over each piece of the encoded file here. The io pointer is the std::string that
// random_png registered with png_set_write_fn, so the cast holds only for a writer set up that
// way.
void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// A string has nothing to flush, but the callback must still be given: for a null one libpng falls
// back on its stdio flush, which would take the string for a FILE.
void flush_nothing(png_structp) {}

// A 37 x 23 PNG of the kind, its samples random (over the palette's four
// entries for a palette), written by libpng.
std::string random_png(const Kind& k, unsigned seed) {
    const int w = 37, h = 23;
    const int samples = k.colour_type == PNG_COLOR_TYPE_RGB         ? 3
                        : k.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                        : k.colour_type == PNG_COLOR_TYPE_RGBA       ? 4
                                                                      : 1;
    // The highest sample value: 1 for one bit, 255 for eight, 65535 for sixteen. Palette samples
    // stop at 3 whatever their depth, since an index past the four entries would name no colour.
    const int max = k.colour_type == PNG_COLOR_TYPE_PALETTE ? 3 : (1 << k.bit_depth) - 1;
    std::mt19937 gen(seed);
    // Each row packed as the file holds it.
    std::vector<std::vector<png_byte>> rows(h);
    std::vector<unsigned> first_pixel;
    for (int y = 0; y < h; ++y) {
        std::vector<png_byte>& row = rows[y];
        // Bits rounded up to whole bytes: 37 one-bit samples need (37 + 7) / 8 = 5 bytes. The zero
        // fill matters because samples under eight bits are OR-ed into place.
        row.assign((static_cast<std::size_t>(w * samples * k.bit_depth) + 7) / 8, 0);
        for (int i = 0; i < w * samples; ++i) {
            const unsigned v = gen() % (max + 1);
            // The top-left pixel's samples are kept for the tRNS colour below, so at least one
            // pixel is sure to have the transparent colour.
            if (y == 0 && i < samples) first_pixel.push_back(v);
            if (k.bit_depth == 16) {
                // PNG stores 16-bit samples high byte first.
                row[2 * i] = static_cast<png_byte>(v >> 8);
                row[2 * i + 1] = static_cast<png_byte>(v & 0xff);
            } else if (k.bit_depth == 8) {
                row[i] = static_cast<png_byte>(v);
            } else {
                const int bit = i * k.bit_depth;
                // Small samples fill a byte from its high end. With one bit, sample 10 goes into
                // byte 1 shifted by 8 - 1 - 2 = 5; with four bits, sample 1 goes into byte 0
                // shifted by 8 - 4 - 4 = 0.
                row[bit / 8] |= static_cast<png_byte>(v << (8 - k.bit_depth - bit % 8));
            }
        }
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where the write structures are freed. The
    // empty string tells the caller that no image was made, whatever part of it had already been
    // appended.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, w, h, k.bit_depth, k.colour_type,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (k.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{200, 30, 40}, {10, 220, 90}, {30, 40, 250}, {10, 220, 90}};
        png_set_PLTE(png, info, palette, 4);
        // The alphas belong to the palette entries in order, and entries past the end of the list
        // are opaque: {255, 0} makes entry 1 clear and leaves 2 and 3 solid.
        if (!k.palette_alphas.empty()) {
            std::vector<png_byte> alphas(k.palette_alphas.begin(), k.palette_alphas.end());
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    }
    if (k.transparent_colour) {
        png_color_16 colour{};
        colour.gray = static_cast<png_uint_16>(first_pixel[0]);
        // libpng reads the gray field for a grey image and the other three for RGB. A grey image
        // has a single sample in first_pixel, so indexes 1 and 2 exist only under this condition.
        if (samples == 3) {
            colour.red = static_cast<png_uint_16>(first_pixel[0]);
            colour.green = static_cast<png_uint_16>(first_pixel[1]);
            colour.blue = static_cast<png_uint_16>(first_pixel[2]);
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Seven passes for Adam7, otherwise one. Each pass is given all the full rows, and libpng
    // picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (auto& row : rows) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The surface's pixels as bytes R, G, B, A, its colour key made transparent
// as when a texture or the image cache's copy is made of it.
std::vector<Uint8> rgba_of(SDL_Surface* s) {
    std::vector<Uint8> out;
    // A null surface or a failed conversion gives an empty vector, so callers check the size
    // before they trust a comparison.
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (!rgba) return out;
    for (int y = 0; y < rgba->h; ++y) {
        // The pitch may be wider than the pixels. Copying w * 4 bytes from each row leaves the
        // padding out, so two surfaces with different pitches can still compare equal.
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

const Kind good_kinds[] = {
    {"Grey1", PNG_COLOR_TYPE_GRAY, 1},
    {"Grey4", PNG_COLOR_TYPE_GRAY, 4},
    {"Grey8", PNG_COLOR_TYPE_GRAY, 8},
    {"Grey16", PNG_COLOR_TYPE_GRAY, 16},
    {"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16},
    {"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    {"Rgb8TransparentColour", PNG_COLOR_TYPE_RGB, 8, false, {}, true},
    {"Rgba8", PNG_COLOR_TYPE_RGBA, 8},
    {"Rgba8Interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
    {"Rgba16", PNG_COLOR_TYPE_RGBA, 16},
    {"Rgba16Interlaced", PNG_COLOR_TYPE_RGBA, 16, true},
    {"Palette2", PNG_COLOR_TYPE_PALETTE, 2},
    {"Palette8", PNG_COLOR_TYPE_PALETTE, 8},
    {"Palette8Interlaced", PNG_COLOR_TYPE_PALETTE, 8, true},
    // One entry wholly transparent: a colour key, though entry 3 has entry 1's colour.
    {"PaletteOneClearEntry", PNG_COLOR_TYPE_PALETTE, 8, false, {255, 0}},
    {"PaletteTranslucent", PNG_COLOR_TYPE_PALETTE, 8, false, {64, 255, 0, 128}},
    {"PaletteTwoClearEntries", PNG_COLOR_TYPE_PALETTE, 4, true, {0, 0}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Kind's namespace.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class GoodPng : public ::testing::TestWithParam<Kind> {};

// Both decoders read the same file, and SDL_image's result is the reference. The surface's format
// and colour key are compared as well as its pixels, because equal RGBA bytes alone would hide a
// palette image turned into true colour.
TEST_P(GoodPng, DecodesToTheSamePixelsAsSdlsImageLoader) {
    const Kind& k = GetParam();
    TempDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const std::string path = dir.file("image.png");
        const std::string bytes = random_png(k, seed);
        ASSERT_FALSE(bytes.empty());
        write_file(path, bytes);
        std::string problem;
        SDL_Surface* ours = decode_png(path, problem);
        ASSERT_TRUE(ours) << problem;
        SDL_Surface* theirs = IMG_Load(path.c_str());
        ASSERT_TRUE(theirs) << IMG_GetError();
        EXPECT_EQ(ours->w, theirs->w);
        EXPECT_EQ(ours->h, theirs->h);
        // A transparent colour is an alpha channel here, a colour key there:
        // the same pixels once made transparent.
        if (!k.transparent_colour) {
            EXPECT_EQ(ours->format->format, theirs->format->format);
            EXPECT_EQ(SDL_HasColorKey(ours), SDL_HasColorKey(theirs));
        }
        const std::vector<Uint8> a = rgba_of(ours), b = rgba_of(theirs);
        // Two failed conversions would both be empty and so equal; requiring the full 3404 bytes
        // rules that out.
        ASSERT_EQ(a.size(), 37u * 23u * 4u);
        EXPECT_TRUE(a == b) << "seed " << seed;
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

// The kind's name becomes the end of the test's name, so names in the table must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, GoodPng, ::testing::ValuesIn(good_kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A grey image's transparent grey is transparent wherever it is, and only there.
TEST(PngDecoder, AGreyImagesTransparentGreyIsItsOnlyClearPixels) {
    TempDir dir;
    const std::string path = dir.file("grey.png");
    write_file(path, random_png({"", PNG_COLOR_TYPE_GRAY, 8, false, {}, true}, 7));
    std::string problem;
    SDL_Surface* s = decode_png(path, problem);
    ASSERT_TRUE(s) << problem;
    const std::vector<Uint8> rgba = rgba_of(s);
    SDL_FreeSurface(s);
    ASSERT_FALSE(rgba.empty());
    // Pixel 0 was written with the transparent grey. Grey decodes to equal red, green and blue, so
    // the red byte alone identifies it in every pixel.
    const Uint8 clear = rgba[0];
    int clear_pixels = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(rgba[i + 3], rgba[i] == clear ? 0 : 255) << "pixel " << i / 4;
        clear_pixels += rgba[i + 3] == 0;
    }
    // Pixel 0 guarantees the lower bound. The upper one catches an image that came out wholly
    // clear, which the loop alone would accept if every pixel had also become the same grey.
    EXPECT_GE(clear_pixels, 1);
    EXPECT_LT(clear_pixels, 37 * 23);
}

// Standard error, read back: what the process wrote to descriptor 2 while it lived.
class StandardErrorCapture {
public:
    // Redirecting the descriptor, not a C++ stream, also catches what C libraries print. The flush
    // comes first so that text buffered earlier still goes to the real standard error.
    StandardErrorCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~StandardErrorCapture() {
        restore();
        std::fclose(file_);
    }
    // Ends the capture before reading, so later messages reach the real standard error. The
    // duplicated descriptor shares its file position with file_, which therefore stands at the end
    // of the text until it is rewound.
    std::string text() {
        restore();
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) out.append(buffer, n);
        return out;
    }

private:
    // Runs once: saved_ becomes -1, so the destructor does nothing more here after text() has been
    // called. The flush must precede dup2, or text still buffered would miss the file.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

std::string good_rgba_png() { return random_png({"", PNG_COLOR_TYPE_RGBA, 8}, 11); }

// A copy of `png` with the chunk of `type` given a wrong CRC.
std::string with_bad_crc(std::string png, const std::string& type) {
    // A chunk is a four-byte big-endian length, the type, the data, then the CRC. For IHDR the
    // type is at 12 and the length is 13, so the byte changed is 12 + 4 + 13 = 29. The type must
    // occur in the file, and its first occurrence is taken.
    const std::size_t at = png.find(type);
    const std::uint32_t length = (std::uint32_t(Uint8(png[at - 4])) << 24) | (std::uint32_t(Uint8(png[at - 3])) << 16) |
                                 (std::uint32_t(Uint8(png[at - 2])) << 8) | Uint8(png[at - 1]);
    png[at + 4 + length] = static_cast<char>(png[at + 4 + length] ^ 0x55);
    return png;
}

struct Broken {
    const char* name;
    std::string bytes;
};

std::vector<Broken> broken_pngs() {
    const std::string good = good_rgba_png();
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    std::mt19937 gen(3);
    std::string garbage(5000, '\0');
    for (char& c : garbage) c = static_cast<char>(gen() & 0xff);
    // The explicit count of 5 keeps the zero bytes, which would otherwise end the literal early.
    const std::string ihdr = png_chunk("IHDR", be32(37) + be32(23) + std::string("\x08\x06\0\0\0", 5));
    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, so 33 is where the
    // header ends. A cut at 100 therefore keeps the header whole.
    return {
        {"Truncated", good.substr(0, 100)},
        {"HeaderThenGarbage", good.substr(0, 33) + garbage},
        {"BadCrcInTheImageData", with_bad_crc(good, "IDAT")},
        {"BadCrcInTheHeader", with_bad_crc(good, "IHDR")},
        {"ImageDataThatIsNotDeflate", signature + ihdr + png_chunk("IDAT", garbage.substr(0, 300)) + png_chunk("IEND", "")},
        {"NoImageData", signature + ihdr + png_chunk("IEND", "")},
        {"ZeroWide", signature + png_chunk("IHDR", be32(0) + be32(23) + std::string("\x08\x06\0\0\0", 5)) +
                         good.substr(33)},
        {"SignatureOnly", signature},
        {"NotAPng", "GIF89a not a png at all"},
    };
}

// Every broken file, decoded many times at once by the cache's worker and by
// two frames of their own: each decode gives the same one reason and libpng
// writes nothing on standard error.
TEST(PngDecoder, BrokenFilesAreSaidByTheAppAloneFromAnyThread) {
    TempDir dir;
    const std::vector<Broken> cases = broken_pngs();
    // The files are written before any thread starts and only read afterwards.
    for (const Broken& b : cases) write_file(dir.file(std::string(b.name) + ".png"), b.bytes);

    constexpr int rounds = 40;
    std::vector<std::vector<std::string>> errors(2);
    {
        StandardErrorCapture capture;
        {
        // This inner scope destroys the cache before the capture is read, so anything printed up
        // to then is counted.
        platform::sdl::ImageCache ahead;
        std::atomic<bool> go{false};
        // Each frame has a cache of its own and appends only to its own list in errors, which
        // already has both lists, so no lock is needed.
        auto frame = [&](int which) {
            platform::sdl::ImageCache cache;
            while (!go) std::this_thread::yield();
            for (int round = 0; round < rounds; ++round) {
                for (const Broken& b : cases) {
                    // A new name each round for the same file, such as Truncated0 and then
                    // Truncated1, so that a round does not ask again for an image already asked
                    // for.
                    const std::string image = std::string(b.name) + std::to_string(round);
                    std::string error;
                    bool decoded_now = false;
                    const auto decoded =
                        cache.take(image, dir.file(std::string(b.name) + ".png"), error, decoded_now);
                    // A broken file that decodes after all leaves this word, which fails the
                    // prefix check below.
                    if (decoded) error = "decoded";
                    errors[which].push_back(std::string(b.name) + ": " + error);
                }
            }
            // SDL did not start this thread, so its per-thread data, such as the error text, is
            // released by hand.
            SDL_TLSCleanup();
        };
        std::vector<platform::sdl::ImageCache::Wanted> wanted;
        for (int round = 0; round < rounds; ++round) {
            for (const Broken& b : cases)
                wanted.push_back({std::string(b.name) + std::to_string(round), dir.file(std::string(b.name) + ".png"), 0});
        }
        std::thread first(frame, 0), second(frame, 1);
        ahead.want(wanted);
        // Set only after the worker has its list, so that both frames start while there is work
        // queued ahead.
        go = true;
        first.join();
        second.join();
        }
        const std::string said = capture.text();
        EXPECT_EQ(said, "") << "written on standard error";
    }

    // Each list holds the cases in the same order round after round, so case i is found at i, i +
    // 9, i + 18 and so on. The first thread's first round is the reference for both threads.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& first = errors[0][i];
        SCOPED_TRACE(first);
        EXPECT_EQ(first.find(std::string(cases[i].name) + ": cannot be decoded ("), 0u);
        // Strictly longer than the message with empty brackets, so some reason must stand between
        // them.
        EXPECT_GT(first.size(), std::string(cases[i].name).size() + std::string(": cannot be decoded ()").size());
        EXPECT_EQ(first.find("libpng"), std::string::npos);
        for (const auto& thread_errors : errors) {
            for (std::size_t at = i; at < thread_errors.size(); at += cases.size()) EXPECT_EQ(thread_errors[at], first);
        }
    }
}

// What is in a file's place is said as the regular-file opener says it.
TEST(PngDecoder, AFileThatIsNotThereIsSaidForWhatItIs) {
    TempDir dir;
    std::string problem;
    EXPECT_EQ(decode_png(dir.file("gone.png"), problem), nullptr);
    EXPECT_EQ(problem, "missing");
    // The same string is passed again, so this also shows that an earlier problem is replaced and
    // not added to.
    EXPECT_EQ(decode_png(dir.path(), problem), nullptr);
    EXPECT_EQ(problem, "a folder");
}

}  // namespace
