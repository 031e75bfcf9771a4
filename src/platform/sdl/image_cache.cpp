#include "platform/sdl/image_cache.h"

#include <SDL_image.h>

namespace platform::sdl {

ImageCache::ImageCache(std::size_t bound_bytes) : bound_(bound_bytes), worker_([this] { work(); }) {}

ImageCache::~ImageCache() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::shared_ptr<const DecodedImage> ImageCache::decode(const std::string& path, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = SDL_GetError();
        return nullptr;
    }
    // The format every texture is made in, so that making one is a plain
    // copy; a colour key becomes transparent pixels, as when SDL makes a
    // texture from the surface itself.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetColorKey(argb, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_BLEND);
    bool opaque = true;
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
        }
    }
    return std::make_shared<const DecodedImage>(argb, opaque);
}

void ImageCache::want(std::vector<Wanted> images) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = std::move(images);
        wanted_names_.clear();
        for (const Wanted& w : wanted_) wanted_names_.insert(w.image);
        trim();
    }
    changed_.notify_all();
}

const ImageCache::Wanted* ImageCache::next_to_decode() const {
    std::size_t held = 0;
    for (const Wanted& w : wanted_) {
        auto it = entries_.find(w.image);
        if (it == entries_.end()) return held < bound_ ? &w : nullptr;
        if (it->second.image) held += it->second.image->bytes();
    }
    return nullptr;
}

void ImageCache::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        const Wanted* next = nullptr;
        changed_.wait(lock, [&] { return stopping_ || (next = next_to_decode()) != nullptr; });
        if (stopping_) return;
        const Wanted job = *next;
        in_hand_ = job.image;
        lock.unlock();
        std::string error;
        std::shared_ptr<const DecodedImage> decoded = decode(job.path, error);
        lock.lock();
        in_hand_.clear();
        ++decoded_ahead_;
        insert(job.image, std::move(decoded), std::move(error));
        changed_.notify_all();
    }
}

std::shared_ptr<const DecodedImage> ImageCache::get(const std::string& image, const std::string& path,
                                                    std::string& error, bool& decoded_now) {
    std::unique_lock<std::mutex> lock(mutex_);
    decoded_now = false;
    if (in_hand_ == image) {
        decoded_now = true;
        changed_.wait(lock, [&] { return in_hand_ != image; });
    }
    auto it = entries_.find(image);
    if (it == entries_.end()) {
        decoded_now = true;
        lock.unlock();
        std::string why;
        std::shared_ptr<const DecodedImage> decoded = decode(path, why);
        lock.lock();
        // The worker may have brought it in meanwhile; the first one stays.
        if (entries_.find(image) == entries_.end()) insert(image, std::move(decoded), std::move(why));
        it = entries_.find(image);
        if (it == entries_.end()) {
            // Larger than the bound on its own: handed over, not kept.
            error = why;
            return decoded;
        }
    }
    it->second.used = ++uses_;
    error = it->second.error;
    return it->second.image;
}

void ImageCache::insert(const std::string& image, std::shared_ptr<const DecodedImage> decoded, std::string error) {
    Entry& e = entries_[image];
    if (e.image) bytes_ -= e.image->bytes();
    e.image = std::move(decoded);
    e.error = std::move(error);
    e.used = ++uses_;
    if (e.image) bytes_ += e.image->bytes();
    trim();
}

// The least recently used images that are not wanted go first; the wanted
// ones stay even over the bound, which the worker then stops filling.
void ImageCache::trim() {
    while (bytes_ > bound_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (!it->second.image || wanted_names_.count(it->first)) continue;
            if (oldest == entries_.end() || it->second.used < oldest->second.used) oldest = it;
        }
        if (oldest == entries_.end()) return;
        bytes_ -= oldest->second.image->bytes();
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
