// The index of a pack served as static files, where no folder can be listed
// and every file costs a request: the small text files the app reads before
// its first frame, every image's size (so that no image is fetched to learn
// it) and the file of every sound id. One entry a line:
//
//   text FILE        a text file to read before the first frame, by its path in the pack
//   image NAME W H   images/NAME.png is W x H pixels
//   sound ID FILE [FRAMES RATE]
//                    sound ID is sounds/FILE, of FRAMES frames at RATE a second
//                    where the index knows them (a WAV file's header gives them)
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace content {

inline constexpr const char* pack_index_file = "pack-index.txt";

// A sound's length as its file gives it: what a decode must come to.
struct SoundLength {
    long long frames = 0;
    int rate = 0;
    bool operator==(const SoundLength& o) const { return frames == o.frames && rate == o.rate; }
};

struct PackIndex {
    std::vector<std::string> texts;
    std::map<std::string, platform::Size> images;
    std::map<int, std::string> sounds;
    // The sounds whose length is known, by id.
    std::map<int, SoundLength> sound_lengths;
};

// The length of the WAV file at `path` from its header (its format's block and
// its data chunk's size); none when it is no WAV file with both.
std::optional<SoundLength> wav_length(const std::string& path);

// The index of the pack in the folder `root`: the text files the pack reader
// reads that are there, every PNG image whose header gives a usable size, and
// for each sound id the file the pack reader would play.
PackIndex index_pack(const std::string& root);

std::string write_pack_index(const PackIndex& index);

// Reads an index's text; the numbers of unusable lines go to `bad_lines`. A
// file name is a plain relative path: no "..", no leading '/', no '\\'.
PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines = nullptr);

}  // namespace content
