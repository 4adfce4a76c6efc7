// The stepped movement shared by figures, particles, droplets and chunks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "harness.h"
#include "sweep.h"

namespace {

const double NO_UPPER = 1e30;
const double NO_LOWER = -1e30;
const float NEVER = 1e30f;

struct sweep_case {
    const char* what;
    float p;
    float v;
    double upper;
    double lower;
    float forward_from;  // the forward probe turns true once p is at or above this
    float back_from;     // the back probe turns true once p is at or below this
    std::vector<float> probed;  // where the leading probe was asked, in order
    float end;
    bool reached;
};

TEST(Sweep, StepsProbesAndOutcomes)
{
    const float huge = 1e9f;
    ASSERT_EQ(huge, huge + 1.0f) << "pick a position that one pixel does not change";
    const sweep_case cases[] = {
        {"short step lands on the target", 10.0f, 0.3f, NO_UPPER, NO_LOWER, NEVER, -NEVER, {10.0f}, 10.3f, true},
        {"whole pixels back, then the rest", 10.0f, -2.5f, NO_UPPER, NO_LOWER, NEVER, -NEVER, {10, 9, 8}, 7.5f,
         true},
        {"forward probe stops it", 10.0f, 3.0f, NO_UPPER, NO_LOWER, 11.0f, -NEVER, {10, 11}, 11.0f, false},
        {"back probe stops it", 10.0f, -3.0f, NO_UPPER, NO_LOWER, NEVER, 9.0f, {10, 9}, 9.0f, false},
        {"already at the upper bound", 10.0f, 1.0f, 10.0, NO_LOWER, NEVER, -NEVER, {}, 10.0f, false},
        {"already above the upper bound", 12.0f, 1.0f, 10.0, NO_LOWER, NEVER, -NEVER, {}, 12.0f, false},
        {"a fraction past the upper bound", 9.5f, 3.5f, 10.0, NO_LOWER, NEVER, -NEVER, {9.5f}, 10.5f, false},
        {"a fraction past the lower bound", 0.5f, -3.0f, NO_UPPER, -1.0, NEVER, -NEVER, {0.5f, -0.5f}, -1.5f,
         false},
        {"whole steps stop on the bound", 3.0f, 5.0f, 5.0, NO_LOWER, NEVER, -NEVER, {3, 4}, 5.0f, false},
        {"too small to move the float", 1000.0f, 1e-6f, NO_UPPER, NO_LOWER, NEVER, -NEVER, {}, 1000.0f, true},
        {"a pixel lost in rounding, forward", huge, 1e3f, NO_UPPER, NO_LOWER, NEVER, -NEVER, {huge}, huge, false},
        {"a pixel lost in rounding, back", -huge, -1e3f, NO_UPPER, NO_LOWER, NEVER, -NEVER, {-huge}, -huge, false},
    };
    for (const sweep_case& c : cases) {
        float p = c.p;
        std::vector<float> forward_at, back_at;
        bool reached = sweep(
            p, c.v, c.upper, c.lower,
            [&] {
                forward_at.push_back(p);
                return p >= c.forward_from;
            },
            [&] {
                back_at.push_back(p);
                return p <= c.back_from;
            });
        EXPECT_EQ(c.end, p) << c.what;
        EXPECT_EQ(c.reached, reached) << c.what;
        EXPECT_EQ(c.probed, c.v > 0 ? forward_at : back_at) << c.what;
        EXPECT_TRUE(c.v > 0 ? back_at.empty() : forward_at.empty()) << c.what << ": the wrong probe was asked";
    }
}

// A mover whose velocity on an axis is exactly zero, of either sign, skips that axis: its
// position, its exit test and its stop reaction. Each starts on its left exit bound, where a
// sweep of x followed by the exit test would retire it.
TEST(Sweep, ZeroVelocitySkipsTheAxisOfEveryMover)
{
    reset_world();
    load_fixture_map("map_effects.quil");
    for (float zero : {0.0f, -0.0f}) {
        particles[0].init(0, 0);
        particles[0].x = -1.0f;
        particles[0].y = 100.0f;
        particles[0].vx = zero;
        particles[0].vy = 0.0f;
        particles[0].update();
        EXPECT_TRUE(particles[0].get_active());
        EXPECT_EQ(-1.0f, particles[0].x);
        EXPECT_EQ(std::signbit(zero), std::signbit(particles[0].vx));

        blood[0].init(0, 0);
        blood[0].x = -2.0f;
        blood[0].y = 100.0f;
        blood[0].vx = zero;
        blood[0].vy = 0.0f;
        blood[0].update();
        EXPECT_TRUE(blood[0].get_active());
        EXPECT_EQ(-2.0f, blood[0].x);

        flesh[0].init(0, 0);
        flesh[0].x = -5.0f;
        flesh[0].y = 100.0f;
        flesh[0].vx = zero;
        flesh[0].vy = 1.0f;
        flesh[0].update();
        EXPECT_TRUE(flesh[0].get_active());
        EXPECT_EQ(-5.0f, flesh[0].x);
    }
    map.deinit();
}

}  // namespace
