// The packet texts of the player figure: what each encoder writes and what each decoder applies.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cshotgun.h"
#include "harness.h"

namespace {

// The receiver fixture spawns at this y, and the packet 4 tests expect y to stay at this value
// after their one move, so it has to match the floor in the fixture map.
const float STAND_Y = 436;  // on the floor of player_room.quil

// The room map names this image; it is made under the working directory before each load.
void write_room_tile() { write_tile_image("test_player_tile.bmp", 90, 60, 30); }

// Everything a decoder may change.
struct state {
    float x, y, vx, vy, angle;
    int id, anim, walk, health;
    cshotgun* weapon;
    // Floats are compared exactly and the shotgun only by pointer, so a decoder that swaps in a
    // new shotgun counts as a change; a test that expects a new one clears both pointers before
    // comparing.
    bool operator==(const state& o) const
    {
        return x == o.x && y == o.y && vx == o.vx && vy == o.vy && angle == o.angle && id == o.id &&
               anim == o.anim && walk == o.walk && health == o.health && weapon == o.weapon;
    }
};

// Copies the fields a decoder may touch; the shotgun is captured as its pointer, not its contents.
state state_of(const cplayer& p)
{
    return {p.x, p.y, p.vx, p.vy, p.angle, p.id, p.anim, p.walk, p.health, p.weapon};
}

class codec : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_room_tile();
        // reset_world runs before the map loads and hands back the connection whose written list
        // the tests inspect.
        conn = reset_world();
        load_fixture_map("player_room.quil");
        players[0].init(2, true);  // a client: damage announces nothing
    }
    void TearDown() override
    {
        reset_world();
        drop_connection();
    }

    // The worked example: id 3 at (96.5, 188) running left in a jump, aiming at 1.2, health 80.
    cplayer& sender()
    {
        // players[1] holds id 3, and the fractions show truncation when encoded: x 96.5 is written
        // +96, vy -5.25 is written -5 and angle 1.2 is written +120, in hundredths.
        cplayer& p = players[1];
        p.init(3, false);
        p.x = 96.5f;
        p.y = 188;
        p.vx = -1;
        p.vy = -5.25f;
        p.angle = 1.2f;
        p.health = 80;
        return p;
    }

    // The same player as another machine holds it: alive, standing on the floor.
    cplayer& receiver()
    {
        // players[2] has the sender's id 3, so the sender's texts apply to it; after the spawn it
        // holds a shotgun and, as the packet 7 test shows, 100 health.
        cplayer& p = players[2];
        p.init(3, false);
        p.spawn(100, STAND_Y);
        return p;
    }

    // Prefilling with 'x' means no leftover zero can end the text early, so the string runs
    // exactly to the terminator the encoder wrote.
    std::string text_of(void (cplayer::*encoder)(char*), cplayer& p)
    {
        char text[PACKET_BUFFER];
        memset(text, 'x', sizeof text);
        (p.*encoder)(text);
        return text;
    }

    // Tests check written for emptiness or compare an entry's second member with the announced
    // text.
    ctestconnection* conn = nullptr;
};

// Every text is a run of decimal fields, each with an explicit sign, type first and id second;
// packet 2 then adds x, y, vx, vy, angle in hundredths and health.
TEST_F(codec, encoders_write_every_type)
{
    cplayer& p = sender();
    std::string two = text_of(&cplayer::get_packet2, p);
    EXPECT_EQ(two, "+2+3+96+188-1-5+120+80");
    // Field by field, +2 +3 +96 +188 -1 -5 +120 +80 give 2+2+3+4+2+2+4+3 = 22 characters.
    EXPECT_EQ(two.size(), 22u);
    EXPECT_EQ(text_of(&cplayer::get_packet1, p), "+1+3");
    EXPECT_EQ(text_of(&cplayer::get_packet3, p), "+3+3+96+188");
    EXPECT_EQ(text_of(&cplayer::get_packet4, p), "+4+3+96+188-1-5");
    EXPECT_EQ(text_of(&cplayer::get_packet5, p), "+5+3+120");
    char seven[PACKET_BUFFER];
    p.get_packet7(seven, 20);
    EXPECT_EQ(std::string(seven), "+7+3+20");
    // A negative amount is written as given, with a minus sign in place of the plus.
    p.get_packet7(seven, -7);
    EXPECT_EQ(std::string(seven), "+7+3-7");
}

// Angles are scaled by 100 and truncated, not rounded: -0.785 gives -78, not -79, and 0.29f times
// 100 lands just under 29, so it is written +28.
TEST_F(codec, floats_are_truncated_toward_zero)
{
    struct angle_case {
        float angle;
        const char* text;
    } angles[] = {
        {-0.785f, "+5+3-78"}, {0.29f, "+5+3+28"}, {0.57f, "+5+3+56"}, {0.01f, "+5+3+0"},
        {-0.001f, "+5+3+0"},  {3.14159f, "+5+3+314"}, {-3.14159f, "+5+3-314"},
    };
    cplayer& p = sender();
    for (const angle_case& c : angles) {
        p.angle = c.angle;
        EXPECT_EQ(text_of(&cplayer::get_packet5, p), c.text) << c.angle;
    }

    // Positions and speeds are truncated without scaling: 2.9 gives +2, -2.9 gives -2, and any
    // value between -1 and 1, such as -0.5 or 0.99, is written +0.
    struct move_case {
        float x, y, vx, vy;
        const char* text;
    } moves[] = {
        {0, 0, 0, -0.15f, "+4+3+0+0+0+0"},
        {2.9f, -2.9f, -0.5f, 0.99f, "+4+3+2-2+0+0"},
        {2047.99f, 479.5f, 1, 25.7f, "+4+3+2047+479+1+25"},
    };
    for (const move_case& c : moves) {
        p.x = c.x;
        p.y = c.y;
        p.vx = c.vx;
        p.vy = c.vy;
        EXPECT_EQ(text_of(&cplayer::get_packet4, p), c.text);
    }
}

TEST_F(codec, packet2_applies_the_full_state)
{
    cplayer& r = receiver();
    // anim starts at 300 so that the reset to 195 is visible.
    r.anim = 300;
    // A cooldown of 50 on the old shotgun means a cooldown of 0 afterwards can only come from a
    // replacement.
    r.weapon->cooldown = 50;
    r.set_packet2("+2+3+96+188-1-5+120+80");
    EXPECT_EQ(r.x, 96);
    EXPECT_EQ(r.y, 188);
    EXPECT_EQ(r.vx, -1);
    EXPECT_EQ(r.vy, -5.0f);  // the sender keeps -5.25
    // The angle field +120 is divided by 100 to give 1.2.
    EXPECT_EQ(r.angle, 1.2f);
    EXPECT_EQ(r.health, 80);
    EXPECT_EQ(r.anim, 195);
    // walk follows the sign of vx: -1 gives -5, and the cases below show 0 giving 0 and +1 giving
    // 5.
    EXPECT_EQ(r.walk, -5);
    EXPECT_EQ(r.id, 3);
    // The held shotgun is replaced by a fresh one bound to the player.
    ASSERT_NE(r.weapon, nullptr);
    EXPECT_EQ(r.weapon->cooldown, 0);
    EXPECT_FALSE(r.weapon->trigger);
    EXPECT_EQ(r.weapon->holder, &r);

    struct walk_case {
        const char* text;
        int walk;
    } walks[] = {{"+2+3+0+0+0+0+0+100", 0}, {"+2+3+0+0+1+0+0+100", 5}, {"+2+3+0+0-1+0+0+100", -5}};
    for (const walk_case& c : walks) {
        r.anim = 300;
        r.set_packet2(c.text);
        EXPECT_EQ(r.walk, c.walk) << c.text;
        EXPECT_EQ(r.anim, 195) << c.text;
    }

    // A waiting figure without a shotgun comes to life with one; health is taken as it comes.
    cplayer& w = players[3];
    w.init(4, false);
    // The field -157 becomes an angle of -1.57 by the same division by 100.
    w.set_packet2("+2+4+10+20+0+0-157-3");
    EXPECT_EQ(w.health, -3);
    EXPECT_EQ(w.angle, -1.57f);
    ASSERT_NE(w.weapon, nullptr);
    EXPECT_EQ(w.weapon->holder, &w);
}

TEST_F(codec, white_space_between_fields_reads_the_same)
{
    cplayer& a = receiver();
    a.set_packet2("+2+3+96+188-1-5+120+80");
    state compact = state_of(a);
    // Spaces, tabs and newlines before any field are skipped, and the result must match the
    // compact text field for field.
    a.set_packet2(" +2 +3\t+96\n+188  -1 -5 +120 +80");
    state spaced = state_of(a);
    compact.weapon = spaced.weapon = nullptr;  // each packet 2 brings its own shotgun
    EXPECT_TRUE(compact == spaced);

    a.set_packet5("+5 +3 -78");
    EXPECT_EQ(a.angle, -0.78f);
}

TEST_F(codec, packet1_sets_the_id_only_when_it_is_there)
{
    cplayer& p = players[0];
    p.init(-1, true);
    // Without a second field there is no id, so the -1 from init stays.
    p.set_packet1("+1");
    EXPECT_EQ(p.id, -1);
    p.set_packet1("");
    EXPECT_EQ(p.id, -1);
    p.set_packet1("+1+7");
    EXPECT_EQ(p.id, 7);
    // Packet 1 sets only the id: health keeps the -500 that init gave it.
    EXPECT_EQ(p.health, -500);
}

TEST_F(codec, packet3_spawns)
{
    cplayer& p = players[3];
    p.init(4, false);
    // Packet 3 places the figure at x 128, y 432 and restores it as if spawned: health 100, anim
    // 195 and a shotgun.
    p.set_packet3("+3+4+128+432");
    EXPECT_EQ(p.x, 128);
    EXPECT_EQ(p.y, 432);
    EXPECT_EQ(p.health, 100);
    EXPECT_EQ(p.anim, 195);
    ASSERT_NE(p.weapon, nullptr);
}

TEST_F(codec, packet4_sets_motion_and_moves_once)
{
    cplayer& r = receiver();
    r.anim = 300;
    // The figure is placed at x 200 and then moved once by vx -1, so it ends at 199, while the
    // floor holds y at STAND_Y.
    r.set_packet4("+4+3+200+436-1+0");
    EXPECT_EQ(r.x, 199);
    EXPECT_EQ(r.y, STAND_Y);
    EXPECT_EQ(r.vx, -1);
    EXPECT_EQ(r.vy, 0);
    EXPECT_EQ(r.walk, -5);
    EXPECT_EQ(r.anim, 295);  // kept, then one step of the legs (walking away from its facing)

    // Even at rest, and even for a figure that is dead here: it is placed and moved once.
    cplayer& d = players[3];
    d.init(4, false);
    d.anim = 300;
    d.set_packet4("+4+4+200+436+0+0");
    EXPECT_EQ(d.x, 200);
    EXPECT_EQ(d.y, STAND_Y);
    EXPECT_EQ(d.walk, 0);
    EXPECT_EQ(d.anim, 195);
    // A figure still at init's -500 health is placed and moved but not brought back to life.
    EXPECT_EQ(d.health, -500);
}

TEST_F(codec, packet5_and_packet7)
{
    cplayer& r = receiver();
    // Packet 5 changes only the angle; x stays where the spawn put it.
    r.set_packet5("+5+3+29");
    EXPECT_EQ(r.angle, 0.29f);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(text_of(&cplayer::get_packet5, r), "+5+3+28");  // one hundredth nearer zero

    r.set_packet7("+7+3+20");
    // Packet 7 carries damage: the spawned 100 health less 20 gives 80.
    EXPECT_EQ(r.health, 80);
    EXPECT_TRUE(conn->written.empty());  // a client announces nothing

    players[0].init(1, true);  // the same on the host announces it
    // Damage of 100 kills the figure: health becomes -500, the shotgun pointer is cleared, and the
    // host sends out the received text unchanged.
    r.set_packet7("+7+3+100");
    EXPECT_EQ(r.health, -500);
    EXPECT_EQ(r.weapon, nullptr);
    ASSERT_EQ(conn->written.size(), 1u);
    EXPECT_EQ(conn->written[0].second, "+7+3+100");
}

// Packet 4 is left out because its decoder also moves the figure once, so re-encoding would give a
// different x.
TEST_F(codec, every_type_reads_back_what_was_written)
{
    cplayer& s = sender();
    cplayer& r = receiver();
    const struct {
        void (cplayer::*encoder)(char*);
        void (cplayer::*decoder)(const char*);
    } types[] = {
        {&cplayer::get_packet2, &cplayer::set_packet2},
        {&cplayer::get_packet5, &cplayer::set_packet5},
        {&cplayer::get_packet3, &cplayer::set_packet3},
    };
    for (const auto& t : types) {
        std::string text = text_of(t.encoder, s);
        (r.*t.decoder)(text.c_str());
        // Truncated values survive the trip: the receiver, holding x 96 and angle 1.2 from the
        // text, encodes the same digits again.
        EXPECT_EQ(text_of(t.encoder, r), text);
    }
    char seven[PACKET_BUFFER];
    s.get_packet7(seven, 20);
    // Damage 20 against the receiver's 100 health reads back as 80.
    r.set_packet7(seven);
    EXPECT_EQ(r.health, 80);
}

// A text with too few fields, or with a field that is not a number, is rejected as a whole: no
// field before the bad one is applied.
TEST_F(codec, short_texts_apply_nothing)
{
    struct short_case {
        void (cplayer::*decoder)(const char*);
        const char* text;
    } cases[] = {
        {&cplayer::set_packet2, "+2+3+96+188-1-5+120"},
        {&cplayer::set_packet2, "+2+3"},
        {&cplayer::set_packet2, "+2+3+96+188-1-5+120+x"},
        {&cplayer::set_packet3, "+3+3+128"},
        {&cplayer::set_packet4, "+4+3+1+2+3"},
        {&cplayer::set_packet4, "+4"},
        {&cplayer::set_packet5, "+5+3"},
        {&cplayer::set_packet5, ""},
        {&cplayer::set_packet7, "+7+3"},
        {&cplayer::set_packet7, "+7+3 -"},
    };
    cplayer& r = receiver();
    // anim 300 and walk 5 differ from what a successful decode would set, so even a partial apply
    // would break the equality.
    r.anim = 300;
    r.walk = 5;
    const state before = state_of(r);
    for (const short_case& c : cases) {
        (r.*c.decoder)(c.text);
        EXPECT_TRUE(state_of(r) == before) << c.text;
    }
    EXPECT_TRUE(conn->written.empty());
}

TEST_F(codec, fields_that_no_int_holds_apply_nothing)
{
    // 4294967396 is 2^32 + 100: formatted scanning would wrap it to 100 and apply that.
    struct wide_case {
        void (cplayer::*decoder)(const char*);
        const char* text;
    } cases[] = {
        {&cplayer::set_packet1, "+1+4294967301"},
        {&cplayer::set_packet2, "+2+3+4294967396+436+0+0+0+100"},
        {&cplayer::set_packet2, "+2+3+100+436+0+0+0+4294967346"},
        {&cplayer::set_packet3, "+3+3+100+4294967732"},
        {&cplayer::set_packet4, "+4+3+4294967396+436+0+0"},
        {&cplayer::set_packet4, "+4+3+100+436+4294967297+0"},
        {&cplayer::set_packet4, "+4+3+100+436+0-99999999999999999999"},
        {&cplayer::set_packet5, "+5+3+4294967396"},
        {&cplayer::set_packet7, "+7+3+4294967316"},
        {&cplayer::set_packet7, "+7+3+0x100000014"},
    };
    cplayer& r = receiver();
    // x moves to 50 because the spawn x is 100: a field wrapped to 100 would otherwise leave x
    // looking unchanged.
    r.x = 50;
    const state before = state_of(r);
    for (const wide_case& c : cases) {
        (r.*c.decoder)(c.text);
        EXPECT_TRUE(state_of(r) == before) << c.text;
    }

    // The shotgun's packet 6 follows the same rule: a field too wide for an int starts no bullet.
    r.weapon->set_packet6("+6+3+4294967396+436+0");
    r.weapon->set_packet6("+6+3+100+436+4294967296");
    for (cbullet& b : bullets) EXPECT_FALSE(b.get_active());
    EXPECT_TRUE(conn->written.empty());

    // The ends of the int range are still fields.
    r.set_packet5("+5+3+2147483647");
    // The int maximum is taken as an angle, divided by 100 in double precision and then stored as
    // a float.
    EXPECT_EQ(r.angle, (float)(2147483647 / 100.0));
    r.set_packet7("+7+3-2147483648");
    // Damage of the int minimum is applied, and the test expects health to end at the int maximum
    // instead of wrapping.
    EXPECT_EQ(r.health, 2147483647);
}

TEST_F(codec, hostile_positions_and_velocities_are_ignored)
{
    struct hostile_case {
        void (cplayer::*decoder)(const char*);
        const char* text;
    } cases[] = {
        {&cplayer::set_packet4, "+4+3+100+436+2000000000+0"},
        {&cplayer::set_packet4, "+4+3+100+436+0-2147483648"},
        {&cplayer::set_packet4, "+4+3+8193+436+0+0"},
        {&cplayer::set_packet4, "+4+3+100-4097+0+0"},
        {&cplayer::set_packet4, "+4+3+100+436+1001+0"},
        {&cplayer::set_packet2, "+2+3+100000+0+0+0+0+100"},
        {&cplayer::set_packet2, "+2+3+0+0+0-1001+0+100"},
        {&cplayer::set_packet2, "+2+3+0+2147483647+0+0+0+100"},
        {&cplayer::set_packet3, "+3+3+16777217+0"},
        {&cplayer::set_packet3, "+3+3+0-5000"},
    };
    cplayer& r = receiver();
    const state before = state_of(r);
    // Positions outside -4096..8192 on either axis, or speeds outside -1000..1000, make the whole
    // packet be ignored, in packets 2, 3 and 4 alike.
    for (const hostile_case& c : cases) {
        (r.*c.decoder)(c.text);
        EXPECT_TRUE(state_of(r) == before) << c.text;
    }

    // The bounds themselves are still taken.
    r.set_packet2("+2+3-4096+8192+1000-1000+0+100");
    EXPECT_EQ(r.x, -4096);
    EXPECT_EQ(r.y, 8192);
    EXPECT_EQ(r.vx, 1000);
    EXPECT_EQ(r.vy, -1000);
    r.set_packet3("+3+3+8192-4096");
    EXPECT_EQ(r.x, 8192);
    EXPECT_EQ(r.y, -4096);
}

}  // namespace
