// Fuzzes the script reader: any bytes are read as commands or refused with a reason.
#include <cmath>
#include <string>

#include "app/script.h"
#include "fuzz_target.h"

namespace {

std::string check_script(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Script script;
    std::string error;
    // A refusal is a valid outcome for any input, provided it carries a reason and leaves no
    // half-read commands in the script.
    if (!app::parse_script(text, script, error)) {
        if (error.empty()) return "refused without a reason";
        if (!script.commands.empty()) return "a refused script left commands behind";
        return {};
    }
    if (!error.empty()) return "read with an error message: " + error;
    const int lines = fuzzing::line_count(text);
    int last = 0;
    for (const app::ScriptCommand& c : script.commands) {
        if (c.line <= last || c.line > lines) return "line numbers out of order or range";
        last = c.line;
        // A NaN compares false with everything and would slip past the range tests alone, hence
        // isfinite beside them.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::fabs(c.x) > 100000 || std::fabs(c.y) > 100000)
            return "a point off any screen";
        if (c.frames < 0 || c.frames > app::max_wait_frames) return "a wait out of range";
        if (!std::isfinite(c.notches) || std::fabs(c.notches) > app::max_wheel_notches) return "a wheel out of range";
        // Without slashes, backslashes or dots a name can neither climb out of its folder nor
        // bring its own extension: "a.b" and "../a" both fail.
        if (c.type == app::ScriptCommand::Type::shot &&
            (c.name.empty() || c.name.find_first_of("/.\\") != std::string::npos))
            return "a shot name that leaves the shots folder: " + c.name;
        // An empty kind passes, as there is nothing in it to find.
        if (c.kind.find_first_of("/.@ ") != std::string::npos) return "an unusable kind " + c.kind;
    }
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(script, check_script)
