// The length of a pack's sound file, found by decoding it to its end.
#pragma once

#include <string>

#include "content/catalogue.h"

namespace app {

enum class SoundContainer { wav, ogg };

struct SoundLength {
    bool ok = false;
    double seconds = 0;
    std::string error;  // why the file cannot be used, when not ok
};

// What a sound's header may say, for the app and the checker alike: a rate a
// player can resample without a second's work, mono or stereo.
constexpr int min_sound_rate = 8000;
constexpr int max_sound_rate = 192000;
constexpr int max_sound_channels = 2;
// A full recitation may be up to this far from its hadith's S seconds: the
// end of a recitation is counted in frames from S, so a longer sound would be cut.
constexpr double recitation_tolerance_s = 1.0;

// The longest the sound `sound_id` may last by its header: a recitation its
// hadith's S plus the tolerance, a segment no longer than its hadith's S;
// 0 for an id that is neither.
double longest_sound_seconds(const content::Catalogue& catalogue, int sound_id);

// What keeps a sound with this header from being played ("a rate of 1 Hz,
// a sound's is 8000 to 192000 Hz"), or empty; `max_seconds` > 0 bounds its length.
std::string sound_header_problem(int rate, int channels, long long frames, double max_seconds);

// Opens the file with libsndfile and holds its header to
// sound_header_problem without decoding a sample: a few reads, whatever the
// header claims. Empty when the sound may be played.
std::string check_sound_header(const std::string& path, SoundContainer container, double max_seconds);

// The container a sound file's name says ("x.ogg" or "x.wav").
SoundContainer container_of(const std::string& path);

// Decodes the whole file with libsndfile, once its header has kept the
// bounds above (`max_seconds` > 0 bounds its length). Refuses a file in another
// container than its name says, one that decodes to fewer frames than its
// header declares (cut short or damaged), and an Ogg stream whose last page
// lacks the end-of-stream mark (cut at a page boundary, which decodes cleanly
// as a shorter sound).
SoundLength measure_sound(const std::string& path, SoundContainer container, double max_seconds = 0);

}  // namespace app
