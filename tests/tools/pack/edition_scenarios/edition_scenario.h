// The real binary on an edition built here by hadith-pack, with the
// edition's own catalogue: the build, a scripted run with its shots, and
// what the shots' pixels tell.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "content/pack_catalogue.h"
#include "e2e/run_binary.h"
#include "e2e/shot_reader.h"
#include "pack_test_support.h"

namespace pack_testing {

constexpr int fps = 60;

// S of a hadith as the pack's full recitation measures it: whole seconds, rounded up.
inline int measured_seconds(const fs::path& pack, int hadith, const std::string& extension) {
    const Sound full = read_sound(pack / "sounds" / (std::to_string(hadith) + "." + extension));
    EXPECT_GT(full.rate, 0) << hadith;
    return full.rate > 0 ? static_cast<int>((full.frames + full.rate - 1) / full.rate) : 0;
}

// Whether a pixel of one picture differs from the same pixel of the other.
inline bool changed(const Image& a, const Image& b, int x, int y) {
    const std::uint32_t p = a.at(x, y), q = b.at(x, y);
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>(p >> shift & 0xff) - static_cast<int>(q >> shift & 0xff));
    return d > 12;
}

class EditionScenario : public ::testing::Test {
protected:
    // Builds `source` into the pack and readies a data folder with the tour
    // done; `shots_name` names the folder HADITH_SCENARIO_SHOTS keeps them in.
    void build_pack(const fs::path& source, const std::string& shots_name) {
        std::string report;
        ASSERT_EQ(build(source, pack_, &report).exit_code, 0) << report;
        ASSERT_TRUE(fs::exists(pack_ / content::pack_catalogue_file));
        shots_ = dir_.path() / "shots";
        if (const char* keep = std::getenv("HADITH_SCENARIO_SHOTS"); keep && *keep) {
            shots_ = fs::path(keep) / shots_name;
            fs::remove_all(shots_);
        }
        fs::create_directories(shots_);
        fs::create_directories(dir_.path() / "data");
        std::ofstream(dir_.path() / "data/data.ini") << "[settings]\nloop = 0\ntool_tip = 0\n";
    }

    void play(const std::string& script) {
        const e2e::RunResult r = e2e::run_program(
            HADITH_READER_BIN,
            {"--content", pack_.string(), "--data-dir", (dir_.path() / "data").string(), "--script", script, "--shots",
             shots_.string()},
            {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", (dir_.path() / "audio.raw").string()}},
            dir_.path().string(), 120);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err.find("catalogue"), std::string::npos) << "the pack's catalogue was refused: " << r.err;
    }

    e2e::Shot shot(const std::string& name) const {
        std::string error;
        e2e::Shot s = e2e::read_shot((shots_ / (name + ".json")).string(), error);
        EXPECT_TRUE(s.read) << name << ": " << error;
        return s;
    }
    fs::path picture(const std::string& name) const { return shots_ / (name + ".png"); }

    TempDir dir_;
    fs::path pack_ = dir_.path() / "pack", shots_;
};

}  // namespace pack_testing
