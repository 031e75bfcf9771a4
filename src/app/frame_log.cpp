// The frame log's file and its lines, written by hand to cost little a frame.
#include "app/frame_log.h"

#include <sys/resource.h>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "base/regular_file.h"

namespace app {

const char* FrameLog::header() {
    return "# frame start_ms step_ms draw_ms present_ms decoded_ahead decoded_in_frame uploaded caught_up cpu_ms";
}

FrameLog::~FrameLog() { close(); }

bool FrameLog::open(const std::string& path, std::string& error) {
    close();
    base::RegularFile file = base::create_regular_file(path);
    if (file.is_open()) out_ = file.release_as_stdio();
    if (!out_) {
        // Opened, but no stream could be made of it.
        const std::string why = file.is_open() ? std::strerror(errno) : file.why_not_written();
        error = "cannot write the frame log '" + path + "': " + why;
        return false;
    }
    first_written_ = false;
    std::fputs(header(), out_);
    std::fputc('\n', out_);
    return true;
}

bool FrameLog::close() {
    if (!out_) return true;
    const bool written = !std::ferror(out_);
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    return written && closed;
}

namespace {

void put_int(std::string& out, long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

// Appends milliseconds with a fixed number of decimals ("12.345", "-1.000"):
// by hand, as formatting doubles every frame would cost more than a still
// frame itself.
void put_ms(std::string& out, double ms, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    long long v = std::llround(ms * static_cast<double>(scale));
    if (v < 0) {
        out += '-';
        v = -v;
    }
    put_int(out, v / scale);
    out += '.';
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v % scale).ptr;
    for (auto n = end - digits; n < decimals; ++n) out += '0';
    out.append(digits, end);
}

}  // namespace

void FrameLog::write(const FrameRecord& r) {
    std::string line;
    line.reserve(96);
    put_int(line, static_cast<long long>(r.frame));
    for (double ms : {r.start_ms, r.step_ms, r.draw_ms, r.present_ms}) {
        line += ' ';
        put_ms(line, ms, 3);
    }
    for (int n : {r.decoded_ahead, r.decoded_in_frame, r.uploaded, r.caught_up ? 1 : 0}) {
        line += ' ';
        put_int(line, n);
    }
    line += ' ';
    put_ms(line, r.cpu_ms, 1);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    // The first line reaches the file at once, so that a watcher of the run
    // (the benchmark) can tell when its steps began on its own clock.
    if (!first_written_) {
        first_written_ = true;
        std::fflush(out_);
    }
}

double process_cpu_ms() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace app
