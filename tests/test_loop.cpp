#include <gtest/gtest.h>

#include <string>

#include "globals.h"
#include "loop.h"

// The sleep stands in for the timer: each millisecond slept, the test decides what is owed.
TEST(fixed_rate_loop, a_pass_runs_every_owed_update_then_one_draw)
{
    logic = 3;
    std::string trace;
    int sleeps = 0;
    run_pass([&] { trace += 'u'; }, [&] { trace += 'd'; },
             [&] {
                 ++sleeps;
                 if (sleeps == 5) logic.fetch_add(1);
             });
    EXPECT_EQ(trace, "uuud");
    EXPECT_EQ(sleeps, 5);
    EXPECT_EQ(logic.load(), 1);  // the tick owed at the end of the pass is kept for the next
    logic = 0;
}

TEST(fixed_rate_loop, ticks_owed_during_updates_are_worked_off_before_the_draw)
{
    logic = 1;
    std::string trace;
    int updates = 0;
    run_pass(
        [&] {
            trace += 'u';
            // A slow update: two more ticks come due while it runs.
            if (++updates == 1) logic.fetch_add(2);
        },
        [&] { trace += 'd'; }, [&] { logic.fetch_add(1); });
    EXPECT_EQ(trace, "uuud");
    EXPECT_EQ(logic.load(), 1);
    logic = 0;
}

TEST(fixed_rate_loop, a_pass_with_nothing_owed_draws_once_and_waits)
{
    logic = 0;
    std::string trace;
    run_pass([&] { trace += 'u'; }, [&] { trace += 'd'; }, [&] { logic.fetch_add(1); });
    EXPECT_EQ(trace, "d");
    EXPECT_EQ(logic.load(), 1);
    logic = 0;
}
