// The stepped movement shared by figures, particles, droplets and chunks, and the tile codes
// that stop each of them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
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

// The codes at the edges of the tile classes, each in a tile of its own with open air around it.
// As signed characters 97 to 127 are solid for figures, droplets and chunks, 91 to 127 block
// particles, and the bytes 128 to 255 are negative: empty, like 0.
struct tile_class {
    int code;
    bool solid;     // figures, droplets, chunks
    bool blocking;  // particles
};
const tile_class CLASSES[] = {
    {0, false, false},   {90, false, false}, {91, false, true},   {96, false, true},
    {97, true, true},    {122, true, true},  {123, true, true},   {126, true, true},
    {127, true, true},   {128, false, false}, {200, false, false}, {255, false, false},
};
const int CLASS_COUNT = sizeof CLASSES / sizeof CLASSES[0];
const int CLASS_ROW = 10;
const int CLASS_TOP = CLASS_ROW * TILE_SIZE;  // 160
const int CLASS_BOTTOM = CLASS_TOP + TILE_SIZE - 1;

int class_column(int i) { return 2 + 3 * i; }
int class_left(int i) { return class_column(i) * TILE_SIZE; }
int class_right(int i) { return class_left(i) + TILE_SIZE - 1; }

// The map is written as a file and read by the game's own reader, so that every code reaches
// the grid the way a byte of a map file does. Codes up to 'z' need images: all 26 are listed.
class TileClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_world();
        write_tile_image("test_sweep_tile.bmp", 40, 120, 200);
        const int columns = 40, rows = 30;
        std::string grid(columns * rows, '.');
        grid[0] = 'A';
        for (int i = 0; i < CLASS_COUNT; ++i)
            grid[CLASS_ROW * columns + class_column(i)] = (char)CLASSES[i].code;
        std::string text = "640 480\n0 0 0\n26";
        for (int i = 0; i < 26; ++i) text += " test_sweep_tile.bmp";
        text += "\n" + grid;

        char path[] = "/tmp/voskar_tile_classes_XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const ssize_t written = write(fd, text.data(), text.size());
        close(fd);
        const bool loaded = written == (ssize_t)text.size() && map.load(path);
        unlink(path);
        ASSERT_EQ((ssize_t)text.size(), written);
        ASSERT_TRUE(loaded) << map.get_error();
        for (int i = 0; i < CLASS_COUNT; ++i)
            ASSERT_EQ((signed char)CLASSES[i].code, map.get_map(class_left(i), CLASS_TOP)) << CLASSES[i].code;
    }
    void TearDown() override { reset_world(); }
};

// The four probes of a mover with a w x h footprint that touches tile i from each side.
template <class T>
void expect_probes(T& m, int w, int h, int i, bool solid, const char* name)
{
    const int code = CLASSES[i].code;
    const float left = (float)class_left(i), right = (float)class_right(i);
    m.x = left;
    m.y = (float)(CLASS_TOP - h);
    EXPECT_EQ(solid, m.down()) << name << " on code " << code;
    m.y = (float)(CLASS_BOTTOM + 1);
    EXPECT_EQ(solid, m.up()) << name << " under code " << code;
    m.x = left - w;
    m.y = (float)CLASS_TOP;
    EXPECT_EQ(solid, m.right()) << name << " left of code " << code;
    m.x = right + 1;
    EXPECT_EQ(solid, m.left()) << name << " right of code " << code;
}

TEST_F(TileClasses, FiguresDropletsAndChunksAreBlockedBy97To127)
{
    players[1].init(2, false);
    for (int i = 0; i < CLASS_COUNT; ++i) {
        expect_probes(players[1], FIGURE_WIDTH, FIGURE_HEIGHT, i, CLASSES[i].solid, "figure");
        blood[0].init(0, 0);
        expect_probes(blood[0], 2, 2, i, CLASSES[i].solid, "droplet");
        flesh[0].init(0, 0);
        expect_probes(flesh[0], 5, 5, i, CLASSES[i].solid, "chunk");
    }
}

TEST_F(TileClasses, ParticlesAreStoppedBy91To127)
{
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const int code = CLASSES[i].code;
        const bool blocks = CLASSES[i].blocking;
        const float left = (float)class_left(i), right = (float)class_right(i);
        struct start {
            const char* what;
            float x, y, vx, vy;
            bool sideways;  // stopped, it loses vx; stopped on y, it loses vy (and vx)
        } starts[] = {
            {"falling onto", left + 3, CLASS_TOP - 1, 0, 0.5f, false},
            {"rising into", left + 3, CLASS_BOTTOM + 2, 0, -2, false},
            {"moving right into", left - 2, CLASS_TOP + 3, 2, 0, true},
            {"moving left into", right + 2, CLASS_TOP + 3, -2, 0, true},
        };
        for (const start& s : starts) {
            cparticle& p = particles[0];
            p.init(0, 0);
            p.x = s.x;
            p.y = s.y;
            p.vx = s.vx;
            p.vy = s.vy;
            p.update();
            EXPECT_EQ(blocks, (s.sideways ? p.vx : p.vy) == 0) << s.what << " code " << code;
            EXPECT_TRUE(p.get_active());
        }
    }
}

}  // namespace
