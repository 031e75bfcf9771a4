// Synthesis of the demo recitations: each hadith has its own key and each
// segment its own motif, so every segment is told apart by ear.
#include "demo_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

constexpr double pi = 3.14159265358979323846;

// Sample index where segment k (0-based boundary) starts.
long boundary(int k, int segment_count, int seconds) {
    return static_cast<long>(seconds) * demo_sample_rate * k / segment_count;
}

// Pentatonic degrees in semitones; a motif walks over two octaves of them.
constexpr int pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};

double note_frequency(int hadith, int degree) {
    // 42 keys spread over an octave and a half from 196 Hz (G3).
    const double root = 196.0 * std::pow(2.0, ((hadith * 7) % 18) / 12.0);
    return root * std::pow(2.0, pentatonic[degree % 10] / 12.0);
}

struct Note {
    int degree;
    double beats;  // length in beats; 0 = rest of that many beats in `rest`
    bool rest;
};

// The motif of one segment: its length, notes and rhythm follow from the
// hadith and the segment index, and it opens with k short ticks at most 4,
// then a falling or rising phrase.
std::vector<Note> motif(int hadith, int segment) {
    std::vector<Note> notes;
    unsigned seed = static_cast<unsigned>(hadith * 7919 + segment * 104729);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const int ticks = 1 + (segment - 1) % 4;
    const int tick_degree = (segment * 3) % 5;
    for (int i = 0; i < ticks; ++i) notes.push_back({tick_degree + 5 * ((segment - 1) / 4 % 2), 0.5, false});
    notes.push_back({0, 0.5, true});
    const int phrase = 3 + static_cast<int>(next() % 3);
    const bool rising = (segment % 2) == 1;
    int degree = rising ? static_cast<int>(next() % 3) : 6 + static_cast<int>(next() % 3);
    for (int i = 0; i < phrase; ++i) {
        const double beats = (next() % 3 == 0) ? 2.0 : 1.0;
        notes.push_back({degree, beats, false});
        degree += rising ? 1 + static_cast<int>(next() % 2) : -1 - static_cast<int>(next() % 2);
        if (degree < 0) degree = 0;
        if (degree > 9) degree = 9;
    }
    notes.push_back({0, 1.5, true});
    return notes;
}

// Renders the segment's motif, repeated, into [begin, end) of `out`.
void render_segment(int hadith, int segment, long begin, long end, std::vector<std::uint8_t>& out) {
    const std::vector<Note> notes = motif(hadith, segment);
    // Tempo varies a little per hadith: 0.16 to 0.24 s per beat.
    const double beat = 0.16 + 0.02 * (hadith % 5);
    long t = begin;
    std::size_t i = 0;
    while (t < end) {
        const Note& n = notes[i % notes.size()];
        ++i;
        const long length = static_cast<long>(n.beats * beat * demo_sample_rate);
        const long stop = std::min(end, t + length);
        if (!n.rest) {
            const double f = note_frequency(hadith, n.degree);
            for (long s = t; s < stop; ++s) {
                const double local = static_cast<double>(s - t) / demo_sample_rate;
                const double total = static_cast<double>(length) / demo_sample_rate;
                // Short attack and release so notes do not click.
                const double attack = std::min(1.0, local / 0.01);
                const double release = std::min(1.0, (total - local) / 0.03);
                const double env = std::max(0.0, std::min(attack, release)) * std::exp(-1.5 * local);
                const double v = std::sin(2 * pi * f * local) + 0.3 * std::sin(4 * pi * f * local);
                out[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(128 + std::lround(80.0 * env * v / 1.3));
            }
        }
        t = stop;
    }
    // The repeats rarely end on a note's end: fade the last 30 ms so a
    // looping segment does not click where it starts again.
    const long fade = std::min(end - begin, static_cast<long>(demo_sample_rate * 0.03));
    for (long s = end - fade; s < end; ++s) {
        const double gain = static_cast<double>(end - s) / fade;
        auto& v = out[static_cast<std::size_t>(s)];
        v = static_cast<std::uint8_t>(128 + std::lround((v - 128) * gain));
    }
}

}  // namespace

std::vector<std::uint8_t> segment_samples(int hadith, int segment, int segment_count, int seconds) {
    const long begin = boundary(segment - 1, segment_count, seconds);
    const long end = boundary(segment, segment_count, seconds);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(end - begin), 128);
    render_segment(hadith, segment, 0, end - begin, out);
    return out;
}

std::vector<std::uint8_t> recitation_samples(int hadith, int segment_count, int seconds) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(boundary(segment_count, segment_count, seconds)), 128);
    for (int k = 1; k <= segment_count; ++k) {
        render_segment(hadith, k, boundary(k - 1, segment_count, seconds), boundary(k, segment_count, seconds), out);
    }
    return out;
}

bool write_wav(const std::string& path, const std::vector<std::uint8_t>& samples, int sample_rate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const auto data_size = static_cast<std::uint32_t>(samples.size());
    std::uint8_t h[44];
    auto put32 = [&h](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&h](int at, std::uint16_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const int at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) h[at[i] + j] = static_cast<std::uint8_t>(tags[i][j]);
    }
    // RIFF wants a pad byte after an odd-sized chunk, counted in the file's size.
    const std::uint32_t pad = data_size & 1;
    put32(4, 36 + data_size + pad);
    put32(16, 16);                                       // fmt chunk size
    put16(20, 1);                                        // PCM
    put16(22, 1);                                        // mono
    put32(24, static_cast<std::uint32_t>(sample_rate));  // samples per second
    put32(28, static_cast<std::uint32_t>(sample_rate));  // bytes per second
    put16(32, 1);                                        // block align
    put16(34, 8);                                        // bits per sample
    put32(40, data_size);
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    ok = ok && std::fwrite(samples.data(), 1, samples.size(), f) == samples.size();
    ok = ok && (pad == 0 || std::fputc(0x80, f) != EOF);
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace tools
