// The shotgun: cooldown and trigger, the point beside the shoulder, the pellets of a shot, its
// drawing and packet 6.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cshotgun.h"
#include "harness.h"

namespace {

const float HOLDER_X = 100.0f;
const float HOLDER_Y = 200.0f;

class shotgun_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = reset_world();
        cplayer& p = players[0];
        p.id = 1;
        p.x = HOLDER_X;
        p.y = HOLDER_Y;
        p.angle = 0.0f;
        p.health = FULL_HEALTH;
        gun.owner(&p);
    }

    // One update with or without a request; true when it fired (wrote a packet).
    bool update(bool request)
    {
        // A shot is detected by a new entry in conn->written, since each fire writes one packet 6;
        // a cooled-down update with no request adds nothing.
        size_t before = conn->written.size();
        if (request) gun.shoot();
        gun.update();
        return conn->written.size() > before;
    }

    ctestconnection* conn = nullptr;
    cshotgun gun;
};

TEST_F(shotgun_test, held_trigger_fires_first_update_then_every_101st)
{
    std::vector<int> shots;
    for (int i = 0; i < 303; ++i) {
        // The pool is emptied each round so a full pool never stands in the way. Shots at 0, 101
        // and 202 mean the update that brings the cooldown down to 0 does not itself fire.
        for (cbullet& b : bullets) b.reset();
        if (update(true)) shots.push_back(i);
    }
    EXPECT_EQ(shots, (std::vector<int>{0, 101, 202}));
}

TEST_F(shotgun_test, request_during_cooldown_is_dropped_and_cooldown_still_falls)
{
    ASSERT_TRUE(update(true));
    EXPECT_EQ(gun.cooldown, SHOTGUN_COOLDOWN);
    EXPECT_FALSE(gun.trigger);
    // 49 updates take the cooldown from SHOTGUN_COOLDOWN to 51, so the cooldown falls by one per
    // update and SHOTGUN_COOLDOWN is 100 here.
    for (int i = 0; i < 49; ++i) update(false);
    ASSERT_EQ(gun.cooldown, 51);

    // At cooldown 51 the request is dropped rather than kept for later: trigger stays false while
    // the cooldown still falls to 50.
    EXPECT_FALSE(update(true));
    EXPECT_EQ(gun.cooldown, 50);
    EXPECT_FALSE(gun.trigger);

    // Ready again, and still nothing fires without a fresh request.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(update(false));
    // Sixty updates from 50 end at 0, so the cooldown stops at zero instead of going negative.
    EXPECT_EQ(gun.cooldown, 0);
    EXPECT_EQ(count_active(bullets), PELLETS_PER_SHOT);
    EXPECT_EQ(conn->written.size(), 1u);
}

TEST_F(shotgun_test, nearly_full_pool_takes_two_pellets_and_the_shot_goes_on)
{
    // Every slot but 5 and 9 is taken, leaving exactly two free for the pellets.
    for (int i = 0; i < MAX_BULLETS; ++i)
        if (i != 5 && i != 9) bullets[i].init(0.0f, 0.0f, 0.0f, nullptr);
    players[0].angle = 0.3f;
    // The draws that srand(4242) will give are computed beforehand. The third one being next after
    // the shot proves that only two were consumed.
    std::vector<int> r = rand_sequence(4242, 3);
    srand(4242);
    ASSERT_TRUE(update(true));
    EXPECT_EQ(rand(), r[2]) << "exactly two rand() calls for two pellets";

    for (int i : {5, 9}) {
        ASSERT_TRUE(bullets[i].get_active());
        EXPECT_TRUE(bullets[i].fresh);
        EXPECT_EQ(bullets[i].shooter, &players[0]);
    }
    // Each pellet's angle is the aim plus (r % 7 - 3) * 0.025, one of seven steps from -0.075 to
    // +0.075; r % 7 == 0 gives 0.3 - 0.075.
    EXPECT_EQ(bullets[5].angle, (float)((double)0.3f + (r[0] % 7 - 3) * 0.025));
    EXPECT_EQ(bullets[9].angle, (float)((double)0.3f + (r[1] % 7 - 3) * 0.025));
    EXPECT_EQ(gun.cooldown, SHOTGUN_COOLDOWN);
    ASSERT_EQ(conn->written.size(), 1u);
    EXPECT_EQ(conn->written[0].first, 1);
    // Point (99.13, 208.76) beside the shoulder of a holder at (100, 200) aiming at 0.3.
    EXPECT_EQ(conn->written[0].second, "+6+1+99+208+30");
}

TEST_F(shotgun_test, full_pool_places_nothing_but_still_sends_and_cools)
{
    // With no free slot no pellet is placed, yet the packet is still written and the cooldown
    // still set.
    for (cbullet& b : bullets) b.init(0.0f, 0.0f, 0.0f, nullptr);
    ASSERT_TRUE(update(true));
    EXPECT_EQ(gun.cooldown, SHOTGUN_COOLDOWN);
}

// One facing case: the expected offset of the gun's point from the holder after an update, and
// whether that angle counts as facing right.
struct point_case {
    float angle;
    double dx;  // point minus holder position
    double dy;
    bool right;
};

TEST_F(shotgun_test, point_follows_facing)
{
    // 1.5699 and 1.57 lie on either side of the right/left boundary near pi/2, and the point jumps
    // from one shoulder side to the other there.
    const point_case cases[] = {
        // Facing right at 0: 6.99 px left of and 4.00 px below the shoulder (holder + (7, 7)).
        {0.0f, 7.0 - 6.9946, 7.0 + 4.0049, true},
        {1.5699f, 2.9889, 0.0090, true},
        // 1.57 and -1.57 face left: shoulder at holder + (7, 8), tilt the other way.
        {1.57f, 10.9993, 1.0022, false},
        {-1.57f, 2.9896, 14.9914, false},
        {3.14159265f, 13.9946, 12.0049, false},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.angle);
        players[0].angle = c.angle;
        gun.update();
        EXPECT_EQ(gun.angle, c.angle);
        EXPECT_EQ(faces_right(gun.angle), c.right);
        EXPECT_NEAR(gun.x - HOLDER_X, c.dx, 1e-3);
        EXPECT_NEAR(gun.y - HOLDER_Y, c.dy, 1e-3);
    }
    // A NaN angle counts as not facing right.
    EXPECT_FALSE(faces_right(std::nanf("")));
}

TEST_F(shotgun_test, drawing_turns_and_flips_at_the_truncated_point)
{
    map.xs = 30;
    map.ys = 40;
    // Fractional holder coordinates make the truncation of gun.x and gun.y show in the drawn
    // position.
    players[0].x = 100.6f;
    players[0].y = 200.3f;
    BITMAP* expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (float a : {0.0f, 1.5699f, 1.57f, -1.57f, 3.14159265f}) {
        SCOPED_TRACE(a);
        players[0].angle = a;
        gun.update();
        int sx = (int)gun.x - map.xs;
        int sy = (int)gun.y - map.ys;
        // Radians times 40.74 give Allegro's fixed angle units, which run 256 to a full circle.
        fixed turn = ftofix(a * 40.74);
        clear_to_color(bbuffer, 0);
        gun.draw();

        clear_to_color(expected, 0);
        if (faces_right(a))
            pivot_sprite(expected, bshotgun, sx, sy, 0, 0, turn);
        else
            pivot_sprite_v_flip(expected, bshotgun, sx, sy, 0, 5, turn);
        EXPECT_TRUE(same_pixels(bbuffer, expected));

        // The other facing would look different, so the comparison above tells them apart.
        clear_to_color(expected, 0);
        if (faces_right(a))
            pivot_sprite_v_flip(expected, bshotgun, sx, sy, 0, 5, turn);
        else
            pivot_sprite(expected, bshotgun, sx, sy, 0, 0, turn);
        EXPECT_FALSE(same_pixels(bbuffer, expected));
    }
    destroy_bitmap(expected);
}

TEST_F(shotgun_test, shotgun_not_yet_updated_draws_nothing)
{
    // A gun with an owner but never updated has no point yet, and draw leaves the buffer blank.
    cshotgun fresh_gun;
    fresh_gun.owner(&players[0]);
    clear_to_color(bbuffer, 0);
    fresh_gun.draw();
    BITMAP* blank = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(blank, 0);
    EXPECT_TRUE(same_pixels(bbuffer, blank));
    destroy_bitmap(blank);
}

TEST_F(shotgun_test, pellets_of_a_shot_start_together_behind_the_point)
{
    const float px = 50.5f, py = 60.25f, a = 2.0f;
    std::vector<int> r = rand_sequence(99, PELLETS_PER_SHOT);
    srand(99);
    // The shot uses the first PELLETS_PER_SHOT pool slots and leaves the slot after them free.
    gun.fire(px, py, a);
    for (int i = 0; i < PELLETS_PER_SHOT; ++i) {
        SCOPED_TRACE(i);
        const cbullet& b = bullets[i];
        ASSERT_TRUE(b.active);
        EXPECT_EQ(b.x, bullets[0].x);
        EXPECT_EQ(b.y, bullets[0].y);
        // 18 px back along the unspread aim.
        EXPECT_NEAR(px - b.x, 18.0 * std::cos(2.0), 1e-4);
        EXPECT_NEAR(py - b.y, 18.0 * std::sin(2.0), 1e-4);
        EXPECT_EQ(b.angle, (float)((double)a + (r[i] % 7 - 3) * 0.025));
        EXPECT_LE(std::fabs(b.angle - a), 0.0751);
    }
    EXPECT_FALSE(bullets[PELLETS_PER_SHOT].active);
}

TEST_F(shotgun_test, received_shots_fire_at_once_and_touch_nothing_else)
{
    gun.x = 1.0f;
    gun.y = 2.0f;
    gun.angle = 3.0f;
    // These fields are set to odd values so the test can check afterwards that received shots
    // leave them untouched.
    gun.cooldown = 37;
    gun.trigger = true;

    // Two packets in one tick: two bursts, the cooldown ignored.
    gun.set_packet6("+6+1+100+200+50");
    EXPECT_EQ(count_active(bullets), PELLETS_PER_SHOT);
    // The angle field 50 is hundredths, so the burst starts 18 px back from (100, 200) along 0.5
    // rad.
    EXPECT_EQ(bullets[0].x, (float)(100.0 - 18.0 * std::cos((double)0.5f)));
    EXPECT_EQ(bullets[0].y, (float)(200.0 - 18.0 * std::sin((double)0.5f)));
    gun.set_packet6("+6+1+100+200+50");
    EXPECT_EQ(count_active(bullets), 2 * PELLETS_PER_SHOT);
    gun.fire(10.0f, 20.0f, 0.0f);
    EXPECT_EQ(count_active(bullets), 3 * PELLETS_PER_SHOT);

    EXPECT_EQ(gun.x, 1.0f);
    EXPECT_EQ(gun.y, 2.0f);
    EXPECT_EQ(gun.angle, 3.0f);
    EXPECT_EQ(gun.cooldown, 37);
    EXPECT_TRUE(gun.trigger);
    EXPECT_TRUE(conn->written.empty());
}

struct packet6_in {
    const char* text;
    int pellets;
};

TEST_F(shotgun_test, packet6_short_or_far_off_texts_fire_nothing)
{
    // A text needs all five fields and an x no greater than 8192 and a y no less than -4096, or
    // nothing fires. Spaces and signs are accepted.
    const packet6_in cases[] = {
        {"+6+1+100+200+50", PELLETS_PER_SHOT},
        {"+6+1+100+200+50+99", PELLETS_PER_SHOT},  // fields behind the type's are ignored
        {" +6 +1 +100 +200 -50", PELLETS_PER_SHOT},
        {"+6+1+8192-4096+0", PELLETS_PER_SHOT},  // the bounds themselves are still the game's
        {"+6+1+100+200", 0},
        {"+6+1", 0},
        {"", 0},
        {"+6+1+8193+200+0", 0},
        {"+6+1+100-4097+0", 0},
        {"+6+1-2000000000+200+0", 0},
    };
    for (const packet6_in& c : cases) {
        SCOPED_TRACE(c.text);
        for (cbullet& b : bullets) b.reset();
        gun.set_packet6(c.text);
        EXPECT_EQ(count_active(bullets), c.pellets);
    }
}

struct packet6_out {
    float x;
    float y;
    float angle;
    const char* text;
};

TEST_F(shotgun_test, packet6_truncates_point_and_hundredths)
{
    players[0].id = 3;
    // Coordinates and hundredths are truncated toward zero, so -0.5 prints as +0. The float 0.29f
    // is slightly below 0.29, so its hundredths truncate to 28.
    const packet6_out cases[] = {
        {96.5f, 188.0f, 1.2f, "+6+3+96+188+120"},
        {-3.7f, -0.5f, -0.785f, "+6+3-3+0-78"},
        {0.0f, 7.9f, 0.29f, "+6+3+0+7+28"},
        {1.0f, 1.0f, 0.57f, "+6+3+1+1+56"},
        {1.0f, 1.0f, 0.01f, "+6+3+1+1+0"},
    };
    for (const packet6_out& c : cases) {
        gun.x = c.x;
        gun.y = c.y;
        gun.angle = c.angle;
        char text[PACKET_BUFFER];
        gun.get_packet6(text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
