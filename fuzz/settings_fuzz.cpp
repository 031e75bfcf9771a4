// Fuzzes the settings loader and writer with arbitrary old file contents.
#include <algorithm>
#include <string>
#include <vector>

#include "core/settings_store.h"
#include "fuzz_target.h"

namespace {

using core::AppState;
using core::SettingsValue;

// Slot 0 of the flags is unused and not part of the file.
bool same_favourites(const AppState& a, const AppState& b) {
    return std::equal(a.fav.begin() + 1, a.fav.end(), b.fav.begin() + 1);
}

std::string check_settings(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Every value starts as the opposite of its default, so that a default
    // read is seen.
    AppState read;
    read.loop = true;
    read.tool_tip = false;
    read.fav.fill(true);
    const bool usable = core::read_settings_text(text, read);
    const core::UsableSettings part = core::usable_settings_text(text);
    if (usable != part.fault.empty()) return "a fault found but the text read as usable, or the other way round";
    if (part.text.size() > text.size() || text.compare(0, part.text.size(), part.text) != 0) {
        return "the usable part is not the text's beginning";
    }
    if (!usable) {
        // Text with a fault reads as the part before it.
        AppState from_part;
        from_part.loop = true;
        from_part.tool_tip = false;
        from_part.fav.fill(true);
        if (!core::read_settings_text(part.text, from_part)) return "the usable part has a fault";
        if (read.loop != from_part.loop || read.tool_tip != from_part.tool_tip || !same_favourites(read, from_part)) {
            return "text with a fault did not read as the part before it";
        }
    }
    AppState only_favourites = read;
    only_favourites.loop = !read.loop;
    only_favourites.tool_tip = !read.tool_tip;
    core::read_settings_text(text, only_favourites, true);
    if (only_favourites.loop == read.loop || only_favourites.tool_tip == read.tool_tip ||
        !same_favourites(only_favourites, read)) {
        return "reloading favourites read something else than a full load";
    }

    // Whatever the old text held, the written values read back as written.
    std::vector<SettingsValue> values;
    AppState expected = read;
    for (int n = 1; n <= 42; ++n) {
        const int v = static_cast<int>((size + static_cast<std::size_t>(n)) % 3);
        values.push_back({"favourites", "fav" + std::to_string(n), v});
        // Only 1 reads back as a favourite.
        expected.favourite(n) = v == 1;
    }
    const std::string saved = core::write_settings_text(text, values);
    // Near the cap, the old text plus the new keys may outgrow it; the app
    // itself never writes a file that large.
    if (saved.size() > core::settings_size_cap) return {};
    AppState back;
    if (!core::read_settings_text(saved, back)) return "written text is not usable";
    if (!same_favourites(back, expected)) return "a written favourite did not read back";
    // The keys a save does not write keep what was stored.
    if (usable && (back.loop != read.loop || back.tool_tip != read.tool_tip)) {
        return "saving favourites changed the settings section";
    }

    const std::string looped = core::write_settings_text(text, {{"settings", "loop", 1}});
    if (looped.size() > core::settings_size_cap) return {};
    AppState after_loop;
    if (!core::read_settings_text(looped, after_loop)) return "text after a loop save is not usable";
    if (!after_loop.loop) return "the saved loop did not read back";
    if (usable && (after_loop.tool_tip != read.tool_tip || !same_favourites(after_loop, read))) {
        return "saving loop changed another key";
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(settings, check_settings)
