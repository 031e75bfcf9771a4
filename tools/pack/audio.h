// The recordings: read with libsndfile in any format it decodes (WAV, FLAC,
// Ogg Vorbis, Opus, MP3), measured to the sample, and cut at the labels into
// segment sounds, written with the full recitation as Ogg Vorbis or WAV.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

struct Recording {
    long long frames = 0;  // counted by decoding the whole file
    int rate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's major format and subtype
    // False when decoding stopped at the length asked for: `frames` is then
    // what was decoded by that point.
    bool measured_to_end = true;
};

// Decodes the whole file once; false with `why` when it cannot be opened,
// decoded to its end, or holds no sound. With `stop_after_seconds` above 0,
// decoding stops once the recording is known to be longer than that.
bool measure_recording(const std::filesystem::path& file, Recording& out, std::string& why,
                       double stop_after_seconds = 0);

// The sample frame a label time falls on.
long long frame_at(double seconds, int rate);

enum class SoundFormat { ogg, wav };
const char* sound_extension(SoundFormat f);

// A span of the recording in sample frames, [start, end), and its file.
struct Cut {
    long long start = 0, end = 0;
    std::filesystem::path file;
};

// Writes the whole recording to `full` and each cut to its file, reading the
// recording once from start to end; sample-exact in both formats. Quality 0
// to 1 is Vorbis's (0.5 about 160 kbit/s for stereo at 44.1 kHz).
bool write_sounds(const std::filesystem::path& recording, const Recording& info, const std::filesystem::path& full,
                  const std::vector<Cut>& cuts, SoundFormat format, double quality, std::string& why);

}  // namespace pack
