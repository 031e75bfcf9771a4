// A shot as the scenarios read it: its JSON (app state, elements, sound and
// the system calls), plus a check that its PNG holds a drawn screen.
#pragma once

#include <string>

#include "e2e/shot_reader.h"

namespace scenarios {

using e2e::read_shot;
using e2e::Shot;
using e2e::ShotElement;

// What a screenshot shows, summed up for the checks.
struct PictureSummary {
    bool read = false;
    int width = 0;
    int height = 0;
    // Share of sampled pixels that differ from the most common colour, 0 to 1.
    double varied = 0;
    int colours = 0;  // distinct colours among the samples, up to 4096 counted
};

PictureSummary summarise_picture(const std::string& path);

}  // namespace scenarios
