// The three debris effects: map particles, blood droplets and flesh chunks.
//
// map_effects.quil is 640 x 480 of open air with, in invisible solid walls ('~'), a floor at
// x 160..239 whose top is y 320, a ceiling at x 160..239 whose bottom is y 175 and a wall at
// x 400..415, y 80..255; and a ledge of '[' at x 480..559, top y 320, that stops particles only.

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "harness.h"

namespace {

const float FLOOR_TOP = 320;
const float CEILING_BOTTOM = 175;
const float WALL_LEFT = 400;
const float MAP_W = 640;
const float MAP_H = 480;

enum kind { PARTICLE, BLOOD, FLESH };
const char* const KIND_NAMES[] = {"particle", "droplet", "chunk"};

struct state {
    float x, y, vx, vy;
    bool active;
};

// Starts element 0 of the kind's pool, then puts it where the test wants it.
template <class T>
T& place(T& m, float x, float y, float vx, float vy)
{
    m.init(x, y);
    m.x = x;
    m.y = y;
    m.vx = vx;
    m.vy = vy;
    return m;
}

template <class T>
state run(T& m, int updates)
{
    for (int i = 0; i < updates; ++i) m.update();
    return {m.x, m.y, m.vx, m.vy, m.get_active()};
}

state run(kind k, float x, float y, float vx, float vy, int updates = 1)
{
    switch (k) {
    case PARTICLE: return run(place(particles[0], x, y, vx, vy), updates);
    case BLOOD: return run(place(blood[0], x, y, vx, vy), updates);
    default: return run(place(flesh[0], x, y, vx, vy), updates);
    }
}

enum side { UP, DOWN, RIGHT, LEFT };
const char* const SIDE_NAMES[] = {"up", "down", "right", "left"};

// One probe of a droplet or a chunk.
template <class T>
bool ask(T& m, side s)
{
    switch (s) {
    case UP: return m.up();
    case DOWN: return m.down();
    case RIGHT: return m.right();
    default: return m.left();
    }
}

float tenths(int r, int spread) { return (float)((r % spread - spread / 2) / 10.0); }

// A seed whose random number at index i has the wanted parity.
unsigned seed_with(int i, bool even)
{
    for (unsigned seed = 1; seed < 1000; ++seed) {
        if ((rand_sequence(seed, i + 1)[i] % 2 == 0) == even) return seed;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_world();
        load_fixture_map("map_effects.quil");
    }
    void TearDown() override { map.deinit(); }
};

TEST_F(EffectsTest, InitDrawsItsRandomNumbersInOrder)
{
    for (unsigned seed : {1u, 2u, 77u, 1234u}) {
        std::vector<int> r = rand_sequence(seed, 4);

        srand(seed);
        particles[3].init(3.5f, 4.5f);
        EXPECT_EQ(r[3], rand()) << "a particle takes three numbers";
        EXPECT_EQ(tenths(r[0], 11), particles[3].vx);
        EXPECT_EQ(tenths(r[1], 11), particles[3].vy);
        EXPECT_EQ((r[2] & 1) != 0, particles[3].variant);
        EXPECT_EQ(50, particles[3].life);
        EXPECT_TRUE(particles[3].active);
        EXPECT_EQ(3.5f, particles[3].x);
        EXPECT_EQ(4.5f, particles[3].y);

        srand(seed);
        blood[3].init(3.5f, 4.5f);
        EXPECT_EQ(r[3], rand()) << "a droplet takes three numbers";
        EXPECT_EQ(tenths(r[0], 11), blood[3].vx);
        EXPECT_EQ(tenths(r[1], 11), blood[3].vy);
        EXPECT_EQ((r[2] & 1) != 0, blood[3].variant);
        EXPECT_EQ(200, blood[3].life);
        EXPECT_TRUE(blood[3].get_active());

        srand(seed);
        flesh[3].angle = 9;
        flesh[3].init(3.5f, 4.5f);
        EXPECT_EQ(r[2], rand()) << "a chunk takes two numbers";
        EXPECT_EQ(tenths(r[0], 101), flesh[3].vx);
        EXPECT_EQ(tenths(r[1], 101), flesh[3].vy);
        EXPECT_EQ(0.0f, flesh[3].angle);
        EXPECT_TRUE(flesh[3].active);
    }
}

TEST_F(EffectsTest, ParticlesAndDropletsLiveTheirUpdates)
{
    // Resting on the floor, so nothing but the lifetime can retire them.
    cparticle& p = place(particles[0], 200, 310, 0, 0);
    EXPECT_TRUE(run(p, 50).active);
    EXPECT_EQ(FLOOR_TOP - 1, (int)p.y) << "a particle lies on the row above the floor";
    EXPECT_FALSE(run(p, 1).active);

    cblood& b = place(blood[0], 200, 300, 0, 0);
    EXPECT_TRUE(run(b, 200).active);
    EXPECT_EQ(FLOOR_TOP - 2, (int)b.y) << "a droplet's bottom row lies above the floor";
    EXPECT_FALSE(run(b, 1).active);

    // Inactive elements are not updated.
    const float resting_y = b.y;
    b.vy = 3;
    run(b, 5);
    EXPECT_EQ(resting_y, b.y);
    place(particles[1], 300, 100, 0.5f, 0.5f).reset();
    run(particles[1], 1);
    EXPECT_EQ(300.0f, particles[1].x);
}

TEST_F(EffectsTest, SticksOnTheFloorAndUnderTheCeiling)
{
    for (kind k : {PARTICLE, BLOOD}) {
        const float size = k == PARTICLE ? 1 : 2;
        const char* name = KIND_NAMES[k];

        // Falling with a sideways drift onto the floor: both speeds are lost and it stays put.
        state landed = run(k, 200, 300, 0.3f, 0, 30);
        EXPECT_TRUE(landed.active) << name;
        EXPECT_EQ(FLOOR_TOP - size, (float)(int)landed.y) << name;
        EXPECT_EQ(0.0f, landed.vx) << name;
        EXPECT_EQ(0.0f, landed.vy) << name;

        // Rising into the ceiling: both speeds are lost; next update gravity alone pulls it down.
        state hit = run(k, 200, 178, 0.2f, -3, 1);
        EXPECT_EQ(CEILING_BOTTOM + 1, hit.y) << name;
        EXPECT_EQ(0.0f, hit.vx) << name;
        EXPECT_EQ(0.0f, hit.vy) << name;
        state falls = k == PARTICLE ? run(particles[0], 1) : run(blood[0], 1);
        EXPECT_EQ(hit.x, falls.x) << name;
        EXPECT_EQ((float)0.15, falls.vy) << name;
        EXPECT_EQ((float)(hit.y + (double)(float)0.15), falls.y) << name;
    }
}

TEST_F(EffectsTest, AWallTakesOnlyTheHorizontalSpeed)
{
    const float vy = (float)(0 + 0.15);
    struct wall_case {
        kind k;
        float end_x;
    };
    for (const wall_case& c : {wall_case{PARTICLE, WALL_LEFT - 1}, wall_case{BLOOD, WALL_LEFT - 2}}) {
        state s = run(c.k, 394, 150, 8, 0);
        EXPECT_EQ(c.end_x, s.x) << KIND_NAMES[c.k];
        EXPECT_EQ(0.0f, s.vx) << KIND_NAMES[c.k];
        EXPECT_EQ(vy, s.vy) << KIND_NAMES[c.k];
        EXPECT_EQ((float)(150 + (double)vy), s.y) << KIND_NAMES[c.k];
    }

    // A chunk turns back at 70 %, and the same update's fall already uses the reduced vy.
    state s = run(FLESH, 394, 150, 8, 0);
    const float bounced_vy = (float)(vy * 0.7);
    EXPECT_EQ(WALL_LEFT - 5, s.x);
    EXPECT_EQ((float)(8 * -0.7), s.vx);
    EXPECT_EQ(bounced_vy, s.vy);
    EXPECT_EQ((float)(150 + (double)bounced_vy), s.y);

    // Moving left, every kind stops with its left column just right of the wall's face (x 415).
    for (kind k : {PARTICLE, BLOOD, FLESH}) {
        state left = run(k, 421, 150, -8, 0);
        EXPECT_EQ(WALL_LEFT + 16, left.x) << KIND_NAMES[k];
        EXPECT_EQ(k == FLESH ? (float)(-8 * -0.7) : 0.0f, left.vx) << KIND_NAMES[k];
    }
}

// A droplet's or a chunk's probe asks the two end pixels of the row or column beside it, and
// either alone finds the tile. Each case puts exactly one of them on the floor, the ceiling or
// the wall; the far end is X + size - 1 or Y + size - 1, and a pixel further out does not count.
TEST_F(EffectsTest, EitherEndPixelDecidesAProbe)
{
    struct probe_case {
        const char* what;
        side s;
        float x, y;  // in terms of the footprint's size n and far offset f below
        bool solid;
    };
    for (kind k : {BLOOD, FLESH}) {
        const float n = k == BLOOD ? 2 : 5;
        const float f = n - 1;
        const probe_case cases[] = {
            {"floor under the far column only", DOWN, 160 - f, FLOOR_TOP - n, true},
            {"floor one column beyond the far one", DOWN, 160 - n, FLOOR_TOP - n, false},
            {"floor under the near column only", DOWN, 239, FLOOR_TOP - n, true},
            {"ceiling over the far column only", UP, 160 - f, CEILING_BOTTOM + 1, true},
            {"ceiling over the near column only", UP, 239, CEILING_BOTTOM + 1, true},
            {"wall beside the far row only", RIGHT, WALL_LEFT - n, 80 - f, true},
            {"wall one row beyond the far one", RIGHT, WALL_LEFT - n, 80 - n, false},
            {"wall beside the near row only", RIGHT, WALL_LEFT - n, 255, true},
            {"wall's right face by the far row only", LEFT, WALL_LEFT + 16, 80 - f, true},
            {"wall's right face by the near row only", LEFT, WALL_LEFT + 16, 255, true},
        };
        for (const probe_case& c : cases) {
            bool got = k == BLOOD ? ask(place(blood[0], c.x, c.y, 0, 0), c.s)
                                  : ask(place(flesh[0], c.x, c.y, 0, 0), c.s);
            EXPECT_EQ(c.solid, got) << KIND_NAMES[k] << " " << SIDE_NAMES[c.s] << ": " << c.what;
        }
    }
}

// A particle's gravity asks the pixel just below its own, (X, Y + 1).
TEST_F(EffectsTest, AParticleFeelsGravityUnlessThePixelJustBelowBlocks)
{
    // On the floor's top row: no gravity, so it slides on with its horizontal speed.
    state slide = run(PARTICLE, 170, FLOOR_TOP - 1, 0.5f, 0);
    EXPECT_EQ(170.5f, slide.x);
    EXPECT_EQ(0.5f, slide.vx);
    EXPECT_EQ(0.0f, slide.vy);
    EXPECT_EQ(FLOOR_TOP - 1, slide.y);

    // One pixel of air between it and the floor: it falls.
    state fall = run(PARTICLE, 170, FLOOR_TOP - 2, 0, 0);
    EXPECT_EQ((float)0.15, fall.vy);
    EXPECT_EQ((float)(FLOOR_TOP - 2 + (double)(float)0.15), fall.y);
}

// Gravity's 0.15 is added in double precision and the sum rounded once to a float. From 0.2 a
// sum in single precision would round to a different float.
TEST_F(EffectsTest, GravityIsAddedInDoublePrecision)
{
    const float start = 0.2f;
    const float expected = (float)(start + 0.15);
    ASSERT_NE(expected, start + 0.15f) << "pick a speed where the two precisions differ";
    for (kind k : {PARTICLE, BLOOD, FLESH}) {
        state s = run(k, 300, 100, 0, start);
        EXPECT_EQ(expected, s.vy) << KIND_NAMES[k];
        EXPECT_EQ((float)(100 + (double)expected), s.y) << KIND_NAMES[k];
    }
}

// A chunk's bounce multiplies by 0.7 and -0.7 in double precision. The speeds are picked so that
// every product would round to another float in single precision.
TEST_F(EffectsTest, BouncesAreWorkedOutInDoublePrecision)
{
    const float vx = 1.1f;
    ASSERT_NE((float)(vx * -0.7), vx * -0.7f);
    ASSERT_NE((float)(vx * 0.7), vx * 0.7f);

    // Against the wall: from vy 1.0, gravity gives 1.15, which is then kept at 70 %.
    const float wall_vy = (float)(1.0f + 0.15);
    ASSERT_NE((float)(wall_vy * 0.7), wall_vy * 0.7f);
    state wall = run(FLESH, 394, 150, vx, 1.0f);
    ASSERT_EQ(WALL_LEFT - 5, wall.x);
    EXPECT_EQ((float)(vx * -0.7), wall.vx);
    EXPECT_EQ((float)(wall_vy * 0.7), wall.vy);

    // On the floor: from vy 2.0, gravity gives 2.15, which turns back at 70 %.
    const float floor_vy = (float)(2.0f + 0.15);
    ASSERT_NE((float)(floor_vy * -0.7), floor_vy * -0.7f);
    state landed = run(FLESH, 200, FLOOR_TOP - 7, vx, 2.0f);
    ASSERT_EQ(FLOOR_TOP - 5, landed.y);
    EXPECT_EQ((float)(floor_vy * -0.7), landed.vy);
    EXPECT_EQ((float)(vx * 0.7), landed.vx);
}

TEST_F(EffectsTest, LeavesTheMapOnEachSide)
{
    struct exit_case {
        kind k;
        const char* side;
        float x, y, vx, vy;
        bool active;
    };
    std::vector<exit_case> cases;
    const kind kinds[] = {PARTICLE, BLOOD, FLESH};
    const float lower[] = {-1, -2, -5};
    for (kind k : kinds) {
        const float l = lower[k];
        // Left: the sweep keeps stepping while x is above the bound and retires it on the bound.
        cases.push_back({k, "left, onto the bound", l + 0.5f, 240, -0.5f, 0, false});
        cases.push_back({k, "left, short of the bound", l + 0.75f, 240, -0.5f, 0, true});
        cases.push_back({k, "left, past the bound", l + 0.5f, 240, -3, 0, false});
        // Top: gravity makes vy -2.85 first; the sweep stops on the bound.
        cases.push_back({k, "top, onto the bound", 300, l + 2, 0, -3, false});
        cases.push_back({k, "top, short of the bound", 300, l + 3.5f, 0, -3, true});
        // Right and bottom: retired as soon as the position reaches the size.
        cases.push_back({k, "right, onto the width", MAP_W - 0.5f, 240, 0.5f, 0, false});
        cases.push_back({k, "right, short of the width", MAP_W - 0.75f, 240, 0.5f, 0, true});
        cases.push_back({k, "bottom, onto the height", 300, MAP_H - 1, 0, 1, false});
        cases.push_back({k, "bottom, short of the height", 300, MAP_H - 2.5f, 0, 1, true});
    }
    for (const exit_case& c : cases) {
        state s = run(c.k, c.x, c.y, c.vx, c.vy);
        EXPECT_EQ(c.active, s.active) << KIND_NAMES[c.k] << ", " << c.side << ": ended at " << s.x << ", " << s.y;
    }
}

TEST_F(EffectsTest, ALedgeOfStopCodesHoldsParticlesButNotDroplets)
{
    cparticle& p = place(particles[0], 500, 300, 0, 0);
    cblood& b = place(blood[0], 500, 300, 0, 0);
    for (int i = 0; i < 40; ++i) {
        p.update();
        b.update();
    }
    EXPECT_TRUE(p.get_active());
    EXPECT_EQ(FLOOR_TOP - 1, (int)p.y);
    EXPECT_EQ(0.0f, p.vy);
    EXPECT_GT(b.y, FLOOR_TOP + 16) << "the droplet falls through the ledge";
}

TEST_F(EffectsTest, ChunksBounceOffFloorAndCeiling)
{
    // Landing: 6 + 0.15 down, stopped with its bottom row above the floor.
    const float down_vy = (float)(6.0f + 0.15);
    state landed = run(FLESH, 200, 310, 1, 6);
    EXPECT_EQ(FLOOR_TOP - 5, landed.y);
    EXPECT_EQ(201.0f, landed.x);
    EXPECT_EQ((float)(down_vy * -0.7), landed.vy);
    EXPECT_EQ((float)(1.0f * 0.7), landed.vx);
    EXPECT_TRUE(landed.active);

    // Ceiling: the same reversal upward.
    const float up_vy = (float)(-6.0f + 0.15);
    state hit = run(FLESH, 200, 180, -1, -6);
    EXPECT_EQ(CEILING_BOTTOM + 1, hit.y);
    EXPECT_EQ((float)(up_vy * -0.7), hit.vy);
    EXPECT_GT(hit.vy, 0);
    EXPECT_EQ((float)(-1.0f * 0.7), hit.vx);

    // Sliding on the floor with vy 0: no friction, no fall.
    state slide = run(FLESH, 170, FLOOR_TOP - 5, 2, 0);
    EXPECT_EQ(172.0f, slide.x);
    EXPECT_EQ(2.0f, slide.vx);
    EXPECT_EQ(0.0f, slide.vy);
    EXPECT_EQ(FLOOR_TOP - 5, slide.y);
}

TEST_F(EffectsTest, AChunkRestsOnlyOnTheGroundAndBelowTheRestSpeed)
{
    struct rest_case {
        float vx, vy;
        bool active;
    };
    const rest_case on_floor[] = {
        {0.1f, 0.1f, false}, {-0.19f, -0.19f, false}, {0, 0, false},
        {0.2f, 0.1f, true},  {0.1f, 0.2f, true},       {-0.2f, 0, true},
    };
    for (const rest_case& c : on_floor) {
        EXPECT_EQ(c.active, run(FLESH, 200, FLOOR_TOP - 5, c.vx, c.vy).active) << c.vx << ", " << c.vy;
    }

    // In the air, however slow, it is never retired.
    cflesh& f = place(flesh[0], 320, 20, 0, 0);
    for (int i = 0; i < 30; ++i) {
        f.vx = 0;
        f.vy = 0;
        f.update();
        ASSERT_TRUE(f.get_active()) << "update " << i;
    }
}

TEST_F(EffectsTest, ChunksSpinEveryUpdate)
{
    cflesh& f = place(flesh[0], 170, FLOOR_TOP - 5, 2, 0);
    float angle = 0;
    for (int i = 0; i < 20; ++i) {
        f.update();
        angle = (float)(angle + 0.025);
        ASSERT_EQ(angle, f.angle) << "update " << i;
    }
}

TEST_F(EffectsTest, TrailStartsTheFirstFreeDropletOnEvenNumbers)
{
    for (int i = 0; i < 10; ++i) blood[i].init(0, 0);

    // Even: the first free droplet starts one pixel right of and below the moved chunk.
    unsigned seed = seed_with(2, true);
    srand(seed);
    cflesh& f = place(flesh[0], 300, 100, 1.5f, 0);
    f.update();
    ASSERT_TRUE(blood[10].get_active());
    EXPECT_FALSE(blood[11].get_active());
    EXPECT_EQ(f.x + 1, blood[10].x);
    EXPECT_EQ(f.y + 1, blood[10].y);
    EXPECT_EQ(301.5f + 1, blood[10].x);

    // Odd: nothing starts.
    blood[10].reset();
    srand(seed_with(2, false));
    place(flesh[0], 300, 100, 1.5f, 0).update();
    EXPECT_FALSE(blood[10].get_active());

    // The update that retires a chunk at rest still drops its droplet.
    srand(seed);
    place(flesh[0], 200, FLOOR_TOP - 5, 0, 0).update();
    EXPECT_FALSE(flesh[0].get_active());
    EXPECT_TRUE(blood[10].get_active());

    // With every droplet in use, the number is still taken and nothing changes.
    for (cblood& b : blood) b.init(0, 0);
    blood[3071].x = -77;
    std::vector<int> r = rand_sequence(seed, 4);
    srand(seed);
    cflesh& g = place(flesh[0], 300, 100, 1.5f, 0);
    g.update();
    EXPECT_EQ(r[3], rand());
    EXPECT_EQ(-77.0f, blood[3071].x);
    EXPECT_EQ(301.5f, g.x) << "the chunk flies on";
}

TEST_F(EffectsTest, DrawAtTheTruncatedPositionLessTheScroll)
{
    map.set_screen(5, 10);
    const int black = makecol(0, 0, 0);
    clear_to_color(bbuffer, black);

    place(particles[0], 10.7f, 20.2f, 0, 0).variant = false;
    particles[0].draw();
    EXPECT_EQ(getpixel(bparticle[0], 0, 0), getpixel(bbuffer, 5, 10));
    EXPECT_EQ(black, getpixel(bbuffer, 6, 10));

    place(blood[0], 100.9f, 50.9f, 0, 0).variant = true;
    blood[0].draw();
    EXPECT_EQ(getpixel(bblood[1], 0, 0), getpixel(bbuffer, 95, 40));
    EXPECT_EQ(getpixel(bblood[1], 1, 1), getpixel(bbuffer, 96, 41));
    EXPECT_EQ(black, getpixel(bbuffer, 97, 40));

    place(flesh[0], 200.5f, 100.5f, 0, 0);
    flesh[0].draw();
    EXPECT_EQ(getpixel(bflesh, 2, 2), getpixel(bbuffer, 197, 92));

    // Inactive elements draw nothing.
    clear_to_color(bbuffer, black);
    particles[0].reset();
    blood[0].reset();
    flesh[0].reset();
    particles[0].draw();
    blood[0].draw();
    flesh[0].draw();
    EXPECT_EQ(black, getpixel(bbuffer, 5, 10));
    EXPECT_EQ(black, getpixel(bbuffer, 95, 40));
    EXPECT_EQ(black, getpixel(bbuffer, 197, 92));
}

}  // namespace
