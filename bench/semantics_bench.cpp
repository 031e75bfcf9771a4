// The semantic layer's cost: the whole app on the headless backends, with
// the demo pack's words, walked through every screen by touches and keys;
// after each step that changed something the tree is worked out again
// (app::Semantics::update), written as the browser's layer reads it
// (app::semantic_json) when it differs, and the live region's words taken,
// as the browser's run loop does (and after the still step that ends a
// motion, whose places were held back). Each step's own work (App::frame(false))
// and the layer's are timed apart, step by step, in one run; at rest the
// layer is asked nothing, which the still steps of a rest count. Each tree
// told is also turned into the desktop's accessibility objects and the
// events of its change (app::atspi::Objects::update), as the desktop's
// screen reader's bus thread does, timed apart.
//
//   semantics_bench --content DIR [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/atspi_objects.h"
#include "app/semantics.h"
#include "figures.h"
#include "support/app_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::InputEvent;
using Type = platform::InputEvent::Type;

constexpr double target_p99_ms = 0.3;

class Walk {
public:
    explicit Walk(testing_support::AppHarness& h) : h_(h) {}

    void step() {
        app::App& app = h_.app();
        const Clock::time_point t0 = Clock::now();
        app.frame(false);
        const Clock::time_point t1 = Clock::now();
        // A still step asks the layer nothing, unless it holds back places
        // that moved until now: they are told at rest.
        if (app.still()) ++still_;
        if (app.still() && !semantics_.holding()) return;
        const bool changed = semantics_.update(app, app.keyboard_focus());
        if (changed) {
            json_ = app::semantic_json(semantics_.tree(), semantics_.version(), &semantics_.before());
            ++trees_;
        }
        said_ = semantics_.take_message();
        const Clock::time_point t2 = Clock::now();
        step_ms_.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        layer_ms_.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        if (!changed) return;
        events_ += objects_.update(semantics_.tree()).size();
        bus_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t2).count());
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void input(Type type, double x, double y) {
        h_.app().queue_input({type, x, y});
        step();
    }
    void tap(const std::string& kind) {
        const scene::Element* e = h_.scene().find(kind);
        if (!e) {
            missed_.push_back(kind);
            return;
        }
        const double x = e->x + e->width / 2.0, y = e->y + e->height / 2.0;
        input(Type::press, x, y);
        input(Type::release, x, y);
        steps(30);
    }
    void key(platform::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            h_.app().queue_input(InputEvent::of_key(k));
            steps(3);
        }
    }
    void drag(double x0, double y0, double x1, double y1) {
        input(Type::press, x0, y0);
        for (int i = 1; i <= 8; ++i) input(Type::move, x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        input(Type::release, x1, y1);
        steps(30);
    }

    // Every screen: the list, a hadith with the tour, play, pause, segments,
    // the translation, swipes, a page in three parts dragged, a favourite,
    // the favourites screen, the intro and contact, and the keyboard's focus.
    void round() {
        tap("btn_start");
        tap("btn_hadith05");
        // The tour on the first round: a touch on the page for each of its steps.
        for (int i = 0; i < 7; ++i) {
            input(Type::press, 360, 500);
            input(Type::release, 360, 500);
            steps(20);
        }
        steps(60);
        tap("btn_play_all");
        tap("pause");
        tap("btn_play_all");
        tap("stop");
        for (int i = 0; i < 3; ++i) tap("btn_play_next");
        tap("btn_play_previous");
        tap("stop");
        tap("eng_trans");
        tap("arabic_trans");
        drag(560, 500, 160, 500);
        drag(560, 500, 160, 500);
        drag(160, 500, 560, 500);
        tap(h_.scene().find("btn_favourite") ? "btn_favourite" : "btn_favourite_1");
        tap("hadith_selection");
        tap("btn_hadith24");
        drag(360, 800, 360, 300);
        drag(360, 300, 360, 900);
        key(platform::Key::focus_next, 6);
        key(platform::Key::activate);
        key(platform::Key::focus_previous, 2);
        tap("btn_menu");
        tap("btn_favourites");
        tap("btn_menu");
        tap("btn_intro");
        drag(360, 800, 360, 300);
        tap("btn_menu");
        tap("btn_contact");
        tap("btn_menu");
    }

    std::vector<double> step_ms_, layer_ms_, bus_ms_;
    long still_ = 0, trees_ = 0;
    std::size_t events_ = 0;
    std::vector<std::string> missed_;

private:
    testing_support::AppHarness& h_;
    app::Semantics semantics_;
    app::atspi::Objects objects_{"bench"};
    std::string json_, said_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::string content;
    int rounds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    if (content.empty()) {
        std::fprintf(stderr, "usage: semantics_bench --content DIR [--rounds N]\n");
        return 2;
    }
    // The tour due on the first round, done after it: both kinds of screen are walked.
    testing_support::AppHarness h("[settings]\nloop = 0\ntool_tip = 1\n");
    h.pack().words() = content::PackWords(content);
    if (!h.pack().words().present()) {
        std::fprintf(stderr, "%s: the pack has no words\n", content.c_str());
        return 1;
    }
    Walk walk(h);
    walk.steps(2);
    for (int r = 0; r < rounds; ++r) walk.round();
    // At rest: ten seconds of steps with nothing to do.
    const long still_before = walk.still_;
    const std::size_t changed_before = walk.layer_ms_.size();
    walk.steps(600);
    const long rest_still = walk.still_ - still_before;
    const std::size_t rest_changed = walk.layer_ms_.size() - changed_before;

    const double layer_p50 = percentile(walk.layer_ms_, 0.5), layer_p99 = percentile(walk.layer_ms_, 0.99);
    const double step_p50 = percentile(walk.step_ms_, 0.5), step_p99 = percentile(walk.step_ms_, 0.99);
    std::printf("Semantic layer (%d rounds of a walk of every screen, %zu changed steps, %ld trees told, %ld still "
                "steps not asked%s):\n",
                rounds, walk.layer_ms_.size(), walk.trees_, walk.still_,
                walk.missed_.empty() ? "" : (", no control for a tap on " + walk.missed_.front()).c_str());
    bench::print_figure("layer per changed step, p99", bench::format("%.3f ms (p50 %.3f ms)", layer_p99, layer_p50),
                        "< 0.3 ms", layer_p99 < target_p99_ms);
    bench::print_info("the step's own work, the same steps", bench::format("p99 %.3f ms, p50 %.3f ms", step_p99, step_p50));
    bench::print_info("layer / step, p99", bench::format("%.2f", step_p99 > 0 ? layer_p99 / step_p99 : 0));
    const double bus_p50 = percentile(walk.bus_ms_, 0.5), bus_p99 = percentile(walk.bus_ms_, 0.99);
    bench::print_figure("desktop bus objects per tree told, p99",
                        bench::format("%.3f ms (p50 %.3f ms)", bus_p99, bus_p50), "< 0.3 ms", bus_p99 < target_p99_ms);
    bench::print_info("events of those trees", bench::format("%.0f for %.0f trees", double(walk.events_), double(walk.trees_)));
    bench::print_figure("at rest: steps that asked the layer", bench::format("%.0f of 600", double(rest_changed)),
                        "0", rest_changed == 0 && rest_still == 600);
    return walk.missed_.empty() ? 0 : 1;
}
