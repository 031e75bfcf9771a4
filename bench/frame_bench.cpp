// Frame step of the whole app on the headless backends, undrawn, in the
// busiest reader states; each figure is also given as a share of the 16.7 ms
// frame budget at 60 frames per second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "figures.h"
#include "scenarios.h"
#include "support/app_harness.h"

namespace {

constexpr double frame_budget_ns = 1e9 / 60.0;

void run_scenario(benchmark::State& state, const bench::Scenario& scenario) {
    auto harness = std::make_unique<testing_support::AppHarness>();
    bench::Driver driver(harness->app(), false);
    if (!scenario.enter(driver)) {
        state.SkipWithError(("state not reached: " + scenario.description).c_str());
        return;
    }
    // One cycle with its checks, so that what is timed is the state meant.
    for (int i = 0; i < scenario.cycle; ++i) {
        scenario.step(driver, i);
        driver.frame();
        if (scenario.check && !scenario.check(driver, i)) {
            state.SkipWithError(("state not kept: " + scenario.description).c_str());
            return;
        }
    }
    int i = 0;
    for (auto _ : state) {
        scenario.step(driver, i);
        driver.frame();
        i = (i + 1) % scenario.cycle;
    }
    state.SetLabel(scenario.description);
}

// Keeps each run's time per frame for the summary with the targets.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is read in logs as often as on a terminal.
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration && r.aggregate_name != "median") continue;
            Entry& e = results_[r.run_name.function_name];
            e.skipped = r.error_occurred;
            e.error = r.error_message;
            if (!r.error_occurred) e.ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        }
    }
    void print_summary() const {
        std::printf("\nFrame step (App::frame(false), headless backends):\n");
        for (const auto& [name, e] : results_) {
            if (e.skipped) {
                bench::print_figure(name, "not measured: " + e.error, "< 1% of 16.7 ms", false, false);
                continue;
            }
            const double share = 100.0 * e.ns / frame_budget_ns;
            bench::print_figure("frame step " + name, bench::format("%.1f us = %.3f%% of budget", e.ns / 1e3, share),
                                "< 1% of 16.7 ms", share < 1.0);
        }
    }

private:
    struct Entry {
        double ns = 0;
        bool skipped = false;
        std::string error;
    };
    std::map<std::string, Entry> results_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<bench::Scenario> all = bench::scenarios();
    for (const bench::Scenario& s : all) {
        benchmark::RegisterBenchmark(("frame_step/" + s.name).c_str(),
                                     [&s](benchmark::State& st) { run_scenario(st, s); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
