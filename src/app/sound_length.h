// The length of a pack's sound file, found by decoding it to its end.
#pragma once

#include <string>

namespace app {

enum class SoundContainer { wav, ogg };

struct SoundLength {
    bool ok = false;
    double seconds = 0;
    std::string error;  // why the file cannot be used, when not ok
};

// Decodes the whole file with libsndfile. Refuses a file in another
// container than its name says, one that decodes to fewer frames than its
// header declares (cut short or damaged), and an Ogg stream whose last page
// lacks the end-of-stream mark (cut at a page boundary, which decodes cleanly
// as a shorter sound).
SoundLength measure_sound(const std::string& path, SoundContainer container);

}  // namespace app
