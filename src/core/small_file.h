// Small files the app keeps in its data folder (read with base::read_text_file)
// are replaced atomically (a temporary file beside it, flushed and synced,
// renamed over the old one), so a crash or a full disk never leaves a broken file.
#pragma once

#include <cstddef>
#include <string>

namespace core {

// Replaces the file at `path` with `text`, or leaves it untouched and says why.
bool write_atomically(const std::string& path, const std::string& text, std::string& reason);

// Removes the temporaries a writer killed mid-save left beside `path`; they
// are never read.
void remove_stale_temporaries(const std::string& path);

}  // namespace core
