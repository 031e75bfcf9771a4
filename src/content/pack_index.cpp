/*
 * Builds the index of a pack from its folder, writes it as text and reads such text back.
 * index_pack looks for the files of two fixed lists, then takes sizes and lengths from image and
 * sound headers into a PackIndex. write_pack_index turns that into lines, and parse_pack_index
 * hands each line that is not blank to read_line, which changes the index only once the whole line
 * has passed. The same lists bound the text files a line may name. index_pack leaves slices,
 * forms, probe and pieces unset, so their words are written only for an index that got them
 * elsewhere.
 */
#include "content/pack_index.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/number.h"
#include "content/content_pack.h"
#include "content/pack_catalogue.h"
#include "content/pack_words.h"

namespace content {

// Built on the first call and kept for the rest of the program, so the reference stays good.
// index_pack lists the files it finds in this order, and read_line refuses a text line for a file
// not in it.
const std::vector<std::string>& pack_text_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out = {pack_catalogue_file, titles_file,       overlays_file,
                                        pack_contact_file,   pack_edition_file, interface_words_file};
        for (std::string_view screen : ContentPack::screens) out.push_back(layout_file(screen));
        return out;
    }();
    return files;
}

// One words file per hadith, in number order; read_line checks a later line against this list
// alone.
const std::vector<std::string>& pack_later_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int n = first_hadith; n <= last_hadith; ++n) out.push_back(hadith_words_file(n));
        return out;
    }();
    return files;
}

// Letters are compared by range, so a byte of a UTF-8 sequence is refused like a space or a '/'.
// The test for a leading '.' also rules out "..", on which plain_path relies for each part of a
// path.
bool plain_sound_file(const std::string& file) {
    if (file.empty() || file.size() > 255 || file.front() == '.') return false;
    for (char c : file) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

namespace {

// Works from the last byte down, so the first byte ends up lowest: 44 AC 00 00 in hex gives
// 0xAC44, which is 44100. `bytes` may be at most 4, or high bytes are shifted out of the result.
std::uint32_t little_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Walks the chunks after the 12-byte header as far as the data chunk and divides its stated size
// by the format's block: 176400 bytes at 4 a frame are 44100 frames. The samples are not read, so
// the length is what the header states. The format chunk must come before the data, since `block`
// is still 0 otherwise and the frames come to 0, which gives no length.
std::optional<SoundLength> wav_length(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
        return std::nullopt;
    int rate = 0, block = 0;
    // Chunk by chunk, each odd-sized one followed by its pad byte.
    for (unsigned char chunk[8]; in.read(reinterpret_cast<char*>(chunk), sizeof chunk);) {
        const std::string id(reinterpret_cast<char*>(chunk), 4);
        const std::uint32_t size = little_endian(chunk + 4, 4);
        // A format chunk shorter than 16 bytes falls through to the last branch and is skipped
        // like an unknown one.
        if (id == "fmt " && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return std::nullopt;
            // A rate of 2^31 or more comes out negative here, and the rate test at the data chunk
            // refuses it.
            rate = static_cast<int>(little_endian(fmt + 4, 4));
            block = static_cast<int>(little_endian(fmt + 12, 2));
            // 16 bytes are read already, so only the rest and the pad byte are skipped: 2 for a
            // size of 18, 1 + 1 for 17. The size test above keeps the subtraction from wrapping
            // below zero.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // A last partial frame is dropped, and a block of 0 gives 0 frames instead of a
            // division by zero.
            const long long frames = block > 0 ? size / static_cast<std::uint32_t>(block) : 0;
            // A length no index line may give is left unknown.
            if (rate <= 0 || rate > max_sound_rate || frames <= 0 || frames > max_sound_frames) return std::nullopt;
            return SoundLength{frames, rate};
        } else {
            // Widened before the pad byte is added, as 0xFFFFFFFF plus 1 would wrap to 0 in 32
            // bits. After a seek past the end the next read fails, and the loop ends with no
            // length.
            in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

// The file system calls here report errors through `ec` instead of throwing: a file that cannot be
// checked is left out, and a missing images or sounds folder just gives no entries.
PackIndex index_pack(const std::string& root) {
    namespace fs = std::filesystem;
    PackIndex index;
    std::error_code ec;
    for (const std::string& file : pack_text_files()) {
        if (fs::is_regular_file(fs::path(root) / file, ec)) index.texts.push_back(file);
    }
    // A phone on a slow network pays for every byte before the first screen:
    // the 42 hadith's words come after it.
    for (const std::string& file : pack_later_files()) {
        if (fs::is_regular_file(fs::path(root) / file, ec)) index.later.push_back(file);
    }
    for (fs::directory_iterator it(fs::path(root) / "images", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".png") continue;
        // Keyed by the file name without its extension, as an image line gives it. An image whose
        // header yields no size is left out.
        if (const std::optional<platform::Size> size = png_size(it->path().string()))
            index.images[it->path().stem().string()] = *size;
    }
    for (fs::directory_iterator it(fs::path(root) / "sounds", ec), end; !ec && it != end; it.increment(ec)) {
        // The name before the extension must be the id itself, so 12.wav is sound 12. A name
        // beginning with '+' is skipped even where it parses as a number.
        const std::optional<int> id = base::parse_number(it->path().stem().string(), 1, 1 << 30);
        if (!id || it->path().stem().string().front() == '+') continue;
        const std::string file = it->path().filename().string();
        // The extension found first in the reader's order wins.
        for (const char* ext : sound_extensions) {
            if (it->path().extension() != ext) continue;
            // A folder gives its files in no set order, so a file with the first extension must
            // win whether it is met early or late: once held it stays, and it replaces one with
            // another extension.
            auto known = index.sounds.find(*id);
            if (known == index.sounds.end() || fs::path(known->second).extension() != sound_extensions[0])
                index.sounds[*id] = file;
            break;
        }
    }
    // Lengths are read after the choice is settled, so that each belongs to the file the index
    // names.
    for (const auto& [id, file] : index.sounds) {
        if (fs::path(file).extension() != ".wav") continue;
        if (const std::optional<SoundLength> length = wav_length((fs::path(root) / "sounds" / file).string()))
            index.sound_lengths[id] = *length;
    }
    return index;
}

bool pieces_name(const std::string& name) {
    // The cast below matters: isalnum is undefined for a negative value, which a byte of 0x80 or
    // more is where char is signed.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

namespace {

// A path inside the pack: relative, without a way out of it or a character
// outside plain_sound_file()'s beside '/'.
bool plain_path(const std::string& path) {
    // An empty part fails plain_sound_file, which refuses "/a" and "a//b". getline gives no empty
    // part after a final '/', so "a/" needs the test of the last character. An empty path has no
    // parts, and n > 0 is tested first so that back() is not called on it.
    std::istringstream parts(path);
    std::string part;
    int n = 0;
    while (std::getline(parts, part, '/')) {
        if (!plain_sound_file(part) || ++n > 8) return false;
    }
    return n > 0 && path.back() != '/';
}

// Starts with a space because it continues a line already begun. A whole file is written as its
// name alone, the one-word form read_slice takes.
void write_slice(std::ostream& out, const PackSlice& slice) {
    out << " " << slice.file;
    if (slice.offset >= 0) out << " " << slice.offset << " " << slice.length;
}

// The largest offset or length a slice may give (a bundle is no larger).
constexpr long long max_slice = 1LL << 40;
// The most pieces a sound may be cut into, and the longest piece (an hour at 192 kHz).
constexpr std::size_t max_pieces = 4096;
// 192000 x 3600 is 691200000 frames; the probe's length is held to the same limit.
constexpr long long max_piece_frames = 192000LL * 3600;

// A slice from `w[at]` on: "FILE", or "FILE OFFSET LENGTH" (only that with `bundled`).
bool read_slice(const std::vector<std::string>& w, std::size_t at, PackSlice& slice, bool bundled) {
    // `at` must not be beyond w.size(), or the subtraction wraps; callers first check that there
    // are more words. Two words are refused, as an offset needs its length.
    const std::size_t n = w.size() - at;
    if (n != 3 && (bundled || n != 1)) return false;
    if (!plain_path(w[at])) return false;
    slice.file = w[at];
    // The slice keeps its default offset of -1, the mark of a whole file.
    if (n == 1) return true;
    const auto offset = base::parse_number<long long>(w[at + 1], 0, max_slice);
    const auto length = base::parse_number<long long>(w[at + 2], 0, max_slice);
    if (!offset || !length) return false;
    slice.offset = *offset;
    slice.length = *length;
    return true;
}

// One line of the index, its kind `what` and its words `w`, into `index`; false when unusable.
bool read_line(const std::string& what, const std::vector<std::string>& w, PackIndex& index) {
    // Both kinds share text_slices, keyed by the file's name. A slice here takes exactly three
    // words, so the line has one word or four after its kind, as in FILE BUNDLE 0 120.
    if (what == "text" || what == "later") {
        std::vector<std::string>& listed = what == "text" ? index.texts : index.later;
        const std::vector<std::string>& known = what == "text" ? pack_text_files() : pack_later_files();
        PackSlice slice;
        if (w.empty() || std::find(known.begin(), known.end(), w[0]) == known.end() ||
            std::find(listed.begin(), listed.end(), w[0]) != listed.end() ||
            (w.size() > 1 && !read_slice(w, 1, slice, true))) {
            return false;
        }
        listed.push_back(w[0]);
        if (w.size() > 1) index.text_slices[w[0]] = slice;
        return true;
    }
    if (what == "image") {
        if (w.size() < 3) return false;
        const auto width = base::parse_number(w[1], 1, max_png_side), height = base::parse_number(w[2], 1, max_png_side);
        PackSlice slice;
        if (!valid_kind_name(w[0]) || !width || !height || (w.size() > 3 && !read_slice(w, 3, slice, false))) return false;
        index.images[w[0]] = platform::Size{*width, *height};
        if (w.size() > 3) index.image_files[w[0]] = slice;
        return true;
    }
    if (what == "sound") {
        // The length is optional: an older index's lines have none.
        if (w.size() != 2 && w.size() != 4) return false;
        const auto id = base::parse_number(w[0], 1, 1 << 30);
        if (!id || !plain_sound_file(w[1])) return false;
        if (w.size() == 4) {
            const auto frames = base::parse_number(w[2], 1, max_sound_frames);
            const auto rate = base::parse_number(w[3], 1, max_sound_rate);
            if (!frames || !rate) return false;
            index.sound_lengths[*id] = SoundLength{*frames, *rate};
        } else {
            // A later line for the same id stands for it whole.
            index.sound_lengths.erase(*id);
        }
        index.sounds[*id] = w[1];
        return true;
    }
    if (what == "forms") {
        if (w.empty() || w.size() > 8) return false;
        for (const std::string& form : w) {
            if (!pieces_name(form)) return false;
        }
        // A later forms line replaces an earlier one whole, and the order of the words is kept.
        index.sound_forms = w;
        return true;
    }
    if (what == "probe") {
        if (w.size() != 2) return false;
        const auto frames = base::parse_number<long long>(w[0], 1, max_piece_frames);
        const auto rate = base::parse_number(w[1], 1000, 384000);
        if (!frames || !rate) return false;
        index.probe_frames = *frames;
        index.probe_rate = *rate;
        return true;
    }
    if (what == "pieces") {
        // Fewer than 4 words must be ruled out first, as w.size() - 3 would wrap. With "pieces a
        // 48000 2 48000 24000" the loop below finds two pieces, one second and half a second long.
        if (w.size() < 4 || w.size() - 3 > max_pieces || !pieces_name(w[0])) return false;
        SoundPieces pieces;
        const auto rate = base::parse_number(w[1], 1000, 384000);
        const auto channels = base::parse_number(w[2], 1, 8);
        if (!rate || !channels) return false;
        pieces.rate = *rate;
        pieces.channels = *channels;
        for (std::size_t k = 3; k < w.size(); ++k) {
            const auto f = base::parse_number<long long>(w[k], 1, max_piece_frames);
            if (!f) return false;
            pieces.frames.push_back(*f);
        }
        index.pieces[w[0]] = pieces;
        return true;
    }
    return false;
}

}  // namespace

// The maps go out in key order, so equal indexes give equal text. Slices and lengths are added
// only where the index has them, which gives the shorter line forms read_line also takes.
std::string write_pack_index(const PackIndex& index) {
    std::ostringstream out;
    for (const std::string& file : index.texts) {
        out << "text " << file;
        if (auto it = index.text_slices.find(file); it != index.text_slices.end()) write_slice(out, it->second);
        out << "\n";
    }
    for (const std::string& file : index.later) {
        out << "later " << file;
        if (auto it = index.text_slices.find(file); it != index.text_slices.end()) write_slice(out, it->second);
        out << "\n";
    }
    for (const auto& [name, size] : index.images) {
        out << "image " << name << " " << size.w << " " << size.h;
        if (auto it = index.image_files.find(name); it != index.image_files.end()) write_slice(out, it->second);
        out << "\n";
    }
    if (!index.sound_forms.empty()) {
        out << "forms";
        for (const std::string& form : index.sound_forms) out << " " << form;
        out << "\n";
    }
    // 0 frames means that there is no probe; read_line takes none below 1 either.
    if (index.probe_frames > 0) out << "probe " << index.probe_frames << " " << index.probe_rate << "\n";
    for (const auto& [name, p] : index.pieces) {
        out << "pieces " << name << " " << p.rate << " " << p.channels;
        for (long long f : p.frames) out << " " << f;
        out << "\n";
    }
    for (const auto& [id, file] : index.sounds) {
        out << "sound " << id << " " << file;
        auto length = index.sound_lengths.find(id);
        if (length != index.sound_lengths.end()) out << " " << length->second.frames << " " << length->second.rate;
        out << "\n";
    }
    return out.str();
}

// A bad line does not stop the reading: its number is noted if `bad_lines` is given, and the next
// line is read. Numbers start at 1 and count blank lines too.
PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines) {
    PackIndex index;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without this, an empty line ending in CRLF would still hold its '\r', not count as blank
        // below and be reported as bad.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream words(line);
        std::string what;
        words >> what;
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (read_line(what, w, index)) continue;
        if (bad_lines) bad_lines->push_back(number);
    }
    return index;
}

}  // namespace content
