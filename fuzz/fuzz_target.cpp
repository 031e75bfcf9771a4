// The registry of replayable fuzz targets and the fuzzer's failure path.
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

std::vector<Target>& registered_targets() {
    static std::vector<Target> targets;
    return targets;
}

void fail(const char* name, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
    std::abort();
}

}  // namespace fuzzing
