// The demo edition as a reciter would deliver it, for the browser bench's
// offline-copy size: a copy of an edition source with each hadith's
// recitation resampled to 44.1 kHz and written as 16-bit WAV (the demo's
// recitations are 8 kHz, 8-bit), every other file copied as it is.
//   real_sized_edition SOURCE OUT
// OUT is made anew; an OUT that exists is replaced only when this program
// made it (it leaves a mark file there), so that no other folder is lost.
#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int delivered_rate = 44100;
constexpr const char* mark_file = ".real-sized-edition";

bool fail(const std::string& line) {
    std::fprintf(stderr, "real_sized_edition: %s\n", line.c_str());
    return false;
}

// Reads `from` whole, resamples it to the delivered rate and writes it as
// 16-bit WAV to `to`.
bool resample(const fs::path& from, const fs::path& to) {
    SF_INFO in_info{};
    SNDFILE* in = sf_open(from.c_str(), SFM_READ, &in_info);
    if (!in) return fail(from.string() + ": cannot be read as a sound: " + sf_strerror(nullptr));
    std::vector<float> samples(static_cast<size_t>(in_info.frames) * in_info.channels);
    const sf_count_t got = sf_readf_float(in, samples.data(), in_info.frames);
    sf_close(in);
    if (got != in_info.frames) return fail(from.string() + ": ends early");

    const double ratio = static_cast<double>(delivered_rate) / in_info.samplerate;
    std::vector<float> out(static_cast<size_t>(in_info.frames * ratio + 2) * in_info.channels);
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = static_cast<long>(in_info.frames);
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / in_info.channels);
    data.src_ratio = ratio;
    if (int error = src_simple(&data, SRC_SINC_FASTEST, in_info.channels)) {
        return fail(from.string() + ": cannot be resampled: " + src_strerror(error));
    }

    // The converter may give a few frames less than the length at the new
    // rate: padded with silence, so that the labels' times still fall inside.
    const auto frames = static_cast<size_t>(std::llround(in_info.frames * ratio));
    out.resize(frames * in_info.channels, 0.0f);

    SF_INFO out_info{};
    out_info.samplerate = delivered_rate;
    out_info.channels = in_info.channels;
    out_info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* written = sf_open(to.c_str(), SFM_WRITE, &out_info);
    if (!written) return fail(to.string() + ": cannot be written: " + sf_strerror(nullptr));
    // Resampled tones may overshoot full scale by a little: clipped, not wrapped.
    sf_command(written, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto put = sf_writef_float(written, out.data(), static_cast<sf_count_t>(frames));
    sf_close(written);
    if (put != static_cast<sf_count_t>(frames)) return fail(to.string() + ": cannot be written whole");
    return true;
}

bool make(const fs::path& source, const fs::path& out) {
    std::error_code error;
    if (!fs::is_directory(source / "hadith")) return fail(source.string() + ": not an edition source (no hadith/)");
    if (fs::exists(out)) {
        if (!fs::exists(out / mark_file)) {
            return fail(out.string() + ": exists and was not made by this program; not replaced");
        }
        fs::remove_all(out, error);
        if (error) return fail(out.string() + ": cannot be removed: " + error.message());
    }
    fs::create_directories(out.parent_path().empty() ? fs::path(".") : out.parent_path(), error);
    fs::copy(source, out, fs::copy_options::recursive, error);
    if (error) return fail(out.string() + ": cannot be copied from " + source.string() + ": " + error.message());
    if (std::FILE* mark = std::fopen((out / mark_file).c_str(), "w")) {
        std::fclose(mark);
    } else {
        return fail((out / mark_file).string() + ": cannot be written");
    }
    int resampled = 0;
    for (const auto& hadith : fs::directory_iterator(out / "hadith")) {
        for (const auto& file : fs::directory_iterator(hadith.path())) {
            if (file.path().stem() != "recitation") continue;
            const fs::path original = file.path();
            const fs::path wav = hadith.path() / "recitation.wav.new";
            if (!resample(original, wav)) return false;
            fs::remove(original, error);
            fs::rename(wav, hadith.path() / "recitation.wav", error);
            if (error) return fail((hadith.path() / "recitation.wav").string() + ": " + error.message());
            ++resampled;
        }
    }
    std::printf("%s: %d recitations at %d Hz, 16-bit\n", out.c_str(), resampled, delivered_rate);
    return resampled > 0 || fail(source.string() + ": no hadith/NN/recitation.* found");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: real_sized_edition SOURCE OUT\n");
        return 2;
    }
    return make(argv[1], argv[2]) ? 0 : 1;
}
