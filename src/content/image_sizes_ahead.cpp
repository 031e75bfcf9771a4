/*
 * Lists an image folder on one background thread and keeps each PNG header's result, failures
 * included, under the file's stem. That thread and callers of find share the map through one
 * mutex, held only to insert or copy.
 */
#include "content/image_sizes_ahead.h"

#include <filesystem>
#include <system_error>

#include "base/background_thread.h"
#include "content/content_pack.h"

namespace content {

ImageSizesAhead::ImageSizesAhead(std::string images_dir)
    : reader_([this, dir = std::move(images_dir)] { read_all(dir); }) {}

ImageSizesAhead::~ImageSizesAhead() {
    // Must come before the join: the loop tests this flag between files, and without it the join
    // would wait for the whole folder.
    stopping_ = true;
    reader_.join();
}

void ImageSizesAhead::read_all(const std::string& images_dir) {
    base::run_this_thread_in_background();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(images_dir, ec), end;
    // Entries that are not PNGs count towards the limit too.
    for (int n = 0; !ec && it != end && n < max_files && !stopping_; it.increment(ec), ++n) {
        const fs::path& path = it->path();
        if (path.extension() != ".png") continue;
        // Read without the lock, so that a lookup never waits for the disk.
        PngHeader header = read_png_header(path.string());
        std::lock_guard<std::mutex> lock(mutex_);
        read_.emplace(path.stem().string(), std::move(header));
    }
    done_ = true;
}

std::optional<PngHeader> ImageSizesAhead::find(const std::string& image) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = read_.find(image);
    if (it == read_.end()) return std::nullopt;
    return it->second;
}

}  // namespace content
