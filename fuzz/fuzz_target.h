// One fuzz target, built as a libFuzzer entry point or as a replayed check.
//
// In the fuzz build it defines the fuzzer's entry point; in the unit tests it
// registers its check, which replays the committed inputs
// (fuzz/corpus/<name>/, tests/fixtures/fuzz/<name>/).
//
// A target file fuzz/<name>_fuzz.cpp defines its check and ends with
//   HADITH_FUZZ_TARGET(<name>, check)
// The check returns an empty string when the input was handled sanely, and
// otherwise what was wrong; the fuzzer turns that into a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

using Check = std::string (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string name;
    Check check;
};

// The targets compiled into this binary, in no particular order.
std::vector<Target>& registered_targets();

struct Registrar {
    Registrar(const char* name, Check check) { registered_targets().push_back({name, check}); }
};

// Lines of a text file as a reader counts them: a last line without its
// newline counts too.
inline int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

// Aborts with the target's name and the problem; libFuzzer keeps the input.
[[noreturn]] void fail(const char* name, const std::string& problem);

}  // namespace fuzzing

#ifdef HADITH_FUZZ_REPLAY
#define HADITH_FUZZ_TARGET(name, check) static const ::fuzzing::Registrar name##_fuzz_target(#name, check);
#else
#define HADITH_FUZZ_TARGET(name, check)                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        const std::string problem = check(data, size);                                   \
        if (!problem.empty()) ::fuzzing::fail(#name, problem);                           \
        return 0;                                                                        \
    }
#endif
