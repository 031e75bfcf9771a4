#include "web_forms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>

#include <png.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "base/number.h"
#include "content/catalogue.h"
#include "content/content_pack.h"

namespace webforms {

namespace fs = std::filesystem;

namespace {

// The bundles of small images: the menu's (fetched before the app runs), the
// reader's (the list's buttons and the bar: what Start shows), and the other
// interface images (the captions, the English controls, the other screens').
struct Bundle {
    const char* file;
    std::string_view screen;  // the layout whose images it holds; none: any other small image
};
const Bundle bundles[] = {{"images/menu.bundle", content::screen::menu},
                          {"images/reader.bundle", content::screen::reader},
                          {"images/interface.bundle", {}}};
constexpr const char* texts_bundle = "texts.bundle";
constexpr const char* later_bundle = "later.bundle";
// An image of at most this many pixels, not an overlay, goes into the interface bundle.
constexpr long long bundled_pixels = 720LL * 320;
// The probe: the first quarter second of the first recitation, or less.
constexpr double probe_seconds = 0.25;

bool read_file(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return static_cast<bool>(in) || in.eof();
}

bool write_file(const fs::path& file, const std::string& bytes, std::string& why) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    why = "cannot be written";
    return false;
}

// Runs `job(k)` for k in [0, n) on `threads` threads; the first failure's message wins.
bool parallel(std::size_t n, int threads, const std::function<bool(std::size_t, std::string&)>& job, std::string& why) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    auto work = [&] {
        for (std::size_t k; !failed && (k = next++) < n;) {
            std::string w;
            if (job(k, w)) continue;
            std::lock_guard<std::mutex> held(lock);
            if (!failed.exchange(true)) why = w;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return !failed;
}

// The first word of each line of a layout: the kinds it places, which name their images.
std::set<std::string> kinds_placed(const fs::path& layout) {
    std::set<std::string> kinds;
    std::ifstream in(layout);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        if (words >> kind && kind.front() != '#') kinds.insert(kind);
    }
    return kinds;
}

// Whether `name` is a segment's overlay (highlight701), which lies on a page and comes with it.
bool overlay_name(const std::string& name) {
    const std::string prefix = "highlight";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const auto id = base::parse_number(std::string_view(name).substr(prefix.size()), 1, 1 << 30);
    return id && content::segment_overlay(*id) == name;
}

// --- Images ---------------------------------------------------------------------

bool write_images(const fs::path& pack, content::PackIndex& index, const fs::path& out, const Options& options,
                  std::set<std::string>& replaced, std::set<std::string>& written, std::string& why) {
    std::vector<std::string> names;
    for (const auto& [name, size] : index.images) names.push_back(name);
    std::vector<std::string> webp(names.size());
    const bool made = parallel(names.size(), options.threads, [&](std::size_t k, std::string& w) {
        const std::string file = "images/" + names[k] + ".png";
        Rgba image;
        if (!decode_png(pack / file, image, w) || !encode_webp(image, webp[k], w)) {
            w = file + ": " + w;
            return false;
        }
        return true;
    }, why);
    if (!made) return false;

    const std::size_t count = std::size(bundles);
    std::vector<std::set<std::string>> placed(count);
    for (std::size_t b = 0; b < count; ++b) {
        if (!bundles[b].screen.empty()) placed[b] = kinds_placed(pack / content::layout_file(bundles[b].screen));
    }
    std::vector<std::string> bytes(count);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        const platform::Size size = index.images.at(name);
        const bool small = !overlay_name(name) && static_cast<long long>(size.w) * size.h <= bundled_pixels;
        std::size_t b = 0;
        // The first bundle whose screen places it; a small one of no screen's the last.
        while (b < count && !(bundles[b].screen.empty() ? small : placed[b].count(name) > 0)) ++b;
        replaced.insert("images/" + name + ".png");
        if (b < count) {
            index.image_files[name] = {bundles[b].file, static_cast<long long>(bytes[b].size()),
                                       static_cast<long long>(webp[k].size())};
            bytes[b] += webp[k];
            continue;
        }
        const std::string file = "images/" + name + ".webp";
        if (!write_file(out / file, webp[k], why)) return why = file + ": " + why, false;
        index.image_files[name] = {file};
        written.insert(file);
    }
    for (std::size_t b = 0; b < count; ++b) {
        const std::string file = bundles[b].file;
        if (!write_file(out / file, bytes[b], why)) return why = file + ": " + why, false;
        written.insert(file);
    }
    return true;
}

// --- Texts ----------------------------------------------------------------------

// The text files read before the first frame in one bundle, those read after
// the first screen (the hadith's words) in another.
bool write_texts(const fs::path& pack, content::PackIndex& index, const fs::path& out, std::set<std::string>& replaced,
                 std::set<std::string>& written, std::string& why) {
    for (const auto& [files, name] : {std::pair<const std::vector<std::string>&, const char*>{index.texts, texts_bundle},
                                      std::pair<const std::vector<std::string>&, const char*>{index.later, later_bundle}}) {
        std::string bundle;
        for (const std::string& file : files) {
            std::string bytes;
            if (!read_file(pack / file, bytes)) return why = file + ": cannot be read", false;
            index.text_slices[file] = {name, static_cast<long long>(bundle.size()), static_cast<long long>(bytes.size())};
            bundle += bytes;
            replaced.insert(file);
        }
        if (files.empty()) continue;
        if (!write_file(out / name, bundle, why)) return why = std::string(name) + ": " + why, false;
        written.insert(name);
    }
    return true;
}

// --- Sounds ---------------------------------------------------------------------

struct Closer {
    void operator()(SNDFILE* f) const {
        if (f) sf_close(f);
    }
};
using SoundFile = std::unique_ptr<SNDFILE, Closer>;

// A sound decoded whole: its samples, interleaved, as 32-bit integers (exact for any PCM depth).
struct Samples {
    int rate = 0, channels = 0, format = 0;
    std::vector<int> data;
    long long frames() const { return channels ? static_cast<long long>(data.size()) / channels : 0; }
};

// The longest sound read whole (three hours at 48 kHz, stereo).
constexpr long long max_read_frames = 48000LL * 3 * 3600;

bool read_samples(const fs::path& file, Samples& out, std::string& why) {
    SF_INFO info{};
    SoundFile f(sf_open(file.c_str(), SFM_READ, &info));
    if (!f) return why = std::string("cannot be decoded (") + sf_strerror(nullptr) + ")", false;
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 ||
        info.frames > max_read_frames) {
        return why = "cannot be used: " + std::to_string(info.channels) + " channels at " +
                     std::to_string(info.samplerate) + " Hz",
               false;
    }
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.format = info.format;
    std::vector<int> chunk(8192 * static_cast<std::size_t>(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_int(f.get(), chunk.data(), 8192);
        if (got <= 0) break;
        out.data.insert(out.data.end(), chunk.begin(), chunk.begin() + got * info.channels);
        if (out.frames() > max_read_frames) return why = "is too long", false;
    }
    if (sf_error(f.get()) != SF_ERR_NO_ERROR) return why = "cannot be decoded to its end", false;
    if (out.data.empty()) return why = "holds no sound", false;
    return true;
}

// The sample depth FLAC keeps: the recording's, 16-bit for anything not PCM of 8 to 24 bits.
int flac_subtype(int format) {
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
}

// The forms, first choice first: their extensions and libsndfile formats.
struct Form {
    const char* name;
    bool vorbis;
};
constexpr Form forms[] = {{"ogg", true}, {"flac", false}};

// Ogg Vorbis, written with libvorbis itself so that the first sound packet
// is on a page of its own: a stream whose sound is all on one page decodes in
// Chromium to whole blocks (its end not cut to the length the last page
// gives: 2000 frames at 8 kHz came out as 1792), and with a second page it
// decodes to the exact length, measured from 100 frames to minutes at 8, 44.1
// and 48 kHz. Costs one page header, some 30 bytes.
bool write_vorbis(const fs::path& file, const Samples& s, long long from, long long to, double quality,
                  std::string& why) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return why = "cannot be written", false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, s.channels, s.rate, static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&vi);
        return why = "cannot be encoded as Vorbis at " + std::to_string(s.rate) + " Hz", false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number: any, the same for the same sound.
    ogg_stream_init(&os, static_cast<int>(std::hash<std::string>{}(file.filename().string()) & 0x7fffffff));
    auto put = [&](const ogg_page& page) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);
    const long long chunk = 4096;
    long long at = from, packets = 0;
    bool ended = false, done = false;
    while (!done) {
        if (!ended) {
            const long long n = std::min(chunk, to - at);
            if (n > 0) {
                float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                for (long long k = 0; k < n; ++k) {
                    for (int c = 0; c < s.channels; ++c) {
                        buffer[c][k] = static_cast<float>(s.data[static_cast<std::size_t>((at + k) * s.channels + c)] /
                                                          2147483648.0);
                    }
                }
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                at += n;
            }
            if (at >= to) {
                vorbis_analysis_wrote(&vd, 0);
                ended = true;
            }
        }
        bool any = false;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            any = true;
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                const bool first = ++packets == 1;
                while ((first ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page))) {
                    put(page);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        if (ended && !any) done = true;
    }
    while (ogg_stream_flush(&os, &page)) put(page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    out.close();
    if (!out) return why = "cannot be written", false;
    return true;
}

bool write_form(const fs::path& file, const Samples& s, long long from, long long to, const Form& form,
                const Options& options, std::string& why) {
    if (form.vorbis) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        return write_vorbis(file, s, from, to, options.vorbis_quality, why);
    }
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = SF_FORMAT_FLAC | flac_subtype(s.format);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    SoundFile f(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!f) return why = std::string("cannot be written (") + sf_strerror(nullptr) + ")", false;
    const sf_count_t frames = to - from;
    if (sf_writef_int(f.get(), s.data.data() + from * s.channels, frames) != frames) {
        return why = std::string("cannot be written (") + sf_strerror(f.get()) + ")", false;
    }
    if (sf_close(f.release()) != 0) return why = "cannot be finished", false;
    return true;
}

// Where `part`'s samples lie in `whole`, searched from frame `from` on: its first frame, or -1.
long long find_in(const Samples& whole, const Samples& part, long long from) {
    if (part.rate != whole.rate || part.channels != whole.channels) return -1;
    const long long n = part.frames(), last = whole.frames() - n;
    const std::size_t bytes = part.data.size() * sizeof(int);
    for (long long at = from; at <= last; ++at) {
        if (whole.data[static_cast<std::size_t>(at * whole.channels)] != part.data[0]) continue;
        if (std::memcmp(whole.data.data() + at * whole.channels, part.data.data(), bytes) == 0) return at;
    }
    return -1;
}

// One sound of the pack and the segments cut from it.
struct Recitation {
    int id = 0;
    std::vector<int> segments;  // in order
};

bool write_sounds(const fs::path& pack, content::PackIndex& index, const fs::path& out, const Options& options,
                  std::set<std::string>& replaced, std::set<std::string>& written, std::string& why) {
    // A sound id whose id / 100 is another sound's is that one's segment (content's naming).
    std::vector<Recitation> recitations;
    std::map<int, std::size_t> of_id;
    for (const auto& [id, file] : index.sounds) {
        if (id >= 100 && index.sounds.count(id / 100)) continue;
        of_id[id] = recitations.size();
        recitations.push_back({id, {}});
    }
    for (const auto& [id, file] : index.sounds) {
        if (of_id.count(id)) continue;
        auto it = of_id.find(id / 100);
        if (it == of_id.end()) continue;
        recitations[it->second].segments.push_back(id);
    }
    struct Made {
        content::SoundPieces pieces;
        std::map<int, std::string> sounds;  // id -> NAME or NAME-K
        std::set<std::string> files;
    };
    std::vector<Made> made(recitations.size());
    std::mutex probe_lock;
    const Samples* probe_source = nullptr;
    Samples first;
    const bool ok = parallel(recitations.size(), options.threads, [&](std::size_t r, std::string& w) {
        const Recitation& rec = recitations[r];
        const std::string file = "sounds/" + index.sounds.at(rec.id);
        Samples whole;
        if (!read_samples(pack / file, whole, w)) return w = file + ": " + w, false;
        // The pieces' bounds: each segment where its samples are, in order; a
        // segment not found (a lossy pack) makes the recitation one piece and
        // the segment its own sound.
        std::vector<long long> bounds = {0};
        std::vector<std::pair<int, std::size_t>> segment_piece;
        std::vector<std::pair<int, Samples>> apart;
        long long at = 0;
        for (int id : rec.segments) {
            const std::string seg_file = "sounds/" + index.sounds.at(id);
            Samples seg;
            if (!read_samples(pack / seg_file, seg, w)) return w = seg_file + ": " + w, false;
            const long long found = find_in(whole, seg, at);
            if (found < 0) {
                apart.emplace_back(id, std::move(seg));
                continue;
            }
            if (found > bounds.back()) bounds.push_back(found);
            segment_piece.emplace_back(id, bounds.size() - 1);
            at = found + seg.frames();
            bounds.push_back(at);
        }
        if (bounds.back() < whole.frames()) bounds.push_back(whole.frames());
        Made& m = made[r];
        const std::string name = std::to_string(rec.id);
        m.pieces = {whole.rate, whole.channels, {}};
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            m.pieces.frames.push_back(bounds[k + 1] - bounds[k]);
            for (const Form& form : forms) {
                const std::string piece = "sounds/" + name + "-" + std::to_string(k) + "." + form.name;
                if (!write_form(out / piece, whole, bounds[k], bounds[k + 1], form, options, w))
                    return w = piece + ": " + w, false;
                m.files.insert(piece);
            }
        }
        m.sounds[rec.id] = name;
        for (const auto& [id, k] : segment_piece) m.sounds[id] = name + "-" + std::to_string(k);
        for (const auto& [id, seg] : apart) {
            // Its own pieces, of one piece, under its own id's name.
            const std::string own = std::to_string(id);
            for (const Form& form : forms) {
                const std::string piece = "sounds/" + own + "-0." + form.name;
                if (!write_form(out / piece, seg, 0, seg.frames(), form, options, w)) return w = piece + ": " + w, false;
                m.files.insert(piece);
            }
            m.sounds[id] = own;
            std::lock_guard<std::mutex> held(probe_lock);
            index.pieces[own] = {seg.rate, seg.channels, {seg.frames()}};
        }
        if (r == 0) {
            std::lock_guard<std::mutex> held(probe_lock);
            first = std::move(whole);
            probe_source = &first;
        }
        return true;
    }, why);
    if (!ok) return false;
    index.sounds.clear();
    for (std::size_t r = 0; r < recitations.size(); ++r) {
        index.pieces[std::to_string(recitations[r].id)] = made[r].pieces;
        for (const auto& [id, name] : made[r].sounds) index.sounds[id] = name;
        written.insert(made[r].files.begin(), made[r].files.end());
    }
    // Each sound's length is its pieces': all of them for NAME, the K-th for NAME-K.
    index.sound_lengths.clear();
    for (const auto& [id, name] : index.sounds) {
        const std::size_t dash = name.find('-');
        const content::SoundPieces& p = index.pieces.at(name.substr(0, dash));
        const long long frames = dash == std::string::npos
                                     ? std::accumulate(p.frames.begin(), p.frames.end(), 0LL)
                                     : p.frames.at(std::stoul(name.substr(dash + 1)));
        if (frames <= content::max_sound_frames) index.sound_lengths[id] = {frames, p.rate};
    }
    // The forms stand for every sound of the pack.
    std::error_code ec;
    for (fs::directory_iterator it(pack / "sounds", ec), end; !ec && it != end; it.increment(ec)) {
        replaced.insert("sounds/" + it->path().filename().string());
    }
    if (!probe_source) return true;
    const long long frames = std::min<long long>(probe_source->frames(),
                                                 std::max<long long>(1, std::llround(probe_seconds * probe_source->rate)));
    for (const Form& form : forms) {
        const std::string probe = std::string("sounds/probe.") + form.name;
        if (!write_form(out / probe, *probe_source, 0, frames, form, options, why)) return why = probe + ": " + why, false;
        written.insert(probe);
        index.sound_forms.push_back(form.name);
    }
    index.probe_frames = frames;
    index.probe_rate = probe_source->rate;
    return true;
}

}  // namespace

bool decode_png(const fs::path& file, Rgba& out, std::string& why) {
    std::string bytes;
    if (!read_file(file, bytes)) return why = "cannot be read", false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = std::string("cannot be decoded (") + image.message + ")";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        why = std::string("cannot be decoded (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool encode_webp(const Rgba& image, std::string& webp, std::string& why) {
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 6)) return why = "no WebP encoder", false;
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return why = "no WebP encoder", false;
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPPictureImportRGBA(&picture, image.pixels.data(), image.width * 4) &&
                    WebPEncode(&config, &picture);
    if (ok) webp.assign(reinterpret_cast<const char*>(writer.mem), writer.size);
    else why = "cannot be made WebP (error " + std::to_string(picture.error_code) + ")";
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return ok;
}

bool decode_webp(const std::string& webp, Rgba& out) {
    int w = 0, h = 0;
    std::uint8_t* pixels =
        WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size(), &w, &h);
    if (!pixels) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    WebPFree(pixels);
    return true;
}

bool write_web_forms(const fs::path& pack, content::PackIndex& index, const fs::path& out, const Options& options,
                     std::set<std::string>& replaced, std::set<std::string>& written, std::string& why) {
    // The fonts come as subsets of the glyphs the edition's texts use, made beside the pack (tools/web_fonts.py).
    std::error_code ec;
    for (fs::directory_iterator it(pack / "fonts", ec), end; !ec && it != end; it.increment(ec)) {
        replaced.insert("fonts/" + it->path().filename().string());
    }
    return write_texts(pack, index, out, replaced, written, why) &&
           write_images(pack, index, out, options, replaced, written, why) &&
           write_sounds(pack, index, out, options, replaced, written, why);
}

}  // namespace webforms
