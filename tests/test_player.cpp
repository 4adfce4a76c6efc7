// The player figure: slots, control, movement, scrolling and respawn, on a small room map.
//
// player_room.quil is 40 x 30 tiles of 16 px: a floor along the bottom row with a pit of three
// tiles (x 384 to 431), a wall three tiles high at x 320 to 335 standing on the floor, a
// ceiling at y 384 to 399 over x 32 to 111, a ledge at y 320 to 335 over x 160 to 239, and
// the spawn letters A at (128, 432) and B at (480, 432).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cshotgun.h"
#include "harness.h"

namespace {

const double PI = 3.14159265358979323846;

const float STAND_Y = 436;  // on the floor: 464 - 28

// The map names this image; it is made under the working directory before each load.
void write_room_tile() { write_tile_image("test_player_tile.bmp", 90, 60, 30); }

class player : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_room_tile();
        conn = reset_world();
        load_fixture_map("player_room.quil");
    }
    void TearDown() override
    {
        reset_world();
        drop_connection();
    }

    // The host's own figure, alive at (x, y).
    cplayer& host_figure(float x, float y)
    {
        players[0].init(1, true);
        players[0].spawn(x, y);
        return players[0];
    }

    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            for (cplayer& p : players) p.update();
    }

    // The texts of one packet type written so far.
    std::vector<std::string> written_of_type(int type)
    {
        std::string prefix = "+" + std::to_string(type) + "+";
        std::vector<std::string> out;
        for (const std::string& t : conn->texts())
            if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
        return out;
    }

    ctestconnection* conn = nullptr;
};

TEST_F(player, slot_operations)
{
    cplayer fresh;
    EXPECT_EQ(fresh.id, -1);
    EXPECT_EQ(fresh.weapon, nullptr);

    cplayer& p = players[1];
    p.init(4, false);
    EXPECT_EQ(p.id, 4);
    EXPECT_EQ(p.health, -500);
    EXPECT_FALSE(p.local);
    EXPECT_EQ(p.weapon, nullptr);

    p.x = 3;
    p.angle = 1;
    p.anim = 300;
    p.walk = -5;
    p.spawn(50.5f, 60);
    EXPECT_EQ(p.x, 50.5f);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(p.vy, 0);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.anim, 195);
    EXPECT_EQ(p.walk, 0);
    EXPECT_EQ(p.health, 100);
    ASSERT_NE(p.weapon, nullptr);
    EXPECT_EQ(p.weapon->holder, &p);
    EXPECT_EQ(p.weapon->cooldown, 0);

    // A second spawn replaces the shotgun with a fresh one.
    p.weapon->cooldown = 40;
    p.spawn(10, 10);
    ASSERT_NE(p.weapon, nullptr);
    EXPECT_EQ(p.weapon->cooldown, 0);

    p.deinit();
    EXPECT_EQ(p.id, -1);
    EXPECT_EQ(p.weapon, nullptr);
    EXPECT_EQ(p.health, 100);  // nothing else changes
}

TEST_F(player, probes_see_the_tiles_beside_the_body_box)
{
    cplayer& p = players[1];
    p.init(2, false);
    struct probe_case {
        float x, y;
        bool up, down, right, left;
    } cases[] = {
        {150, STAND_Y, false, true, false, false},     // on the floor in the open
        {150.9f, STAND_Y + 0.9f, false, true, false, false},  // truncated to the same pixels
        {306, STAND_Y, false, true, true, false},      // right side against the wall
        {336, STAND_Y, false, true, false, true},      // left side against the wall
        {60, 400, true, false, false, false},          // head under the ceiling
        {239, 292, false, true, false, false},         // last pixel on the ledge
        {240, 292, false, false, false, false},        // just off it
        {390, STAND_Y, false, false, false, false},    // over the pit
        {-13, STAND_Y, false, true, false, false},     // half outside: outside reads empty
        // The ledge's left end at x 160: the body box's last column is X + 13, not X + 14.
        {147, 292, false, true, false, false},
        {146, 292, false, false, false, false},
        // Under the ceiling (x 32 to 111) with only the first or only the last column.
        {111, 400, true, false, false, false},
        {19, 400, true, false, false, false},
        {18, 400, false, false, false, false},
        // Beside the ledge (y 320 to 335) with only the middle row, Y + 16, against it.
        {146, 319, false, false, true, false},
        {240, 319, false, false, false, true},
    };
    for (const probe_case& c : cases) {
        p.x = c.x;
        p.y = c.y;
        EXPECT_EQ(p.up(), c.up) << c.x << "," << c.y;
        EXPECT_EQ(p.down(), c.down) << c.x << "," << c.y;
        EXPECT_EQ(p.right(), c.right) << c.x << "," << c.y;
        EXPECT_EQ(p.left(), c.left) << c.x << "," << c.y;
    }
}

TEST_F(player, host_spawns_in_the_501st_update_and_announces_it_first)
{
    const unsigned seed = 7;
    const int point = rand_sequence(seed, 1)[0] % map.get_nsp();
    srand(seed);

    players[0].init(1, true);
    key[KEY_D] = 1;
    tick(500);
    EXPECT_EQ(players[0].health, 0);
    EXPECT_TRUE(conn->written.empty());
    EXPECT_EQ(players[0].weapon, nullptr);

    tick();
    cplayer& p = players[0];
    EXPECT_EQ(p.health, 100);
    ASSERT_NE(p.weapon, nullptr);
    const int sx = map.get_spx(point);
    const int sy = map.get_spy(point);
    ASSERT_EQ(conn->written.size(), 2u);
    EXPECT_EQ(conn->written[0].first, 1);
    EXPECT_EQ(conn->written[0].second, "+3+1+" + std::to_string(sx) + "+" + std::to_string(sy));
    EXPECT_EQ(conn->written[1].second, "+4+1+" + std::to_string(sx) + "+" + std::to_string(sy) + "+1+0");
    // Controlled and moved in the same update: one pixel right, and falling from the spawn tile.
    EXPECT_EQ(p.x, sx + 1.0f);
    EXPECT_EQ(p.vy, 0.15f);
}

TEST_F(player, waiting_figures_on_a_client_never_respawn)
{
    players[0].init(2, true);   // a client that knows its id
    players[1].init(1, false);  // the host's figure as this client sees it
    network = 1;
    tick(2000);
    EXPECT_EQ(players[0].health, -500);
    EXPECT_EQ(players[1].health, -500);
    EXPECT_TRUE(conn->written.empty());
    EXPECT_EQ(network, 1);

    // A client that has no id yet does nothing at all.
    players[0].init(-1, true);
    tick(10);
    EXPECT_EQ(players[0].health, -500);
}

TEST_F(player, host_without_spawn_points_keeps_waiting)
{
    map.nsp = 0;
    players[0].init(1, true);
    tick(600);
    EXPECT_EQ(players[0].health, 0);
    EXPECT_TRUE(conn->written.empty());
}

TEST_F(player, d_and_a_together_run_right)
{
    cplayer& p = host_figure(150, STAND_Y);
    key[KEY_D] = 1;
    key[KEY_A] = 1;
    tick();
    EXPECT_EQ(p.vx, 1);
    EXPECT_EQ(p.walk, 5);
    EXPECT_EQ(p.x, 151);
}

TEST_F(player, packet4_only_when_the_keys_change_the_velocity)
{
    // Falls, lands and runs with D held; gravity and the landing send nothing.
    host_figure(150, 380);
    key[KEY_D] = 1;
    tick(100);
    EXPECT_EQ((int)players[0].y, (int)STAND_Y);  // landed, perhaps on a fraction
    key[KEY_D] = 0;
    tick(10);
    std::vector<std::string> fours = written_of_type(4);
    ASSERT_EQ(fours.size(), 2u);
    EXPECT_EQ(fours[0], "+4+1+150+380+1+0");
    EXPECT_EQ(fours[1], "+4+1+250+436+0+0");
    EXPECT_EQ(conn->written.size(), 2u);
}

TEST_F(player, jump_lifts_by_five_steps_and_a_quarter)
{
    cplayer& p = host_figure(260, STAND_Y);
    key[KEY_W] = 1;
    tick();
    EXPECT_EQ(p.vy, -5.25f);  // still stood: no gravity in this update
    EXPECT_EQ(p.y, 430.75f);
    std::vector<std::string> fours = written_of_type(4);
    ASSERT_EQ(fours.size(), 1u);
    EXPECT_EQ(fours[0], "+4+1+260+436+0-5");

    // W held in the air does nothing; held through the landing it jumps again at once.
    tick();
    EXPECT_EQ(p.vy, (float)(-5.25 + 0.15));
    float y_at_second_jump = 0;
    for (int i = 0; i < 200 && written_of_type(4).size() < 2; ++i) {
        y_at_second_jump = p.y;
        tick();
    }
    ASSERT_EQ(written_of_type(4).size(), 2u);
    EXPECT_EQ((int)y_at_second_jump, (int)STAND_Y);
    EXPECT_EQ(p.vy, -5.25f);
}

TEST_F(player, ceiling_stops_a_jump_and_the_figure_falls_next)
{
    cplayer& p = host_figure(60, STAND_Y);
    key[KEY_W] = 1;
    tick();
    key[KEY_W] = 0;
    for (int i = 0; i < 100 && p.vy != 0; ++i) tick();
    EXPECT_EQ(p.vy, 0);
    EXPECT_EQ((int)p.y, 400);
    EXPECT_TRUE(p.up());
    tick();
    EXPECT_EQ(p.vy, 0.15f);
}

TEST_F(player, walls_and_map_edges_stop_the_run_but_not_the_legs)
{
    struct wall_case {
        float x;
        int key_code;
        float stop;
    } cases[] = {
        {290, KEY_D, 306},  // the wall's left face
        {340, KEY_A, 336},  // its right face
        {5, KEY_A, 0},      // the map's left edge
        {620, KEY_D, 626},  // the map's right edge: width - 14
    };
    for (const wall_case& c : cases) {
        release_input();
        cplayer& p = host_figure(c.x, STAND_Y);
        key[c.key_code] = 1;
        tick(40);
        int anim_before = p.anim;
        tick();
        EXPECT_EQ(p.x, c.stop) << c.x;
        EXPECT_EQ(p.vx, c.key_code == KEY_D ? 1 : -1) << c.x;
        EXPECT_EQ(p.walk, c.key_code == KEY_D ? 5 : -5) << c.x;
        EXPECT_NE(p.anim, anim_before) << c.x;
    }
}

TEST_F(player, walking_off_a_ledge_falls_from_the_next_update)
{
    cplayer& p = host_figure(239, 292);
    key[KEY_D] = 1;
    tick();
    EXPECT_EQ(p.x, 240);
    EXPECT_EQ(p.y, 292);
    EXPECT_EQ(p.vy, 0);
    tick();
    EXPECT_EQ(p.vy, 0.15f);
    EXPECT_EQ(p.y, (float)(292.0 + (double)0.15f));
}

// Gravity's 0.15 is a double: added to the float speed in double precision and rounded once.
// From 0.2 single precision, or a float 0.15, would round to another value.
TEST_F(player, gravity_is_added_in_double_precision)
{
    const float start = 0.2f;
    const float expected = (float)(start + 0.15);
    ASSERT_NE(expected, start + 0.15f);
    ASSERT_NE(expected, (float)(start + (double)0.15f));
    cplayer& p = players[1];
    p.init(2, false);
    p.spawn(150, 200);  // in open air
    p.vy = start;
    p.move();
    EXPECT_EQ(p.vy, expected);
    EXPECT_EQ(p.y, (float)(200 + (double)expected));
}

TEST_F(player, aim_runs_from_the_aim_point_to_the_pointer)
{
    // The aim point of a figure at (100, 436) is (107, 444); the view does not scroll here.
    struct aim_case {
        int mx, my;
        double angle;
        int first_anim;  // walking right: 200 facing right, 495 facing left
    } cases[] = {
        {200, 444, 0.0, 200},
        {107, 300, -PI / 2, 495},  // straight above: dx 0 faces left
        {107, 470, PI / 2, 495},   // straight below
        {0, 444, PI, 495},
        {207, 544, PI / 4, 200},
    };
    for (const aim_case& c : cases) {
        release_input();
        cplayer& p = host_figure(100, STAND_Y);
        key[KEY_D] = 1;
        mouse_x = c.mx;
        mouse_y = c.my;
        tick();
        EXPECT_EQ(p.angle, (float)c.angle) << c.mx << "," << c.my;
        EXPECT_EQ(p.anim, c.first_anim) << c.mx << "," << c.my;
    }

    // The scroll offsets of the update's start turn the pointer into a world position.
    release_input();
    cplayer& p = host_figure(100, STAND_Y);
    map.xs = 50;
    map.ys = 30;
    mouse_x = 157;  // 50 + (157 - 107) = 100
    mouse_y = 514;  // 30 + (514 - 444) = 100
    tick();
    EXPECT_EQ(p.angle, (float)(PI / 4));
}

TEST_F(player, facing_turns_at_plus_and_minus_1_57)
{
    struct facing_case {
        float angle;
        int first_anim;
    } cases[] = {
        {0.0f, 200}, {1.5699f, 200}, {-1.5699f, 200}, {1.57f, 495}, {-1.57f, 495}, {3.0f, 495},
    };
    cplayer& p = host_figure(100, STAND_Y);
    for (const facing_case& c : cases) {
        p.anim = 195;
        p.walk = 5;
        p.angle = c.angle;
        p.move();
        EXPECT_EQ(p.anim, c.first_anim) << c.angle;
    }
}

TEST_F(player, leg_animation_cycles)
{
    cplayer& p = host_figure(100, STAND_Y);
    key[KEY_D] = 1;

    mouse_x = 600;  // facing the way it walks: 200, 205, ..., 495, 200, ...
    mouse_y = 444;
    for (int i = 0; i < 62; ++i) {
        tick();
        ASSERT_EQ(p.anim, 200 + 5 * (i % 60)) << i;
    }

    p.anim = 195;
    mouse_x = 0;  // walking away from its facing: 495, 490, ..., 200, 495, ...
    for (int i = 0; i < 62; ++i) {
        tick();
        ASSERT_EQ(p.anim, 495 - 5 * (i % 60)) << i;
    }

    key[KEY_D] = 0;
    tick();
    EXPECT_EQ(p.anim, 195);
}

TEST_F(player, screen_keeps_the_figure_centred_inside_the_map)
{
    struct screen_case {
        float x, y;
        int width, height;
        int xs, ys;
    } cases[] = {
        {0, 0, 1600, 1200, 0, 0},
        {313, 226, 1600, 1200, 0, 0},
        {313.9f, 226.9f, 1600, 1200, 0, 0},
        {400, 313, 1600, 1200, 87, 87},
        {1273.9f, 946.9f, 1600, 1200, 960, 720},  // the last middle value meets the edge value
        {1274, 947, 1600, 1200, 960, 720},        // width - 326, height - 253
        {5000, 5000, 1600, 1200, 960, 720},
        {400, 300, 320, 240, 0, 0},  // a map smaller than the window stays at the top-left
    };
    cplayer& p = players[0];
    p.init(1, true);
    for (const screen_case& c : cases) {
        map.width = c.width;
        map.height = c.height;
        p.x = c.x;
        p.y = c.y;
        p.screen();
        EXPECT_EQ(map.get_xs(), c.xs) << c.x;
        EXPECT_EQ(map.get_ys(), c.ys) << c.y;
    }
}

TEST_F(player, aim_due_while_dead_goes_out_on_the_first_update_alive)
{
    players[0].init(1, true);
    network = 1;
    tick(500);
    EXPECT_EQ(network, 1);
    EXPECT_TRUE(written_of_type(5).empty());
    tick();
    EXPECT_EQ(network, 0);
    ASSERT_EQ(written_of_type(5).size(), 1u);
    EXPECT_EQ(conn->written.front().second.substr(0, 3), "+3+");
}

// Elements 1 to 5 are other machines' figures: moved every update with the velocity their last
// packet gave, but never steered by this machine's keys and mouse, and never scrolled to.
TEST_F(player, only_the_local_figure_reads_the_input_and_scrolls_but_every_figure_moves)
{
    map.width = 1600;  // room to scroll: each figure below asks for other offsets
    map.height = 1200;
    cplayer& local = host_figure(100, STAND_Y);
    const float remote_x[] = {200, 250, 500, 550, 600};
    const float remote_y[] = {STAND_Y, STAND_Y, STAND_Y, STAND_Y, 300};  // the last one in the air
    for (int i = 1; i < MAX_PLAYERS; ++i) {
        players[i].init(i + 1, false);
        players[i].spawn(remote_x[i - 1], remote_y[i - 1]);
        players[i].vx = -1;
        players[i].walk = -5;
        players[i].angle = 0.5f;
    }
    key[KEY_D] = 1;
    key[KEY_W] = 1;
    mouse_b = 1;
    mouse_x = 600;
    mouse_y = 100;
    network = 1;
    tick();

    EXPECT_EQ(local.vx, 1);
    EXPECT_EQ(local.x, 101);
    EXPECT_EQ(local.vy, -5.25f);
    EXPECT_NE(local.angle, 0);
    EXPECT_EQ(local.weapon->cooldown, 100);
    EXPECT_EQ(map.get_xs(), 0);     // x 101 is left of 313
    EXPECT_EQ(map.get_ys(), 204);   // (int)430.75 - 226
    for (int i = 1; i < MAX_PLAYERS; ++i) {
        cplayer& p = players[i];
        EXPECT_EQ(p.x, remote_x[i - 1] - 1) << i;
        EXPECT_EQ(p.vx, -1) << i;
        EXPECT_EQ(p.walk, -5) << i;
        EXPECT_EQ(p.angle, 0.5f) << i;
        EXPECT_EQ(p.weapon->cooldown, 0) << i;
    }
    EXPECT_EQ(players[1].vy, 0) << "on the floor: W is not this figure's";
    EXPECT_EQ(players[5].vy, 0.15f) << "falls";
    EXPECT_EQ(players[5].y, (float)(300 + (double)0.15f));
    // Every packet that went out is about the local figure (id 1): its run, jump, aim and shot.
    ASSERT_FALSE(conn->written.empty());
    for (const std::string& t : conn->texts()) {
        int type = 0, id = 0;
        ASSERT_EQ(sscanf(t.c_str(), "%d%d", &type, &id), 2) << t;
        EXPECT_EQ(id, 1) << t;
    }
}

// A figure running right off the open air beside the ledge's top-left corner while falling: the
// horizontal step comes first and puts its last column over the ledge, so it lands there. Swept
// the other way round it would fall past the corner and then meet the ledge's side.
TEST_F(player, the_x_axis_is_swept_before_the_y_axis)
{
    cplayer& p = players[1];
    p.init(2, false);
    p.spawn(146, 291);  // one pixel above the ledge's top, one column left of its end
    p.vx = 1;
    p.vy = 3;
    p.move();
    EXPECT_EQ(p.x, 147);
    EXPECT_EQ(p.y, 292);
    EXPECT_EQ(p.vy, 0);
}

TEST_F(player, a_figure_dies_when_y_reaches_the_map_height)
{
    struct height_case {
        float y, vy;
        float end_y;
        bool dies;
    } cases[] = {
        {478, 1, 479.15f, false},
        {479, 1, 480, true},     // the sweep stops on the height itself
        {480, 0, 480, true},     // already there: no step, and dead all the same
    };
    for (const height_case& c : cases) {
        cplayer& p = players[1];
        p.init(2, false);
        p.spawn(390, c.y);  // over the pit
        p.vy = c.vy;
        p.move();
        EXPECT_EQ(p.y, c.end_y) << c.y;
        EXPECT_EQ(p.health, c.dies ? -500 : 100) << c.y;
        EXPECT_EQ(p.weapon == nullptr, c.dies) << c.y;
    }
}

TEST_F(player, falling_out_of_the_map_kills)
{
    cplayer& p = host_figure(390, STAND_Y);  // over the pit
    mouse_b = 1;  // the trigger is held all the way down
    for (int i = 0; i < 200 && p.health > 0; ++i) tick();
    EXPECT_EQ(p.health, -500);
    EXPECT_EQ(p.weapon, nullptr);
    EXPECT_GE(p.y, 480);
    std::vector<std::string> sevens = written_of_type(7);
    ASSERT_EQ(sevens.size(), 1u);
    EXPECT_EQ(sevens[0], "+7+1+100");

    // Dead now: no longer moved.
    float y = p.y;
    tick(10);
    EXPECT_EQ(p.y, y);
}

}  // namespace
