// The app in a real window, measured as a user feels it: scripts played with
// --script --realtime (60 steps a second, the window a user sees) on each
// renderer, read back from their --frame-log, beside the bare-SDL reference
// (bare_window) in the same run; with --before, an older build of the app
// plays the same scripts in turn, so that before and after are measured side
// by side. Needs a display (bench/run.sh starts Xvfb when there is none).
// Usage: window_bench --content DIR --app BIN --bare BIN [--before BIN] [--renderers opengl,software]
//        [--scripts idle,swipes,openings,drags,walk]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_process.h"
#include "content/catalogue.h"
#include "figures.h"
#include "support/app_harness.h"

namespace {

using bench::Outcome;
using bench::read_log;
using bench::Row;
using bench::run;

constexpr double step_ms = 1000.0 / 60;

// A script being written, with the frames each part of it runs in.
class Plan {
public:
    // Frame numbers as the frame log counts them: the first frame is 1.
    long frame() const { return frames_; }
    void line(const std::string& text, int frames) {
        text_ += text + "\n";
        frames_ += frames;
    }
    void wait(int n) { line("wait " + std::to_string(n), n); }
    void press(double x, double y) { line("press " + num(x) + " " + num(y), 1); }
    void move(double x, double y) { line("move " + num(x) + " " + num(y), 1); }
    void release(double x, double y) { line("release " + num(x) + " " + num(y), 1); }
    void tap(const std::string& kind) { line("tap @" + kind, 2); }
    void back() { line("back", 1); }
    // A finger held on a control for a tenth of a second, as a person taps.
    void held_tap(const std::string& kind) {
        line("press @" + kind, 1);
        wait(6);
        line("release @" + kind, 1);
    }
    // A swipe to the next hadith (or, `back`, to the previous one); returns
    // the frame of its release, where the slide starts.
    long swipe(bool to_previous = false) {
        const double from = to_previous ? 100 : 620, to = to_previous ? 600 : 200;
        press(from, 600);
        move((from + to) / 2, 600);
        release(to, 600);
        return frame();
    }
    void mark(const std::string& what, long from, long to) { marks_.push_back({what, from, to}); }
    struct Mark {
        std::string what;
        long from, to;
    };
    const std::vector<Mark>& marks() const { return marks_; }
    const std::string& text() const { return text_; }

private:
    static std::string num(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
    std::string text_;
    long frames_ = 0;
    std::vector<Mark> marks_;
};

const char* tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";
const char* tour_done_looping = "[settings]\nloop = 1\ntool_tip = 0\n";

// From the menu to the reader's list.
void to_list(Plan& p) {
    p.wait(30);
    p.tap("btn_start");
    p.wait(30);
}

Plan swipes_plan(int count) {
    Plan p;
    to_list(p);
    p.held_tap(content::list_button(1));
    p.wait(60);
    for (int i = 0; i < count; ++i) {
        const long r = p.swipe();
        p.mark("swipe", r, r + 20);
        p.wait(40);
    }
    return p;
}

Plan openings_plan(int count) {
    Plan p;
    to_list(p);
    for (int k = 1; k <= count; ++k) {
        p.held_tap(content::list_button(k));
        p.mark("opening", p.frame(), p.frame() + 40);
        p.wait(50);
        p.tap("hadith_selection");
        p.mark("return", p.frame(), p.frame() + 25);
        p.wait(40);
    }
    return p;
}

Plan drags_plan(int count) {
    Plan p;
    to_list(p);
    p.held_tap(content::list_button(24));
    p.wait(60);
    p.tap("btn_play_next");
    p.wait(30);
    for (int d = 0; d < count; ++d) {
        p.press(360, 900);
        const long start = p.frame();
        for (int i = 1; i <= 40; ++i) p.move(360, 900 - 15 * i);
        for (int i = 39; i >= 0; --i) p.move(360, 900 - 15 * i);
        p.release(360, 900);
        p.mark("drag", start, p.frame());
        p.wait(30);
    }
    return p;
}

// Each still screen settles for a second, then is left alone for four.
Plan idle_plan() {
    constexpr int settle = 60, still = 240;
    Plan p;
    auto measure = [&](const std::string& what) {
        p.wait(settle);
        p.mark(what, p.frame() + 1, p.frame() + still);
        p.wait(still);
    };
    measure("menu");
    p.tap("btn_favourites");
    measure("favourites screen");
    p.back();
    p.wait(30);
    p.tap("btn_intro");
    p.wait(60);
    measure("intro");
    p.back();
    p.wait(30);
    p.tap("btn_start");
    measure("list");
    p.held_tap(content::list_button(2));
    measure("page at rest");
    p.tap("btn_play_all");
    measure("recitation playing");
    p.tap("stop");
    p.wait(10);
    p.tap("btn_play_next");
    measure("segment looping");
    p.tap("stop");
    p.wait(10);
    p.tap("eng_trans");
    measure("English page");
    return p;
}

// Every hadith from the list on: its recitation, a segment, on a page in
// parts English and back, a swipe on; played as fast as frames are computed.
Plan walk_plan() {
    const content::Catalogue cat;
    Plan p;
    to_list(p);
    p.held_tap(content::list_button(1));
    p.wait(40);
    for (int n = 1; n <= content::hadith_count; ++n) {
        p.tap("btn_play_all");
        p.wait(60);
        p.tap("btn_play_next");
        p.wait(30);
        if (cat.is_multi_part_arabic(n) || cat.is_multi_part_english(n)) {
            p.tap("eng_trans");
            p.wait(10);
            p.tap("arabic_trans");
            p.wait(10);
        }
        if (n < content::hadith_count) {
            p.swipe();
            p.wait(15);
        }
    }
    p.tap("hadith_selection");
    p.wait(10);
    return p;
}

double monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// What a process has used so far, read from outside it: processor time
// (every thread's time on a processor, in nanoseconds) and wake-ups (every
// thread's context switches, voluntary or not).
struct Usage {
    double at_ms = 0;
    double cpu_ms = 0;
    long switches = 0;
};

bool read_usage(pid_t pid, Usage& u) {
    u = {};
    u.at_ms = monotonic_ms();
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        if (sched >> ns) u.cpu_ms += ns / 1e6;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            long n = 0;
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &n) == 1 ||
                std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                u.switches += n;
        }
        any = true;
    }
    return any;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

double median(std::vector<double> v) { return percentile(std::move(v), 50); }

// What one script's run measured, by mark.
struct Measured {
    bool ok = false;
    std::string failure;
    long peak_rss_kb = 0;
    // Per try: the longest gap, and the images decoded in its frames and uploaded.
    std::map<std::string, std::vector<double>> max_gap, in_frame, uploaded;
    // Work (logic and drawing) of every step in the tries, and of the drawn ones.
    std::map<std::string, std::vector<double>> work, drawn_work;
    std::map<std::string, int> caught_up;
    // Still screens: processor time (% of a core) and wake-ups a second of
    // all the app's threads, read from outside it over the still time.
    std::map<std::string, std::vector<double>> cpu, wakeups;
    // Read every 20 ms while the run went on, and how far the benchmark's
    // clock is ahead of the frame log's (known once its first line showed).
    std::vector<Usage> usage;
    bool aligned = false;
    double log_offset_ms = 0;
};

bool still_mark(const std::string& what) {
    return what == "menu" || what == "list" || what == "page at rest" || what == "intro" || what == "English page" ||
           what == "favourites screen" || what == "recitation playing" || what == "segment looping";
}

// From the start of a frame log line to the end of its step: when the line was written.
double written_at(const Row& r) { return r.start + r.step + r.draw; }

// The app's use over a still mark, from the readings taken outside it. The
// frame log tells when the step before the still time ran (a sleeping app
// logs no step while it sleeps, and the clock runs evenly then); the first
// and last half second of the four are left out, for the time it takes to
// fall asleep and any slack in telling the two clocks apart.
void measure_still(const std::map<long, Row>& rows, const Plan::Mark& mark, Measured& m) {
    double cpu = -1, wakes = -1;
    auto after = rows.upper_bound(mark.from);
    if (m.aligned && after != rows.begin()) {
        const Row& r = std::prev(after)->second;
        const double from = r.start + static_cast<double>(mark.from - r.frame) * step_ms + m.log_offset_ms;
        const double to = from + static_cast<double>(mark.to - mark.from) * step_ms;
        constexpr double margin = 500;
        const Usage* a = nullptr;
        const Usage* b = nullptr;
        for (const Usage& u : m.usage) {
            if (u.at_ms < from + margin || u.at_ms > to - margin) continue;
            if (!a) a = &u;
            b = &u;
        }
        if (a && b && b->at_ms > a->at_ms) {
            const double wall = b->at_ms - a->at_ms;
            cpu = 100.0 * (b->cpu_ms - a->cpu_ms) / wall;
            wakes = 1000.0 * static_cast<double>(b->switches - a->switches) / wall;
        }
    }
    m.cpu[mark.what].push_back(cpu);
    m.wakeups[mark.what].push_back(wakes);
}

// The gap a user sees: from the moment one step's picture was on the screen
// to the next one's. A presented step shows when its present ends; a step
// whose picture did not change shows the right picture as its step ends; a
// step run undrawn to catch up never shows, so the gap runs across it.
void measure_marks(const std::map<long, Row>& rows, const Plan& plan, Measured& m) {
    for (const Plan::Mark& mark : plan.marks()) {
        if (still_mark(mark.what)) {
            measure_still(rows, mark, m);
            continue;
        }
        // The mark's first step takes the touch, so it ran; a sleeping app
        // logs no step once the picture rests again.
        auto first = rows.find(mark.from);
        if (first == rows.end()) {
            m.ok = false;
            m.failure = "no frame log lines for " + mark.what;
            return;
        }
        auto before = rows.find(mark.from - 1);
        double shown = before == rows.end() ? first->second.start
                                            : (before->second.present >= 0 ? before->second.present
                                                                           : before->second.start + before->second.step);
        double worst = 0;
        int decoded = 0, up = 0;
        // A step slept through costs nothing: it counts with no work, so that
        // the figures of a sleeping app and one that runs every step are
        // taken over the same steps.
        long logged = 0;
        for (auto it = first; it != rows.end() && it->first <= mark.to; ++it) ++logged;
        for (long slept = mark.to - mark.from + 1 - logged; slept > 0; --slept) m.work[mark.what].push_back(0);
        for (auto it = first; it != rows.end() && it->first <= mark.to; ++it) {
            const Row& r = it->second;
            decoded += r.in_frame;
            up += r.uploaded;
            m.work[mark.what].push_back(r.step + r.draw);
            if (r.caught_up) {
                ++m.caught_up[mark.what];
                continue;
            }
            if (r.present >= 0) m.drawn_work[mark.what].push_back(r.step + r.draw);
            const double now = r.present >= 0 ? r.present : r.start + r.step;
            worst = std::max(worst, now - shown);
            shown = now;
        }
        m.max_gap[mark.what].push_back(worst);
        m.in_frame[mark.what].push_back(decoded);
        m.uploaded[mark.what].push_back(up);
    }
}

struct Setup {
    std::string content;
    std::string renderer;
    std::string scratch;
};

Measured play(const std::string& app, const Setup& s, const Plan& plan, const char* settings, bool realtime,
              const std::string& name, const std::vector<std::string>& extra_args = {}) {
    Measured m;
    const std::string dir = s.scratch + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/data");
    std::ofstream(dir + "/data/data.ini") << settings;
    std::ofstream(dir + "/run.script") << plan.text() << "quit\n";
    std::vector<std::string> args{app, "--content", s.content, "--data-dir", dir + "/data", "--script",
                                  dir + "/run.script", "--shots", dir, "--frame-log", dir + "/frames.log"};
    if (realtime) args.push_back("--realtime");
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    const std::string log = dir + "/frames.log";
    auto watch = [&](pid_t pid) {
        Usage u;
        if (read_usage(pid, u)) m.usage.push_back(u);
        if (m.aligned) return;
        // The last whole line written so far was written about now.
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line)) {
            if (!in.eof() && !line.empty() && line[0] != '#') last = line;
        }
        Row r;
        int caught = 0;
        std::istringstream f(last);
        if (f >> r.frame >> r.start >> r.step >> r.draw >> r.present >> r.ahead >> r.in_frame >> r.uploaded >>
            caught) {
            m.log_offset_ms = u.at_ms - written_at(r);
            m.aligned = true;
        }
    };
    const Outcome o = run(args, {"SDL_RENDER_DRIVER=" + s.renderer, "SDL_AUDIODRIVER=dummy"}, watch);
    m.peak_rss_kb = o.peak_rss_kb;
    if (o.exit_code != 0) {
        m.failure = "the run ended with " + std::to_string(o.exit_code);
        return m;
    }
    m.ok = true;
    measure_marks(read_log(log), plan, m);
    return m;
}

double max_of(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
long count_over(const std::vector<double>& v, double limit) {
    return std::count_if(v.begin(), v.end(), [limit](double x) { return x > limit; });
}
double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

struct BareFigures {
    bool ok = false;
    double idle_cpu = 0;
    long idle_rss_kb = 0;
    Measured slides;
};

BareFigures measure_bare(const std::string& bare, const Setup& s, int slides) {
    BareFigures b;
    const Outcome idle = run({bare, "--content", s.content, "--idle", "4"}, {"SDL_RENDER_DRIVER=" + s.renderer});
    if (idle.exit_code != 0 || std::sscanf(idle.out.c_str(), "cpu_percent %lf peak_rss_kb %ld", &b.idle_cpu,
                                           &b.idle_rss_kb) != 2)
        return b;
    const std::string log = s.scratch + "/bare_slides.log";
    const Outcome sl = run({bare, "--content", s.content, "--slides", std::to_string(slides), "--frame-log", log},
                           {"SDL_RENDER_DRIVER=" + s.renderer});
    if (sl.exit_code != 0) return b;
    Plan p;
    // The bare slides: 9 moving steps, then 30 at rest.
    for (int i = 0; i < slides; ++i) p.mark("swipe", 1 + i * 39, 1 + i * 39 + 20);
    b.slides.ok = true;
    measure_marks(read_log(log), p, b.slides);
    b.ok = true;
    return b;
}

void report(const std::string& renderer, const std::map<std::string, Measured>& after,
            const std::map<std::string, Measured>& before, const BareFigures& bare) {
    auto find = [](const std::map<std::string, Measured>& runs, const std::string& k) -> const Measured* {
        auto it = runs.find(k);
        return it == runs.end() ? nullptr : &it->second;
    };
    std::printf("  [%s]\n", renderer.c_str());
    for (const auto& [name, m] : after) {
        if (!m.ok) std::printf("  %s: not measured (%s)\n", name.c_str(), m.failure.c_str());
    }
    // CPU and wake-ups while still, beside the same build running every step
    // and, with --before, the older build.
    if (const Measured* idle = find(after, "idle"); idle && idle->ok) {
        const Measured* awake = find(after, "idle, every step");
        const Measured* old = find(before, "idle");
        auto figure = [](const Measured* m, const std::map<std::string, std::vector<double>> Measured::*what,
                         const std::string& mark, double& value) {
            if (!m || !m->ok || !(m->*what).count(mark) || (m->*what).at(mark).front() < 0) return false;
            value = (m->*what).at(mark).front();
            return true;
        };
        for (const auto& [what, values] : idle->cpu) {
            const bool playing = what == "recitation playing" || what == "segment looping";
            double cpu = 0, wakes = 0, other = 0;
            const bool measured =
                figure(idle, &Measured::cpu, what, cpu) && figure(idle, &Measured::wakeups, what, wakes);
            std::string value = bench::format("%.2f%%, %.1f wake-ups/s", cpu, wakes);
            std::vector<std::string> beside;
            if (figure(awake, &Measured::cpu, what, other)) {
                std::string v = bench::format("every step %.2f%%", other);
                if (figure(awake, &Measured::wakeups, what, other)) v += bench::format(", %.0f/s", other);
                beside.push_back(v);
            }
            if (figure(old, &Measured::cpu, what, other)) {
                std::string v = bench::format("before %.2f%%", other);
                if (figure(old, &Measured::wakeups, what, other)) v += bench::format(", %.0f/s", other);
                beside.push_back(v);
            }
            if (!playing && bare.ok) beside.push_back(bench::format("bare %.2f%%", bare.idle_cpu));
            std::string also;
            for (const std::string& b : beside) also += (also.empty() ? "" : "; ") + b;
            if (!also.empty()) value += " (" + also + ")";
            const bool met = playing ? cpu <= 2 : cpu <= 0.1 && wakes <= 1;
            bench::print_figure("CPU while still: " + what, value,
                                playing ? "<= 2% of a core" : "<= 0.1% of a core, <= 1 wake-up/s", met, measured);
        }
    }
    // Gaps and work in motion.
    for (const char* run_name : {"swipes", "openings"}) {
        const Measured* m = find(after, run_name);
        if (!m || !m->ok) continue;
        const Measured* old = find(before, run_name);
        for (const auto& [what, gaps] : m->max_gap) {
            if (what == "drag") continue;
            const long over = count_over(gaps, 25);
            std::string value = bench::format("max %.1f ms, ", max_of(gaps)) + std::to_string(over) + " of " +
                                std::to_string(gaps.size()) + " over 25 ms";
            if (old && old->max_gap.count(what)) {
                const auto& og = old->max_gap.at(what);
                value += bench::format(" (before max %.1f ms, ", max_of(og)) + std::to_string(count_over(og, 25)) +
                         " of " + std::to_string(og.size()) + ")";
            }
            if (what == "swipe" && bare.ok && bare.slides.max_gap.count("swipe"))
                value += bench::format(", bare max %.1f ms", max_of(bare.slides.max_gap.at("swipe")));
            // The targets for motion are the opengl renderer's; the software one's figures are for information.
            const bool targeted = renderer == "opengl";
            if (targeted)
                bench::print_figure("gap between presents, " + what + "s", value, "none over 25 ms", over == 0);
            else
                bench::print_info("gap between presents, " + what + "s", value);
            const double p99 = percentile(m->work.at(what), 99);
            // The median of the frames drawn; most frames of a try are still.
            const double p50 = m->drawn_work.count(what) ? median(m->drawn_work.at(what)) : 0;
            std::string wv = bench::format("p99 %.1f ms (drawn p50 %.1f)", p99, p50);
            if (old && old->work.count(what)) wv += bench::format(" (before %.1f ms)", percentile(old->work.at(what), 99));
            if (what == "swipe" && bare.ok && bare.slides.work.count("swipe"))
                wv += bench::format(", bare %.1f ms", percentile(bare.slides.work.at("swipe"), 99));
            if (targeted)
                bench::print_figure("work a step, " + what + "s", wv, "p99 <= 5 ms", p99 <= 5);
            else
                bench::print_info("work a step, " + what + "s", wv);
            std::string loads = bench::format("%.1f decoded in the frame, ", mean(m->in_frame.at(what))) +
                                bench::format("%.1f uploaded", mean(m->uploaded.at(what)));
            if (old && old->in_frame.count(what))
                loads += bench::format(" (before %.1f decoded, ", mean(old->in_frame.at(what))) +
                         bench::format("%.1f uploaded)", mean(old->uploaded.at(what)));
            bench::print_info("images loaded per " + what, loads);
        }
    }
    if (const Measured* m = find(after, "drags"); m && m->ok && m->drawn_work.count("drag")) {
        const Measured* old = find(before, "drags");
        const double p95 = percentile(m->drawn_work.at("drag"), 95);
        const int skipped = m->caught_up.count("drag") ? m->caught_up.at("drag") : 0;
        std::string value = bench::format("p95 %.1f ms (p50 %.1f), ", p95, median(m->drawn_work.at("drag"))) +
                            std::to_string(skipped) + " steps skipped";
        if (old && old->ok && old->drawn_work.count("drag")) {
            value += bench::format(" (before p95 %.1f ms, p50 %.1f, ", percentile(old->drawn_work.at("drag"), 95),
                                   median(old->drawn_work.at("drag"))) +
                     std::to_string(old->caught_up.count("drag") ? old->caught_up.at("drag") : 0) + " skipped)";
        }
        // The drag's target is the software renderer's.
        if (renderer == "software")
            bench::print_figure("drag of hadith 24 (8 drags)", value, "p95 work <= 8 ms, no step skipped",
                                p95 <= 8 && skipped == 0);
        else
            bench::print_info("drag of hadith 24 (8 drags)", value);
    }
    if (const Measured* m = find(after, "walk"); m && m->ok && bare.ok) {
        const Measured* old = find(before, "walk");
        const double ratio = static_cast<double>(m->peak_rss_kb) / static_cast<double>(bare.idle_rss_kb);
        std::string value = bench::format("%.2fx (%.0f MiB / ", ratio, m->peak_rss_kb / 1024.0) +
                            bench::format("bare %.0f MiB)", bare.idle_rss_kb / 1024.0);
        if (old && old->ok)
            value += bench::format(" (before %.2fx, ", static_cast<double>(old->peak_rss_kb) / bare.idle_rss_kb) +
                     bench::format("%.0f MiB)", old->peak_rss_kb / 1024.0);
        // The target is the opengl renderer's, whose bare window holds Mesa's
        // CPU renderer; a bare software window holds next to nothing, so
        // there the ratio measures the app's own memory against almost none.
        if (renderer == "opengl")
            bench::print_figure("peak RSS, walk of all 42 / bare SDL window", value, "<= 1.35x", ratio <= 1.35);
        else
            bench::print_info("peak RSS, walk of all 42 / bare SDL window", value);
    }
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string w; std::getline(s, w, ',');) {
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content, app, before, bare, renderers = "opengl,software", only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        if (std::strcmp(argv[i], "--app") == 0) app = argv[i + 1];
        if (std::strcmp(argv[i], "--before") == 0) before = argv[i + 1];
        if (std::strcmp(argv[i], "--bare") == 0) bare = argv[i + 1];
        if (std::strcmp(argv[i], "--renderers") == 0) renderers = argv[i + 1];
        if (std::strcmp(argv[i], "--scripts") == 0) only = argv[i + 1];
    }
    if (content.empty() || app.empty() || bare.empty()) {
        std::fprintf(stderr, "usage: window_bench --content DIR --app BIN --bare BIN [--before BIN] [--renderers LIST]"
                             " [--scripts idle,swipes,openings,drags,walk]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("Real window: no display; not measured\n");
        return 0;
    }
    testing_support::TempDir scratch;
    struct Script {
        std::string name;
        Plan plan;
        const char* settings;
        bool realtime;
    };
    const std::vector<Script> scripts{{"idle", idle_plan(), tour_done_looping, true},
                                      {"swipes", swipes_plan(20), tour_done, true},
                                      {"openings", openings_plan(14), tour_done, true},
                                      {"drags", drags_plan(8), tour_done, true},
                                      {"walk", walk_plan(), tour_done, false}};
    std::printf("Real window (DISPLAY %s): scripts played at 60 steps a second, figures from the frame log "
                "(still screens: read from outside the app every 20 ms)%s\n",
                std::getenv("DISPLAY"), before.empty() ? "" : "; before: the --before build, script by script in turn");
    for (const std::string& renderer : split(renderers)) {
        const Setup s{content, renderer, scratch.path()};
        std::map<std::string, Measured> after_runs, before_runs;
        // The older build and this one take turns script by script.
        const std::vector<std::string> chosen = split(only);
        for (const Script& sc : scripts) {
            if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), sc.name) == chosen.end()) continue;
            if (!before.empty()) before_runs[sc.name] = play(before, s, sc.plan, sc.settings, sc.realtime, "b_" + sc.name);
            after_runs[sc.name] = play(app, s, sc.plan, sc.settings, sc.realtime, "a_" + sc.name);
            // The still screens once more with every step run, as the app ran before it slept.
            if (sc.name == "idle")
                after_runs["idle, every step"] =
                    play(app, s, sc.plan, sc.settings, sc.realtime, "e_" + sc.name, {"--every-step"});
        }
        const BareFigures bare_figures = measure_bare(bare, s, 20);
        if (!bare_figures.ok) std::printf("  (the bare-SDL reference did not run on %s)\n", renderer.c_str());
        report(renderer, after_runs, before_runs, bare_figures);
    }
    return 0;
}
