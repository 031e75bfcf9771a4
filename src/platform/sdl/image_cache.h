// Decoded images kept in memory within a bound, and decoded ahead on a
// worker thread, so that a frame needing an image only has to upload it;
// in a window of a scale that needs filtering, each is kept scaled to the
// window's pixels, so that a frame only copies it.
// PNG files decode to surfaces safely off the main thread; textures are
// made from the surfaces on the main thread only, by the renderer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

namespace platform::sdl {

// A decoded image in the texture format the renderer makes its texture in
// fastest (see ImageFormats).
struct DecodedImage {
    DecodedImage(SDL_Surface* s, bool o, bool sc = false) : surface(s), opaque(o), scaled(sc) {}
    ~DecodedImage() { SDL_FreeSurface(surface); }
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    std::size_t bytes() const { return static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h); }

    SDL_Surface* surface;
    // Every pixel fully opaque: the image may be drawn without blending.
    bool opaque;
    // Scaled to the window's pixels (the cache's scale): drawn 1:1.
    bool scaled;
};

// The formats decoded images are kept in, so that making a texture of one is
// a plain copy: for images with transparency, and for those without.
struct ImageFormats {
    Uint32 transparent = SDL_PIXELFORMAT_ARGB8888;
    Uint32 opaque = SDL_PIXELFORMAT_ARGB8888;
};

class ImageCache {
public:
    // The bound on the decoded images held, in MiB: the next hadith's first
    // part (3 MiB), the reader's list (2 MiB) and the bar's controls (1 MiB).
    // Each MiB more is a MiB more of peak RSS (bench/README.md). Scaled
    // copies count by their own bytes; in a window scaled up the bound grows
    // with the scale's square, so that the same images still fit.
    static constexpr std::size_t default_bound_mib = 6;

    struct Wanted {
        std::string image;
        std::string path;
        // What it will hold decoded (4 bytes a pixel of the file's size).
        std::size_t bytes = 0;
    };

    explicit ImageCache(std::size_t bound_bytes = default_bound_mib << 20, ImageFormats formats = {});
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The images the next touch may need, most wanted first: the worker
    // decodes them in that order, each that still fits within the bound
    // beside those before it, and they stay while wanted. Replaces the images
    // wanted before.
    void want(std::vector<Wanted> images);

    // While held, the worker starts no new decode (one in hand finishes):
    // the loop holds it while the picture moves, so that decoding ahead
    // takes no processor from the frames being drawn. `take` still decodes
    // what a frame needs.
    void hold(bool held);

    // The decoded image, to make its texture from; when it is not ready it
    // is decoded now, also when the worker has it in hand (a frame does not
    // wait for a thread in the background). Null when the file cannot be
    // read as an image, with what is wrong in `error`
    // (see decode_png). `decoded_now` tells
    // whether this call decoded. The image leaves the cache: its texture
    // holds it from now on.
    std::shared_ptr<const DecodedImage> take(const std::string& image, const std::string& path, std::string& error,
                                             bool& decoded_now);

    // Every image decoded from now on is scaled by `scale` (smoothly, once)
    // unless it is 1; images held at another scale are dropped, and the
    // worker decodes the wanted ones again.
    void scale_to(double scale);
    double scale() const;
    // The bytes an image of this size in its file takes here, scaled.
    std::size_t bytes_for(int w, int h) const;

    // Images the worker decoded since the last call.
    int take_decoded_ahead();
    // Bytes of decoded images held now.
    std::size_t bytes() const;
    std::size_t bound() const;
    // Held now (decoded or failed), whether wanted or not.
    bool holds(const std::string& image) const;

private:
    struct Entry {
        std::shared_ptr<const DecodedImage> image;  // null: the file cannot be read
        std::string error;
        std::uint64_t used = 0;
    };

    // Images let go under the lock, freed once it is released.
    using Dropped = std::vector<std::shared_ptr<const DecodedImage>>;

    void work();
    // Decodes a file into the renderer's format at `scale`; null with the
    // reason on failure.
    std::shared_ptr<const DecodedImage> decode(const std::string& path, double scale, std::string& error) const;
    // Under the lock: adds a decoded image and keeps within the bound.
    void insert(const std::string& image, std::shared_ptr<const DecodedImage> decoded, std::string error,
                Dropped& dropped);
    void trim(Dropped& dropped);
    // Under the lock: the first wanted image not held yet that fits within the
    // bound beside the wanted ones before it; null when there is none.
    const Wanted* next_to_decode() const;

    // The bound at 1:1, and at the scale now.
    const std::size_t own_size_bound_;
    std::size_t bound_;
    const ImageFormats formats_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<Wanted> wanted_;
    std::unordered_set<std::string> wanted_names_;
    std::size_t bytes_ = 0;
    std::uint64_t uses_ = 0;
    double scale_ = 1;
    // The image the worker is decoding now; empty when none.
    std::string in_hand_;
    // A frame took the image in hand meanwhile, decoding it itself.
    bool in_hand_taken_ = false;
    int decoded_ahead_ = 0;
    bool held_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform::sdl
