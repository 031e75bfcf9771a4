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
//                    gives them, a site's web forms their pieces; an older index's
//                    lines have none)
//
// A site's web forms (tools/web_forms.h) add where each file's bytes are and
// the pieces its sounds are cut into; the app reads only the names and sizes:
//
//   text FILE BUNDLE OFFSET LENGTH       FILE's bytes are BUNDLE's from OFFSET on (later FILE ... too)
//   image NAME W H FILE [OFFSET LENGTH]  the image is FILE, or that slice of it
//   forms FORM...                        the forms each sound piece is in, first choice first
//   probe FRAMES RATE                    sounds/probe.FORM decodes to FRAMES frames at RATE
//   pieces NAME RATE CHANNELS F...       sounds/NAME-K.FORM is piece K, of F frames (the K-th F)
//   sound ID NAME [FRAMES RATE]          sound ID plays the pieces NAME back to back,
//   sound ID NAME-K [FRAMES RATE]        or piece K of them alone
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

// A file of the pack, or the slice of it from `offset` on (`offset` < 0: the whole file).
struct PackSlice {
    std::string file;
    long long offset = -1, length = 0;
    bool operator==(const PackSlice& o) const { return file == o.file && offset == o.offset && length == o.length; }
};

// A sound cut into pieces played back to back: each piece's frames at `rate`.
struct SoundPieces {
    int rate = 0, channels = 0;
    std::vector<long long> frames;
    bool operator==(const SoundPieces& o) const { return rate == o.rate && channels == o.channels && frames == o.frames; }
};

// Whether a word names a sound's pieces: 1 to 64 letters, digits and '_'
// (so that NAME-K names its piece K).
bool pieces_name(const std::string& name);

struct PackIndex {
    std::vector<std::string> texts;
    std::vector<std::string> later;
    std::map<std::string, platform::Size> images;
    std::map<int, std::string> sounds;
    // The sounds whose length is known, by id.
    std::map<int, SoundLength> sound_lengths;
    // The web forms: where texts and images are, and the sounds' pieces.
    std::map<std::string, PackSlice> text_slices;  // of the texts and the later ones
    std::map<std::string, PackSlice> image_files;
    std::vector<std::string> sound_forms;
    long long probe_frames = 0;
    int probe_rate = 0;
    std::map<std::string, SoundPieces> pieces;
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
// name that is not plain_sound_file() or a length or rate that is none; a
// slice, a form, a probe or pieces that are none.
PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines = nullptr);

}  // namespace content
