#include "app/frame_log.h"

#include <sys/resource.h>

#include <cstdio>

namespace app {

const char* FrameLog::header() {
    return "# frame start_ms step_ms draw_ms present_ms decoded_ahead decoded_in_frame uploaded caught_up cpu_ms";
}

bool FrameLog::open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "cannot write the frame log '" + path + "'";
        return false;
    }
    out_ << header() << "\n";
    return true;
}

void FrameLog::write(const FrameRecord& r) {
    char line[256];
    std::snprintf(line, sizeof line, "%llu %.3f %.3f %.3f %.3f %d %d %d %d %.1f\n",
                  static_cast<unsigned long long>(r.frame), r.start_ms, r.step_ms, r.draw_ms, r.present_ms,
                  r.decoded_ahead, r.decoded_in_frame, r.uploaded, r.caught_up ? 1 : 0, r.cpu_ms);
    out_ << line;
}

double process_cpu_ms() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace app
