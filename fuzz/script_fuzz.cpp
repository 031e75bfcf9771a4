// Fuzzes the script reader: any bytes must parse or be refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Script script;
    std::string error;
    if (app::parse_script(text, script, error)) {
        // Every command read has a line and only well-formed arguments.
        for (const app::ScriptCommand& c : script.commands) {
            if (c.line < 1) __builtin_trap();
            if (c.type == app::ScriptCommand::Type::wait && (c.frames < 0 || c.frames > app::max_wait_frames))
                __builtin_trap();
            if (c.type == app::ScriptCommand::Type::shot && c.name.find('/') != std::string::npos) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
