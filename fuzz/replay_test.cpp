// Replays the committed fuzz inputs through the fuzz targets' own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    // directory_iterator throws on a folder that does not exist, so a missing one gives an empty
    // list and the caller decides whether that is a failure.
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream-buffer iterators copy each byte as it is, whitespace included; a file that fails to
    // open gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, EveryKeptInputPassesItsTargetsCheck) {
    // With no target registered the loop below would run zero times and the test would pass
    // without checking anything.
    ASSERT_FALSE(fuzzing::registered_targets().empty());
    for (const fuzzing::Target& target : fuzzing::registered_targets()) {
        const std::vector<fs::path> fixtures = files_in(fs::path(HADITH_FIXTURES) / "fuzz" / target.name);
        std::vector<fs::path> inputs = files_in(fs::path(HADITH_FUZZ_CORPUS) / target.name);
        // Tested before the fixtures are appended, so fixtures alone cannot stand in for a missing
        // corpus.
        EXPECT_FALSE(inputs.empty()) << "no corpus for fuzz target " << target.name;
        inputs.insert(inputs.end(), fixtures.begin(), fixtures.end());
        for (const fs::path& input : inputs) {
            const std::vector<std::uint8_t> data = bytes_of(input);
            EXPECT_EQ(target.check(data.data(), data.size()), "") << target.name << ": " << input;
        }
    }
}

}  // namespace
