// Sound files measured with libsndfile, and the end of an Ogg stream found with libogg.
#include "app/sdl/sound_length.h"

#include <ogg/ogg.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/regular_file.h"

namespace app {

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// Bytes a frame takes in a WAV data chunk, for the sample formats stored one
// sample after another; 0 for block-coded ones (ADPCM and the like).
sf_count_t wav_frame_bytes(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return info.channels;
    case SF_FORMAT_PCM_16:
        return 2 * info.channels;
    case SF_FORMAT_PCM_24:
        return 3 * info.channels;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4 * info.channels;
    case SF_FORMAT_DOUBLE:
        return 8 * info.channels;
    default:
        return 0;
    }
}

// The frames a WAV file's data chunk declares, or -1 when that cannot be
// told. libsndfile shortens its own frame count to what a cut file holds,
// so the declared size is taken from the chunk itself.
sf_count_t wav_declared_frames(SNDFILE* f, const SF_INFO& info) {
    const sf_count_t frame_bytes = wav_frame_bytes(info);
    SF_CHUNK_INFO wanted{};
    std::snprintf(wanted.id, sizeof wanted.id, "data");
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(f, &wanted);
    SF_CHUNK_INFO data{};
    if (frame_bytes <= 0 || !it || sf_get_chunk_size(it, &data) != SF_ERR_NO_ERROR) return -1;
    return static_cast<sf_count_t>(data.datalen) / frame_bytes;
}

// Whether the last whole Ogg page of the file carries the end-of-stream mark.
bool ogg_stream_ends(const std::string& path) {
    base::RegularFile opened = base::open_regular_file(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened.release_as_stdio(), &std::fclose);
    if (!file) return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool ends = false;
    for (;;) {
        constexpr long chunk = 1 << 16;
        char* buffer = ogg_sync_buffer(&sync, chunk);
        const std::size_t n = std::fread(buffer, 1, chunk, file.get());
        ogg_sync_wrote(&sync, static_cast<long>(n));
        ogg_page page;
        // A page cut short never comes out: the one before it is the last.
        while (ogg_sync_pageout(&sync, &page) == 1) ends = ogg_page_eos(&page) != 0;
        if (n == 0) break;
    }
    ogg_sync_clear(&sync);
    return ends;
}

// A sound file opened with libsndfile, its container checked against its
// name and its header against the bounds; `error` says why not.
struct OpenedSound {
    base::RegularFile file;
    SndFile sound;
    SF_INFO info{};
    bool wav = false;
    sf_count_t declared = -1;  // the frames its header declares, -1 when unknown
    std::string error;
};

// `whole_stream`: an Ogg stream's end is looked for too, which reads the file through.
OpenedSound open_sound(const std::string& path, SoundContainer container, double max_seconds, bool whole_stream) {
    OpenedSound out;
    // Looked at first: libsndfile 1.2 keeps some memory of its Vorbis decoder
    // when it refuses a stream whose headers are cut.
    if (whole_stream && container == SoundContainer::ogg && !ogg_stream_ends(path)) {
        out.error = "not a whole Ogg stream (no end-of-stream page)";
        return out;
    }
    out.file = base::open_regular_file(path);
    if (!out.file.is_open()) {
        out.error = out.file.problem();
        return out;
    }
    // The descriptor stays the opener's: closed after libsndfile is done with it.
    out.sound.reset(sf_open_fd(out.file.fd(), SFM_READ, &out.info, SF_FALSE));
    if (!out.sound) {
        out.error = sf_strerror(nullptr);
        return out;
    }
    const int type = out.info.format & SF_FORMAT_TYPEMASK;
    out.wav = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX;
    if (container == SoundContainer::wav && !out.wav) {
        out.error = "not a RIFF WAVE file";
        return out;
    }
    if (container == SoundContainer::ogg && type != SF_FORMAT_OGG) {
        out.error = "not an Ogg file";
        return out;
    }
    out.declared = out.wav ? wav_declared_frames(out.sound.get(), out.info) : out.info.frames;
    const long long frames = out.declared >= 0 ? out.declared : static_cast<long long>(out.info.frames);
    out.error = sound_header_problem(out.info.samplerate, out.info.channels, frames, max_seconds);
    return out;
}

}  // namespace

double longest_sound_seconds(const content::Catalogue& catalogue, int sound_id) {
    if (const content::HadithRecord* r = catalogue.find(sound_id)) return r->seconds + recitation_tolerance_s;
    if (const int hadith = catalogue.hadith_of_segment(sound_id)) return catalogue.find(hadith)->seconds;
    return 0;
}

std::string sound_header_problem(int rate, int channels, long long frames, double max_seconds) {
    if (rate < min_sound_rate || rate > max_sound_rate) {
        return "a rate of " + std::to_string(rate) + " Hz; a sound's is " + std::to_string(min_sound_rate) + " to " +
               std::to_string(max_sound_rate) + " Hz";
    }
    if (channels < 1 || channels > max_sound_channels) {
        return std::to_string(channels) + " channels; a sound has 1 or " + std::to_string(max_sound_channels);
    }
    if (frames <= 0) return "no samples";
    const double seconds = static_cast<double>(frames) / rate;
    if (max_seconds > 0 && seconds > max_seconds) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "its header says %.2f s; it may last at most %.0f s", seconds, max_seconds);
        return buf;
    }
    return {};
}

std::string check_sound_header(const std::string& path, SoundContainer container, double max_seconds) {
    return open_sound(path, container, max_seconds, false).error;
}

SoundContainer container_of(const std::string& path) {
    const std::size_t n = path.size();
    return n >= 4 && path.compare(n - 4, 4, ".wav") == 0 ? SoundContainer::wav : SoundContainer::ogg;
}

SoundLength measure_sound(const std::string& path, SoundContainer container, double max_seconds) {
    SoundLength out;
    OpenedSound opened = open_sound(path, container, max_seconds, true);
    if (!opened.error.empty()) {
        out.error = opened.error;
        return out;
    }
    const SF_INFO& info = opened.info;
    SNDFILE* f = opened.sound.get();
    // Every frame is decoded, as the player will: a damaged stream ends early.
    const sf_count_t per_read = std::max(1, 65536 / info.channels);
    std::vector<float> buffer(static_cast<std::size_t>(per_read * info.channels));
    sf_count_t decoded = 0;
    for (sf_count_t n; (n = sf_readf_float(f, buffer.data(), per_read)) > 0;) decoded += n;
    if (sf_error(f) != SF_ERR_NO_ERROR) {
        out.error = sf_strerror(f);
        return out;
    }
    // Damage decodes to fewer frames than the WAV data chunk or the Ogg
    // stream's last page declares.
    if (opened.declared >= 0 && decoded != opened.declared) {
        out.error = opened.wav ? "the data chunk is cut short" : "the stream is cut short or damaged";
        return out;
    }
    out.ok = true;
    out.seconds = static_cast<double>(decoded) / info.samplerate;
    return out;
}

}  // namespace app
