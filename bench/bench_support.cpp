#include "bench_support.h"

#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct summary_line {
    std::string name;
    double seconds_per_iteration;
};

// The console report as usual, and afterwards one line per benchmark in the tick's terms.
class tick_reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a log or a pipe gets plain text.
    tick_reporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The tick fraction is an inverted rate, which the console would print with a unit of
        // seconds; it is a plain share of the tick.
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            auto found = run.counters.find("tick_fraction");
            if (found != run.counters.end()) found->second.flags = benchmark::Counter::kDefaults;
        }
        benchmark::ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            // Single runs, and of repeated runs the median.
            bool single = run.run_type == Run::RT_Iteration;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            lines.push_back({run.benchmark_name(), run.real_accumulated_time / (double)run.iterations});
        }
    }

    void Finalize() override
    {
        for (const summary_line& line : lines) {
            double micros = line.seconds_per_iteration * 1e6;
            double percent = 100.0 * line.seconds_per_iteration / TICK_SECONDS;
            printf("summary: %-40s %12.3f us = %9.4f %% of the 10 ms tick\n", line.name.c_str(), micros, percent);
        }
        fflush(stdout);
    }

private:
    std::vector<summary_line> lines;
};

}  // namespace

void report_tick_fraction(benchmark::State& state)
{
    // Inverted rate: elapsed seconds / (0.01 x iterations), the share of one tick per iteration.
    state.counters["tick_fraction"] = benchmark::Counter(
        TICK_SECONDS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int run_benchmarks(int argc, char** argv)
{
    // The game reads its images, sounds and map relative to the working directory.
    if (chdir(VOSKAR_BUILD_DIR) != 0) {
        fprintf(stderr, "cannot change into the build folder %s\n", VOSKAR_BUILD_DIR);
        return EXIT_FAILURE;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "cannot start Allegro: %s\n", allegro_error);
        return EXIT_FAILURE;
    }
    set_color_depth(32);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    tick_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
