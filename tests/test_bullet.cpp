// Pellets: stepping, the hit tests at the tested point, debris, damage and drawing.
//
// The fixture weapons_walls.quil is 640 x 480 and empty but for column 20 (x 320..335), which
// holds 'a' (debris) in rows 4..9 (y 64..159), '[' (stops, no debris) in rows 12..17
// (y 192..287) and 'Z' (code 90, passes) in rows 20..23 (y 320..383), column 0, which holds
// '[' in rows 10..11 (y 160..191), and column 30 (x 480..495), which holds '`' (code 96, stops,
// no debris) in rows 0..1 (y 0..31).

#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

namespace {

const float FAR_X = 100.0f;  // the shooter stands out of every path unless a case moves it
const float FAR_Y = 440.0f;
const float PI_F = 3.14159265f;

// Each test starts from a fresh world with the fixture map loaded and players[0] placed as the
// host. Cases that need a client shooter or figures in the path call set_shooter and place again.
class pellet_test : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any SetUp, so the tile image is on disk when the first
    // load_fixture_map reads the map.
    static void SetUpTestSuite()
    {
        // The map reader loads every tile image it names, from bmp/ in the working directory.
        write_tile_image("test_weapons_tile.bmp", 90, 120, 40);
    }

    void SetUp() override
    {
        reset_world();
        load_fixture_map("weapons_walls.quil");
        set_shooter(1);
    }

    // Releases only the map that SetUp loaded. Players, pellets and particles stay as they are
    // until the next reset_world.
    void TearDown() override { map.deinit(); }

    // players[0] fires every pellet here; its id decides host (1) or client.
    void set_shooter(int id)
    {
        place(0, id, FULL_HEALTH, FAR_X, FAR_Y);
    }

    // Overwrites id, health and position, and zeroes velocity and angle, so a slot holds no motion
    // from an earlier placement. The slot's other fields keep whatever reset_world left.
    static void place(int slot, int id, int health, float x, float y)
    {
        cplayer& p = players[slot];
        p.id = id;
        p.health = health;
        p.x = x;
        p.y = y;
        p.vx = 0.0f;
        p.vy = 0.0f;
        p.angle = 0.0f;
    }

    // Every call re-initialises the same element, bullets[0], with players[0] as its owner. A test
    // therefore watches one pellet at a time, and the returned reference stays valid across
    // updates.
    static cbullet& shoot(float x, float y, float angle)
    {
        bullets[0].init(x, y, angle, &players[0]);
        return bullets[0];
    }
};

// A player slot to set up before the shot, with the health it should have after the update. A
// health_after equal to health means the figure was not struck.
struct figure {
    int slot;
    int id;
    int health;
    float x;
    float y;
    int health_after;
};

// One start and its outcome after a single update. Only the first nfigures entries of figures are
// placed, x_after is where the pellet stands, and debris says whether any particle is active.
struct pellet_case {
    const char* name;
    float x;
    float y;
    float angle;
    int shooter_id;  // 1 on the host
    figure figures[2];
    int nfigures;
    bool active_after;
    float x_after;
    bool debris;
};

// One first update (40 steps) from each start.
const pellet_case first_updates[] = {
    {"start left of the map stops unmoved, figure at its tested point struck", -10.0f, 100.0f, 0.0f, 1,
     {{1, 2, 100, 25.0f, 90.0f, 80}}, 1, false, -10.0f, false},
    {"tested point on 'a' and in a figure: debris, no damage", 285.0f, 100.0f, 0.0f, 1,
     {{1, 2, 100, 318.0f, 90.0f, 100}}, 1, false, 285.0f, true},
    {"wall reached while stepping", 250.0f, 100.0f, 0.0f, 1, {}, 0, false, 280.0f, true},
    {"tested point on '[': neither debris nor damage", 285.0f, 240.0f, 0.0f, 1, {}, 0, false, 285.0f,
     false},
    {"tested point on '[' and in a figure: damage, no debris", 285.0f, 240.0f, 0.0f, 1,
     {{1, 2, 100, 318.0f, 230.0f, 80}}, 1, false, 285.0f, false},
    {"tested point on '`', code 96: stops, no debris", 445.0f, 10.0f, 0.0f, 1, {}, 0, false, 445.0f, false},
    {"tested point on '`' and in a figure: damage, no debris", 445.0f, 10.0f, 0.0f, 1,
     {{1, 2, 100, 480.0f, 0.0f, 80}}, 1, false, 445.0f, false},
    {"code 90 lets it pass", 285.0f, 350.0f, 0.0f, 1, {}, 0, true, 325.0f, false},
    {"own box passed through", 250.0f, 400.0f, 0.0f, 1, {{0, 1, 100, 300.0f, 390.0f, 100}}, 1, true,
     290.0f, false},
    {"free slot passed through", 250.0f, 400.0f, 0.0f, 1, {{1, -1, 100, 300.0f, 390.0f, 100}}, 1, true,
     290.0f, false},
    {"dead figure passed through", 250.0f, 400.0f, 0.0f, 1, {{1, 2, 0, 300.0f, 390.0f, 0}}, 1, true,
     290.0f, false},
    {"tested point beyond the right edge flies on until the pellet leaves", 620.0f, 400.0f, 0.0f, 1, {},
     0, false, 640.0f, false},
    {"tested x of -0.5 reads column 0", 39.5f, 170.0f, PI_F, 1, {}, 0, false, 39.5f, false},
    {"client: struck figure loses nothing", 200.0f, 400.0f, 0.0f, 5, {{1, 2, 100, 245.0f, 390.0f, 100}},
     1, false, 205.0f, false},
    {"host: the lower index of two figures is struck", 200.0f, 400.0f, 0.0f, 1,
     {{2, 3, 100, 245.0f, 390.0f, 80}, {3, 4, 100, 245.0f, 385.0f, 100}}, 2, false, 205.0f, false},
    {"the box's right edge is outside", 200.0f, 400.0f, 0.0f, 1, {{1, 2, 100, 226.0f, 390.0f, 100}}, 1,
     true, 240.0f, false},
    {"the box's top edge is inside", 200.0f, 400.0f, 0.0f, 1, {{1, 2, 100, 245.0f, 400.0f, 80}}, 1, false,
     205.0f, false},
    {"the box's bottom edge is outside", 200.0f, 400.0f, 0.0f, 1, {{1, 2, 100, 245.0f, 372.0f, 100}}, 1,
     true, 240.0f, false},
};

// SetUp runs once per test, not once per row, so each row rebuilds the world itself. Otherwise
// health, particles and the pellet left by one row would carry into the next.
TEST_F(pellet_test, first_update_outcomes)
{
    for (const pellet_case& c : first_updates) {
        SCOPED_TRACE(c.name);
        reset_world();
        load_fixture_map("weapons_walls.quil");
        set_shooter(c.shooter_id);
        for (int i = 0; i < c.nfigures; ++i) {
            const figure& f = c.figures[i];
            place(f.slot, f.id, f.health, f.x, f.y);
        }
        cbullet& b = shoot(c.x, c.y, c.angle);
        b.update();
        EXPECT_EQ(b.active, c.active_after);
        // The first update clears fresh whatever the outcome, whether the pellet stops, passes or
        // flies on.
        EXPECT_FALSE(b.fresh);
        EXPECT_NEAR(b.x, c.x_after, 1e-4);
        // Debris is judged only by whether any particle is active, not by how many there are or
        // where they sit.
        EXPECT_EQ(count_active(particles) > 0, c.debris);
        for (int i = 0; i < c.nfigures; ++i) EXPECT_EQ(players[c.figures[i].slot].health, c.figures[i].health_after);
    }
}

// The tested point lies 40 px ahead, at x 325.5, which is inside column 20's 'a' (row 6). Debris
// starts at the truncated point one pixel back, (324, 100).
TEST_F(pellet_test, debris_starts_one_pixel_short_of_the_tested_point)
{
    cbullet& b = shoot(285.5f, 100.7f, 0.0f);
    b.update();
    ASSERT_FALSE(b.active);
    ASSERT_TRUE(particles[0].get_active());
    EXPECT_EQ(particles[0].x, 324.0f);
    EXPECT_EQ(particles[0].y, 100.0f);
}

TEST_F(pellet_test, wall_met_by_the_last_step_stops_it_next_update)
{
    // 40 steps bring the tested point from x 280 to 320, the wall's first column.
    cbullet& b = shoot(240.0f, 100.0f, 0.0f);
    // The first update moves the pellet 40 px, from 240 to 280, without meeting anything. The wall
    // at 320 is reached only by the last step's tested point, and that point is not checked until
    // the next update.
    b.update();
    EXPECT_TRUE(b.active);
    EXPECT_EQ(b.x, 280.0f);
    EXPECT_EQ(count_active(particles), 0);

    // The second update tests x 320 on 'a', so the pellet stops where it stands and leaves debris.
    b.update();
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.x, 280.0f);
    EXPECT_GT(count_active(particles), 0);
}

TEST_F(pellet_test, pellet_out_of_steps_flies_on)
{
    cbullet& b = shoot(50.0f, 400.0f, 0.0f);
    // The first update covers 40 px, from 50 to 90, and each later update covers 15 px. The path
    // at y 400 crosses no wall up to x 135.
    const float after[] = {90.0f, 105.0f, 120.0f, 135.0f};
    for (float x : after) {
        b.update();
        EXPECT_TRUE(b.active);
        EXPECT_EQ(b.x, x);
        EXPECT_EQ(b.y, 400.0f);
    }
}

TEST_F(pellet_test, inactive_pellet_does_nothing)
{
    cbullet& b = shoot(50.0f, 400.0f, 0.0f);
    b.reset();
    b.update();
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.x, 50.0f);
}

TEST_F(pellet_test, screen_looks_at_the_pellet_itself)
{
    struct {
        float x, y;
        bool inside;
    } cases[] = {
        {0.0f, 0.0f, true},      {639.9f, 479.9f, true}, {640.0f, 10.0f, false},
        {10.0f, 480.0f, false},  {-0.01f, 10.0f, false}, {10.0f, -0.01f, false},
        {600.0f, 10.0f, true},  // its tested point lies beyond the edge: still inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        cbullet& b = shoot(c.x, c.y, 0.0f);
        // screen() checks the pellet's own position against [0, 640) by [0, 480). The case at x
        // 600 has its tested point at 640, past the edge, and still counts as inside.
        EXPECT_EQ(b.screen(), c.inside);
    }
}

// The draw test clears bbuffer to colour 0 before each draw, so any pixel that is not 0 was drawn
// by the pellet.
bool blank(BITMAP* bmp)
{
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x)
            if (getpixel(bmp, x, y) != 0) return false;
    return true;
}

TEST_F(pellet_test, drawn_only_after_its_first_update)
{
    map.xs = 20;
    map.ys = 30;
    cbullet& b = shoot(50.7f, 400.2f, 0.3f);
    clear_to_color(bbuffer, 0);
    b.draw();
    // A fresh pellet draws nothing until its first update has run.
    EXPECT_TRUE(blank(bbuffer)) << "fresh";

    b.update();
    ASSERT_TRUE(b.active);
    b.draw();
    BITMAP* expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(expected, 0);
    // The expected sprite sits at the pellet's truncated position offset by the 20 and 30 set
    // above. 40.74 is 256/(2π), which turns radians into Allegro's 256-unit circle.
    pivot_sprite(expected, bbullet, (int)b.x - 20, (int)b.y - 30, 0, 0, ftofix(0.3f * 40.74));
    bool same = true;
    // The comparison stops at the first pixel that differs from the expected image.
    for (int y = 0; y < SCREEN_HEIGHT && same; ++y)
        for (int x = 0; x < SCREEN_WIDTH && same; ++x) same = getpixel(bbuffer, x, y) == getpixel(expected, x, y);
    EXPECT_TRUE(same);
    EXPECT_FALSE(blank(bbuffer));
    destroy_bitmap(expected);

    clear_to_color(bbuffer, 0);
    b.reset();
    b.draw();
    EXPECT_TRUE(blank(bbuffer)) << "inactive";
}

TEST_F(pellet_test, unrepresentable_points_read_as_outside)
{
    // Truncation is toward zero, so -0.5 gives 0 (column 0) and -1.5 gives -1. NaN and 1e30 land
    // below -MAP_COLUMNS*TILE_SIZE, which is left of the map.
    EXPECT_EQ(truncate_pixel(-0.5), 0);
    EXPECT_EQ(truncate_pixel(-1.5), -1);
    EXPECT_EQ(truncate_pixel(2.9), 2);
    EXPECT_LT(truncate_pixel(std::nan("")), -MAP_COLUMNS * TILE_SIZE);
    EXPECT_LT(truncate_pixel(1e30), -MAP_COLUMNS * TILE_SIZE);

    // A pellet with no direction stops at once and harms nothing.
    cbullet& b = shoot(100.0f, 100.0f, std::nanf(""));
    // With a NaN angle the tested point is unrepresentable, so the pellet reads it as outside. It
    // stops without debris.
    b.update();
    EXPECT_FALSE(b.active);
    EXPECT_EQ(count_active(particles), 0);
}

}  // namespace
