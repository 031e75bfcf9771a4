// One line a frame of a real-window run, for measuring what a user feels:
// when each step ran, how long its logic and its drawing took, when its
// picture was presented, and the images decoded and uploaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace app {

struct FrameRecord {
    std::uint64_t frame = 0;
    // Milliseconds since the run began: when the step started, and when its
    // picture was presented (negative when nothing was presented).
    double start_ms = 0;
    double present_ms = -1;
    // The step's logic, and its drawing up to the present (0 when not drawn).
    double step_ms = 0;
    double draw_ms = 0;
    // Images decoded on the worker since the last line, decoded by the frame
    // itself (it waited for them), and made into textures by the frame.
    int decoded_ahead = 0;
    int decoded_in_frame = 0;
    int uploaded = 0;
    // Run undrawn to catch up with the clock.
    bool caught_up = false;
    // The process's processor time so far, all threads, in milliseconds;
    // read once a second (every 60th frame), negative in the other lines, as
    // reading it costs more than a still frame.
    double cpu_ms = -1;
};

class FrameLog {
public:
    FrameLog() = default;
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    ~FrameLog();

    // Opened as every file the app writes to on its own is
    // (base::create_regular_file): a FIFO, a device, a folder or a link at
    // `path` is refused at once, never waited on. False with the one line
    // that says so, naming the path and what is there.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return out_ != nullptr; }
    void write(const FrameRecord& r);
    // Writes out what is left and closes the file; false when a line could
    // not be written.
    bool close();

    // The header line, which names the columns.
    static const char* header();

private:
    std::FILE* out_ = nullptr;
    bool first_written_ = false;
};

// The processor time of the whole process so far, in milliseconds.
double process_cpu_ms();

}  // namespace app
