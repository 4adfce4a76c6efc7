#ifndef VOSKAR_BENCH_SUPPORT_H
#define VOSKAR_BENCH_SUPPORT_H

// Shared by the benchmark programs: start-up in the build folder, the counter that puts each
// measurement against the 10 ms tick, and a summary printed after the runs.

#include <benchmark/benchmark.h>

// One logic tick at 100 updates a second.
const double TICK_SECONDS = 0.01;

// Adds the counter "tick_fraction": the time of one iteration divided by the tick.
void report_tick_fraction(benchmark::State& state);

// Changes into the build folder, starts Allegro without a display at 32-bit colour, runs the
// benchmarks chosen on the command line and prints one summary line per benchmark.
int run_benchmarks(int argc, char** argv);

#endif
