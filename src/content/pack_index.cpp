#include "content/pack_index.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/number.h"
#include "content/content_pack.h"
#include "content/pack_catalogue.h"
#include "content/pack_words.h"

namespace content {

const std::vector<std::string>& pack_text_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out = {pack_catalogue_file, titles_file,       overlays_file,
                                        pack_contact_file,   pack_edition_file, interface_words_file};
        for (std::string_view screen : ContentPack::screens) out.push_back(layout_file(screen));
        return out;
    }();
    return files;
}

const std::vector<std::string>& pack_later_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int n = first_hadith; n <= last_hadith; ++n) out.push_back(hadith_words_file(n));
        return out;
    }();
    return files;
}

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

std::uint32_t little_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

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
        if (id == "fmt " && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return std::nullopt;
            rate = static_cast<int>(little_endian(fmt + 4, 4));
            block = static_cast<int>(little_endian(fmt + 12, 2));
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            const long long frames = block > 0 ? size / static_cast<std::uint32_t>(block) : 0;
            // A length no index line may give is left unknown.
            if (rate <= 0 || rate > max_sound_rate || frames <= 0 || frames > max_sound_frames) return std::nullopt;
            return SoundLength{frames, rate};
        } else {
            in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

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
        if (const std::optional<platform::Size> size = png_size(it->path().string()))
            index.images[it->path().stem().string()] = *size;
    }
    for (fs::directory_iterator it(fs::path(root) / "sounds", ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<int> id = base::parse_number(it->path().stem().string(), 1, 1 << 30);
        if (!id || it->path().stem().string().front() == '+') continue;
        const std::string file = it->path().filename().string();
        // The extension found first in the reader's order wins.
        for (const char* ext : sound_extensions) {
            if (it->path().extension() != ext) continue;
            auto known = index.sounds.find(*id);
            if (known == index.sounds.end() || fs::path(known->second).extension() != sound_extensions[0])
                index.sounds[*id] = file;
            break;
        }
    }
    for (const auto& [id, file] : index.sounds) {
        if (fs::path(file).extension() != ".wav") continue;
        if (const std::optional<SoundLength> length = wav_length((fs::path(root) / "sounds" / file).string()))
            index.sound_lengths[id] = *length;
    }
    return index;
}

std::string write_pack_index(const PackIndex& index) {
    std::ostringstream out;
    for (const std::string& file : index.texts) out << "text " << file << "\n";
    for (const std::string& file : index.later) out << "later " << file << "\n";
    for (const auto& [name, size] : index.images) out << "image " << name << " " << size.w << " " << size.h << "\n";
    for (const auto& [id, file] : index.sounds) {
        out << "sound " << id << " " << file;
        auto length = index.sound_lengths.find(id);
        if (length != index.sound_lengths.end()) out << " " << length->second.frames << " " << length->second.rate;
        out << "\n";
    }
    return out.str();
}

PackIndex parse_pack_index(const std::string& text, std::vector<int>* bad_lines) {
    PackIndex index;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream words(line);
        std::string what, a, b, c, extra;
        words >> what >> a;
        bool ok = false;
        if (what == "text" || what == "later") {
            std::vector<std::string>& listed = what == "text" ? index.texts : index.later;
            const std::vector<std::string>& known = what == "text" ? pack_text_files() : pack_later_files();
            ok = !(words >> extra) && std::find(known.begin(), known.end(), a) != known.end() &&
                 std::find(listed.begin(), listed.end(), a) == listed.end();
            if (ok) listed.push_back(a);
        } else if (what == "image") {
            words >> b >> c;
            const auto w = base::parse_number(b, 1, max_png_side), h = base::parse_number(c, 1, max_png_side);
            ok = !(words >> extra) && valid_kind_name(a) && w && h;
            if (ok) index.images[a] = platform::Size{*w, *h};
        } else if (what == "sound") {
            // The length is optional: an older index's lines have none.
            std::string frames, rate;
            words >> b >> frames >> rate;
            const auto id = base::parse_number(a, 1, 1 << 30);
            const auto f = base::parse_number(frames, 1, max_sound_frames),
                       r = base::parse_number(rate, 1, max_sound_rate);
            ok = !(words >> extra) && id && plain_sound_file(b) && (frames.empty() || (f && r));
            if (ok) index.sounds[*id] = b;
            if (ok && f) index.sound_lengths[*id] = SoundLength{*f, *r};
        }
        if (!ok && bad_lines) bad_lines->push_back(number);
    }
    return index;
}

}  // namespace content
