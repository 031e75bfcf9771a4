#include "platform/sdl/image_cache.h"

#include <algorithm>
#include <cmath>

#include "base/background_thread.h"
#include "platform/sdl/png_decoder.h"

namespace platform::sdl {

ImageCache::ImageCache(std::size_t bound_bytes, ImageFormats formats)
    : own_size_bound_(bound_bytes), bound_(bound_bytes), formats_(formats), worker_([this] { work(); }) {}

ImageCache::~ImageCache() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

namespace {

// Of a surface of 32-bit pixels with an alpha channel.
bool all_opaque(const SDL_Surface* s) {
    const Uint32 alpha = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & alpha) != alpha) return false;
        }
    }
    return true;
}

SDL_Surface* converted(SDL_Surface* from, Uint32 format, std::string& error) {
    SDL_Surface* to = SDL_ConvertSurfaceFormat(from, format, 0);
    SDL_FreeSurface(from);
    if (!to) error = SDL_GetError();
    return to;
}

// A length in the file at a scale, in whole window pixels: rounded up, so
// that images laid side by side, each at the pixel its place rounds to,
// leave no gap between them (at most a pixel's overlap). The scale's own
// rounding error does not count.
int scaled_length(int n, double scale) {
    return std::max(1, static_cast<int>(std::ceil(n * scale - 1e-6)));
}

// The surface scaled with linear filtering, in its own format; null when SDL cannot.
SDL_Surface* stretched(SDL_Surface* from, double scale) {
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, scaled_length(from->w, scale), scaled_length(from->h, scale),
                                                     32, from->format->format);
    if (to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0) return to;
    SDL_FreeSurface(to);
    return nullptr;
}

}  // namespace

std::shared_ptr<const DecodedImage> ImageCache::decode(const std::string& path, double scale,
                                                       std::string& error) const {
    SDL_Surface* s = decode_png(path, error);
    if (!s) return nullptr;
    // Without an alpha channel, a colour key or a palette with transparency
    // (a PNG of colour type 2, or 3 without tRNS) it is opaque by its format.
    bool opaque = !s->format->Amask && !SDL_HasColorKey(s);
    if (opaque && s->format->palette) {
        for (int i = 0; i < s->format->palette->ncolors && opaque; ++i) opaque = s->format->palette->colors[i].a == 0xff;
    }
    // A colour key becomes transparent pixels, as when SDL makes a texture
    // from the surface itself; then every pixel says whether it is opaque.
    if (!opaque) {
        if (!(s = converted(s, formats_.transparent, error))) return nullptr;
        opaque = all_opaque(s);
    }
    const Uint32 format = opaque ? formats_.opaque : formats_.transparent;
    if (s->format->format != format && !(s = converted(s, format, error))) return nullptr;
    // Where SDL cannot scale it, it is kept at its own size and scaled as drawn.
    SDL_Surface* scaled = scale != 1 ? stretched(s, scale) : nullptr;
    if (scaled) {
        SDL_FreeSurface(s);
        s = scaled;
    }
    SDL_SetColorKey(s, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return std::make_shared<const DecodedImage>(s, opaque, scaled != nullptr);
}

void ImageCache::scale_to(double scale) {
    Dropped dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (scale == scale_) return;
        scale_ = scale;
        bound_ = scale > 1 ? static_cast<std::size_t>(static_cast<double>(own_size_bound_) * scale * scale)
                           : own_size_bound_;
        // Those that cannot be read stay known as such.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!it->second.image) {
                ++it;
                continue;
            }
            bytes_ -= it->second.image->bytes();
            dropped.push_back(std::move(it->second.image));
            it = entries_.erase(it);
        }
    }
    changed_.notify_all();
}

std::size_t ImageCache::bound() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bound_;
}

double ImageCache::scale() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scale_;
}

std::size_t ImageCache::bytes_for(int w, int h) const {
    const double s = scale();
    return 4 * static_cast<std::size_t>(scaled_length(w, s)) * static_cast<std::size_t>(scaled_length(h, s));
}

void ImageCache::want(std::vector<Wanted> images) {
    Dropped dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_.swap(images);
        wanted_names_.clear();
        for (const Wanted& w : wanted_) wanted_names_.insert(w.image);
        trim(dropped);
    }
    changed_.notify_all();
}

void ImageCache::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_ == held) return;
        held_ = held;
    }
    if (!held) changed_.notify_all();
}

const ImageCache::Wanted* ImageCache::next_to_decode() const {
    std::size_t room = bound_;
    for (const Wanted& w : wanted_) {
        auto it = entries_.find(w.image);
        const std::size_t bytes = it == entries_.end() ? w.bytes : it->second.image ? it->second.image->bytes() : 0;
        if (bytes > room) continue;
        room -= bytes;
        if (it == entries_.end()) return &w;
    }
    return nullptr;
}

void ImageCache::work() {
    // Decoding ahead never takes a processor from the frames being drawn,
    // and waking it never delays the main thread.
    base::run_this_thread_in_background();
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        const Wanted* next = nullptr;
        changed_.wait(lock, [&] { return stopping_ || (!held_ && (next = next_to_decode()) != nullptr); });
        if (stopping_) return;
        const Wanted job = *next;
        const double scale = scale_;
        in_hand_ = job.image;
        in_hand_taken_ = false;
        lock.unlock();
        std::string error;
        std::shared_ptr<const DecodedImage> decoded = decode(job.path, scale, error);
        Dropped dropped;
        lock.lock();
        in_hand_.clear();
        ++decoded_ahead_;
        // Made for a scale given up meanwhile, it is decoded again; one a
        // frame decoded itself meanwhile is not wanted twice.
        if (scale == scale_ && !in_hand_taken_) insert(job.image, std::move(decoded), std::move(error), dropped);
        // Images are freed without the lock, which the main thread may want.
        lock.unlock();
        dropped.clear();
        decoded.reset();
        lock.lock();
    }
}

std::shared_ptr<const DecodedImage> ImageCache::take(const std::string& image, const std::string& path,
                                                     std::string& error, bool& decoded_now) {
    Dropped dropped;
    std::unique_lock<std::mutex> lock(mutex_);
    decoded_now = false;
    // The worker runs in the background, so the frame does not wait for it:
    // it decodes the image itself, and the worker's copy is let go.
    if (in_hand_ == image) in_hand_taken_ = true;
    auto it = entries_.find(image);
    if (it == entries_.end()) {
        decoded_now = true;
        const double scale = scale_;
        lock.unlock();
        std::shared_ptr<const DecodedImage> decoded = decode(path, scale, error);
        lock.lock();
        // Kept only when it cannot be read, so that it is not tried again.
        if (!decoded && entries_.find(image) == entries_.end()) insert(image, nullptr, error, dropped);
        return decoded;
    }
    error = it->second.error;
    std::shared_ptr<const DecodedImage> decoded = it->second.image;
    if (decoded) {
        bytes_ -= decoded->bytes();
        entries_.erase(it);
    }
    return decoded;
}

void ImageCache::insert(const std::string& image, std::shared_ptr<const DecodedImage> decoded, std::string error,
                        Dropped& dropped) {
    Entry& e = entries_[image];
    if (e.image) bytes_ -= e.image->bytes();
    e.image = std::move(decoded);
    e.error = std::move(error);
    e.used = ++uses_;
    if (e.image) bytes_ += e.image->bytes();
    trim(dropped);
}

// The least recently used images that are not wanted go first; the wanted
// ones stay even over the bound, which the worker then stops filling.
void ImageCache::trim(Dropped& dropped) {
    while (bytes_ > bound_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!it->second.image || wanted_names_.count(it->first)) continue;
            if (oldest == entries_.end() || it->second.used < oldest->second.used) oldest = it;
        }
        if (oldest == entries_.end()) return;
        bytes_ -= oldest->second.image->bytes();
        dropped.push_back(std::move(oldest->second.image));
        entries_.erase(oldest);
    }
}

int ImageCache::take_decoded_ahead() {
    std::lock_guard<std::mutex> lock(mutex_);
    const int n = decoded_ahead_;
    decoded_ahead_ = 0;
    return n;
}

std::size_t ImageCache::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

bool ImageCache::holds(const std::string& image) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.count(image) > 0;
}

}  // namespace platform::sdl
