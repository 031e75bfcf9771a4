// The sizes in the headers of a pack's image files, read on a thread of
// their own as the app starts, so that the main thread finds the size of an
// image it has not needed before already known instead of reading the disk
// in the frame that creates its element or decodes it ahead.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "content/image_rules.h"

namespace content {

class ImageSizesAhead {
public:
    // Starts reading every "<name>.png" in `images_dir`, in the folder's order.
    explicit ImageSizesAhead(std::string images_dir);
    // Stops reading (the file in hand is finished) and waits for the thread.
    ~ImageSizesAhead();
    ImageSizesAhead(const ImageSizesAhead&) = delete;
    ImageSizesAhead& operator=(const ImageSizesAhead&) = delete;

    // What the header of images/<image>.png said, as read_png_header says
    // it; empty when it has not been read (yet).
    std::optional<PngHeader> find(const std::string& image) const;
    // Whether every file has been read.
    bool done() const { return done_; }

    // Files beyond this many are left to be read when needed.
    static constexpr int max_files = 20000;

private:
    void read_all(const std::string& images_dir);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, PngHeader> read_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    std::thread reader_;
};

}  // namespace content
