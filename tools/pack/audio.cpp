// Decoding, measuring and cutting recordings with libsndfile.
#include "audio.h"

#include <sndfile.h>

#include "base/regular_file.h"

#include <cmath>
#include <memory>

namespace pack {

namespace {

// Counted in frames, one sample for each channel, so buffers hold this many times the channel
// count.
constexpr sf_count_t chunk_frames = 8192;

// Drops the result of sf_close, which is enough for inputs and for outputs given up after an
// error. A finished output goes through close_checked instead.
struct Closer {
    void operator()(SNDFILE* f) const {
        if (f) sf_close(f);
    }
};
using SoundFile = std::unique_ptr<SNDFILE, Closer>;

// A recording open for reading: opened as a regular file first, so that a
// FIFO in its place is named for what it is and never waited on. The sound
// is closed before the descriptor it reads.
struct Reading {
    // Members are destroyed in reverse order of declaration, so file must stay above sound.
    base::RegularFile file;
    SoundFile sound;
    SNDFILE* get() const { return sound.get(); }
    explicit operator bool() const { return static_cast<bool>(sound); }
};

Reading open_read(const std::filesystem::path& file, SF_INFO& info, std::string& why) {
    // libsndfile expects the format field to be zero when a file is opened for reading.
    info = {};
    Reading r{base::open_regular_file(file.string()), nullptr};
    if (!r.file.is_open()) {
        why = r.file.problem();
        return r;
    }
    // SF_FALSE leaves the descriptor open when the sound is closed, so it stays in the care of
    // r.file.
    r.sound.reset(sf_open_fd(r.file.fd(), SFM_READ, &info, SF_FALSE));
    if (!r.sound) why = std::string("cannot be decoded (") + sf_strerror(nullptr) + ")";
    return r;
}

// A sound as the pack names it: sounds/101.ogg.
std::string in_pack(const std::filesystem::path& file) {
    return (file.parent_path().filename() / file.filename()).string();
}

// The format sounds are written in: Vorbis, or WAV keeping a PCM recording's
// bit depth (16-bit otherwise).
int output_format(SoundFormat format, int source) {
    if (format == SoundFormat::ogg) return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // A 24-bit WAV stays 24-bit, while a FLAC or a floating-point WAV becomes 16-bit WAV.
    const int sub = source & SF_FORMAT_SUBMASK;
    const bool pcm = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24;
    if ((source & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && pcm) return SF_FORMAT_WAV | sub;
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

SoundFile open_write(const std::filesystem::path& file, const Recording& info, SoundFormat format, double quality,
                     std::string& why) {
    SF_INFO out{};
    out.samplerate = info.rate;
    out.channels = info.channels;
    out.format = output_format(format, info.format);
    SoundFile f(sf_open(file.c_str(), SFM_WRITE, &out));
    if (!f) {
        why = in_pack(file) + ": cannot be written (" + sf_strerror(nullptr) + ")";
        return f;
    }
    // The quality has to be set before the first samples are written to take effect.
    if (format == SoundFormat::ogg) sf_command(f.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    return f;
}

bool write_all(SNDFILE* f, const int* data, sf_count_t frames, const std::filesystem::path& file, std::string& why) {
    if (sf_writef_int(f, data, frames) == frames) return true;
    why = in_pack(file) + ": cannot be written (" + sf_strerror(f) + ")";
    return false;
}

// Closing completes the file, so its failure counts as a failed write. release comes first so that
// the pointer cannot close the file a second time; it also leaves f empty, which is how
// write_sounds knows to open the next piece. f must hold an open sound.
bool close_checked(SoundFile& f, const std::filesystem::path& file, std::string& why) {
    SNDFILE* raw = f.release();
    if (sf_close(raw) == 0) return true;
    why = in_pack(file) + ": cannot be finished";
    return false;
}

}  // namespace

// Rounds to the nearest frame: 1.5 s at 44100 Hz is frame 66150, and 0.0001 s, or 4.41 frames, is
// frame 4.
long long frame_at(double seconds, int rate) { return std::llround(seconds * rate); }

const char* sound_extension(SoundFormat f) { return f == SoundFormat::ogg ? ".ogg" : ".wav"; }

// The length comes from counting decoded frames, not from the header. out is set only on success.
bool measure_recording(const std::filesystem::path& file, Recording& out, std::string& why, double stop_after_seconds) {
    SF_INFO info;
    Reading f = open_read(file, info, why);
    if (!f) return false;
    // Checked before the buffer is sized from the channel count; 8 channels make it 65536 samples.
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000) {
        why = "cannot be used: " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
              " Hz";
        return false;
    }
    std::vector<float> buf(static_cast<std::size_t>(chunk_frames * info.channels));
    // -1 stands for no limit.
    const long long enough = stop_after_seconds > 0 ? frame_at(stop_after_seconds, info.samplerate) : -1;
    long long frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(f.get(), buf.data(), chunk_frames);
        if (got <= 0) break;
        frames += got;
        // Tested once per chunk, so frames can overshoot. With a limit of 10 s at 8000 Hz, 80000
        // frames, decoding stops after the tenth chunk with 81920. A recording of exactly the
        // limit is still read to its end.
        if (enough >= 0 && frames > enough) {
            out = {frames, info.samplerate, info.channels, info.format, false};
            return true;
        }
    }
    // A read returns 0 both at the end and on an error; only the error state tells a damaged file
    // from a finished one.
    if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
        why = std::string("cannot be decoded to its end (") + sf_strerror(f.get()) + ")";
        return false;
    }
    if (frames == 0) {
        why = "holds no sound";
        return false;
    }
    out = {frames, info.samplerate, info.channels, info.format};
    return true;
}

// The cuts must be in order, must not overlap and must end within the recording. On failure the
// files written so far remain.
bool write_sounds(const std::filesystem::path& recording, const Recording& info, const std::filesystem::path& full,
                  const std::vector<Cut>& cuts, SoundFormat format, double quality, std::string& why) {
    SF_INFO in_info;
    Reading in = open_read(recording, in_info, why);
    if (!in) return false;
    SoundFile whole = open_write(full, info, format, quality, why);
    if (!whole) return false;
    const int ch = info.channels;
    std::vector<int> buf(static_cast<std::size_t>(chunk_frames * ch));
    std::size_t next = 0;  // the first cut not yet finished
    SoundFile piece;
    long long at = 0;
    for (;;) {
        // Reading as int scales samples to the full 32-bit range, so PCM of up to 24 bits comes
        // out unchanged when written at the same depth.
        const sf_count_t got = sf_readf_int(in.get(), buf.data(), chunk_frames);
        if (got <= 0) break;
        if (!write_all(whole.get(), buf.data(), got, full, why)) return false;
        const long long chunk_end = at + got;
        // Every cut that overlaps this chunk takes its share; cuts are in order
        // and do not overlap, so at most one is open at a time.
        while (next < cuts.size() && cuts[next].start < chunk_end) {
            const Cut& c = cuts[next];
            // For the chunk [8192, 16384) and a cut [10000, 20000), this pass writes 6384 frames,
            // starting 1808 frames into the buffer. The next chunk gives the other 3616 and the
            // piece is closed.
            const long long from = std::max(c.start, at), to = std::min(c.end, chunk_end);
            if (!piece) {
                piece = open_write(c.file, info, format, quality, why);
                if (!piece) return false;
            }
            if (to > from && !write_all(piece.get(), buf.data() + (from - at) * ch, to - from, c.file, why)) return false;
            // The cut goes on into the next chunk, so piece stays open and next stays where it is.
            if (c.end > chunk_end) break;
            if (!close_checked(piece, c.file, why)) return false;
            ++next;
        }
        at = chunk_end;
    }
    // The frame count must match the earlier measurement, and every cut must have been finished; a
    // cut reaching past the end would leave next short.
    if (sf_error(in.get()) != SF_ERR_NO_ERROR || at != info.frames || next != cuts.size()) {
        why = recording.filename().string() + ": changed or could not be decoded while it was cut";
        return false;
    }
    return close_checked(whole, full, why);
}

}  // namespace pack
