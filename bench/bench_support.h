#ifndef VOSKAR_BENCH_SUPPORT_H
#define VOSKAR_BENCH_SUPPORT_H

// Shared by the benchmark programs: start-up in the build folder, the counter that puts each
// measurement against the 10 ms tick, and a summary printed after the runs.

#include <benchmark/benchmark.h>

#include "cbase.h"

// One logic tick at 100 updates a second.
const double TICK_SECONDS = 0.01;

// A connection that takes every text and hands out none, so a tick's network steps cost what
// they cost with nothing on the wire. It counts the texts written to it.
class quiet_connection : public cbase {
public:
    bool connected() override { return true; }
    void write_packet(int, const char*) override { ++written; }
    void update() override {}
    int read_packet(char*) override { return 0; }
    long written = 0;
};

// Adds the counter "tick_fraction": the time of one iteration divided by the tick.
void report_tick_fraction(benchmark::State& state);

// Changes into the build folder, starts Allegro without a display at 32-bit colour, runs the
// benchmarks chosen on the command line and prints one summary line per benchmark.
int run_benchmarks(int argc, char** argv);

#endif
