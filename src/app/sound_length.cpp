// Sound files measured with libsndfile, and the end of an Ogg stream found with libogg.
#include "app/sound_length.h"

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

}  // namespace

SoundLength measure_sound(const std::string& path, SoundContainer container) {
    SoundLength out;
    // Looked at first: libsndfile 1.2 keeps some memory of its Vorbis decoder
    // when it refuses a stream whose headers are cut.
    if (container == SoundContainer::ogg && !ogg_stream_ends(path)) {
        out.error = "not a whole Ogg stream (no end-of-stream page)";
        return out;
    }
    base::RegularFile opened = base::open_regular_file(path);
    if (!opened.is_open()) {
        out.error = opened.problem();
        return out;
    }
    SF_INFO info{};
    // The descriptor stays the opener's: closed after libsndfile is done with it.
    const SndFile f(sf_open_fd(opened.fd(), SFM_READ, &info, SF_FALSE));
    if (!f) {
        out.error = sf_strerror(nullptr);
        return out;
    }
    const int type = info.format & SF_FORMAT_TYPEMASK;
    const bool wav = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX;
    if (container == SoundContainer::wav && !wav) {
        out.error = "not a RIFF WAVE file";
        return out;
    }
    if (container == SoundContainer::ogg && type != SF_FORMAT_OGG) {
        out.error = "not an Ogg file";
        return out;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        out.error = "no samples";
        return out;
    }
    // Every frame is decoded, as the player will: a damaged stream ends early.
    const sf_count_t per_read = std::max(1, 65536 / info.channels);
    std::vector<float> buffer(static_cast<std::size_t>(per_read * info.channels));
    sf_count_t decoded = 0;
    for (sf_count_t n; (n = sf_readf_float(f.get(), buffer.data(), per_read)) > 0;) decoded += n;
    if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
        out.error = sf_strerror(f.get());
        return out;
    }
    // Damage decodes to fewer frames than the WAV data chunk or the Ogg
    // stream's last page declares.
    const sf_count_t declared = wav ? wav_declared_frames(f.get(), info) : info.frames;
    if (declared >= 0 && decoded != declared) {
        out.error = wav ? "the data chunk is cut short" : "the stream is cut short or damaged";
        return out;
    }
    out.ok = true;
    out.seconds = static_cast<double>(decoded) / info.samplerate;
    return out;
}

}  // namespace app
