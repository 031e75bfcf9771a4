// The index of a pack served as static files, where no folder can be listed
// and every file costs a request: the small text files the app reads before
// its first frame, every image's size (so that no image is fetched to learn
// it) and the file of every sound id. One entry a line:
//
//   text FILE        a text file to read before the first frame, by its path in the pack
//   later FILE       a text file fetched after the first screen has shown (a hadith's
//                    words for screen readers), which the app reads once it has come
//   image NAME W H   images/NAME.png is W x H pixels
//   sound ID FILE    sound ID is sounds/FILE
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace content {

inline constexpr const char* pack_index_file = "pack-index.txt";

struct PackIndex {
    std::vector<std::string> texts;
    std::vector<std::string> later;
    std::map<std::string, platform::Size> images;
    std::map<int, std::string> sounds;
};

// The index of the pack in the folder `root`: the text files the pack reader
// reads that are there (the interface's words among them; the hadith's words
// later), every PNG image whose header gives a usable size, and
// for each sound id the file the pack reader would play.
PackIndex index_pack(const std::string& root);

std::string write_pack_index(const PackIndex& index);

// Reads an index's text; the numbers of unusable lines go to `bad_lines`. A
// file name is a plain relative path: no "..", no leading '/', no '\\'.
PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines = nullptr);

}  // namespace content
