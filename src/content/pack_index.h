// The index of a pack served as static files, where no folder can be listed
// and every file costs a request: the small text files the app reads before
// its first frame, every image's size (so that no image is fetched to learn
// it) and the file of every sound id. One entry a line:
//
//   text FILE        a text file to read before the first frame: one of pack_text_files()
//   later FILE       a text file fetched after the first screen has shown (a hadith's
//                    words for screen readers): one of pack_later_files()
//   image NAME W H   images/NAME.png is W x H pixels
//   sound ID FILE [FRAMES RATE]
//                    sound ID is sounds/FILE, a plain file name, of FRAMES frames at
//                    RATE a second where the index knows them (a WAV file's header
//                    gives them; an older index's lines have none)
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace content {

inline constexpr const char* pack_index_file = "pack-index.txt";

// The text files the pack reader reads, by their path in the pack: the only
// ones an index may list, so that a page reading them fetches nothing else.
const std::vector<std::string>& pack_text_files();
// The text files fetched after the first screen (the 42 hadith's words), the
// only ones an index may list as later.
const std::vector<std::string>& pack_later_files();

// Whether a word is a sound's file name an index may give: 1 to 255 of
// letters, digits, '.', '_' and '-', not beginning with '.', so that
// sounds/FILE stays in the folder however a URL or a file system reads it.
bool plain_sound_file(const std::string& file);

// A sound's length as its file gives it: what a decode must come to.
struct SoundLength {
    long long frames = 0;
    int rate = 0;
    bool operator==(const SoundLength& o) const { return frames == o.frames && rate == o.rate; }
};
// The largest length and rate an index line may give.
inline constexpr int max_sound_frames = 1 << 30;
inline constexpr int max_sound_rate = 1 << 20;

struct PackIndex {
    std::vector<std::string> texts;
    std::vector<std::string> later;
    std::map<std::string, platform::Size> images;
    std::map<int, std::string> sounds;
    // The sounds whose length is known, by id.
    std::map<int, SoundLength> sound_lengths;
};

// The length of the WAV file at `path` from its header (its format's block and
// its data chunk's size); none when it is no WAV file with both.
std::optional<SoundLength> wav_length(const std::string& path);

// The index of the pack in the folder `root`: the text files the pack reader
// reads that are there (the interface's words among them; the hadith's words
// later), every PNG image whose header gives a usable size, and
// for each sound id the file the pack reader would play.
PackIndex index_pack(const std::string& root);

std::string write_pack_index(const PackIndex& index);

// Reads an index's text; the numbers of unusable lines go to `bad_lines`: a
// text file not among pack_text_files() (a later one not among
// pack_later_files()) or listed twice, an image name that
// is no element's or a size that is none, a sound id that is none, a file
// name that is not plain_sound_file() or a length or rate that is none.
PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines = nullptr);

}  // namespace content
