// The two sounds: which sample plays for a death and for a shot, at which point and how loud, and
// which events play nothing. The game's sample player is replaced by a recorder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cshotgun.h"
#include "harness.h"

namespace {

struct played {
    const SAMPLE* sample;
    int volume;
    int pan;
    int frequency;
    int loop;
};

std::vector<played> heard;

int record_sample(const SAMPLE* sample, int volume, int pan, int frequency, int loop)
{
    heard.push_back({sample, volume, pan, frequency, loop});
    return 0;
}

class sounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = reset_world();
        heard.clear();
        saved_player = sample_player;
        sample_player = record_sample;
    }
    void TearDown() override
    {
        sample_player = saved_player;
        reset_world();
        drop_connection();
    }

    // The one sound played since the last check: that sample, centred, at its own pitch, once.
    void expect_one(const SAMPLE* sample, int volume)
    {
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].sample, sample);
        EXPECT_EQ(heard[0].volume, volume);
        EXPECT_EQ(heard[0].pan, 128);
        EXPECT_EQ(heard[0].frequency, 1000);
        EXPECT_EQ(heard[0].loop, 0);
        heard.clear();
    }

    ctestconnection* conn = nullptr;
    int (*saved_player)(const SAMPLE*, int, int, int, int) = nullptr;
};

struct placed_sound {
    float x, y;  // the figure, or the shotgun's holder
    float angle;
    int xs, ys;  // the scroll
    int volume;
};

TEST_F(sounds, a_death_plays_the_blood_sound_at_the_figure_position)
{
    // The window's edges belong to it. Each case puts the aim point, (x + 7, y + 8), on the
    // other side of an edge from the position, so a sound placed there would be as loud as the
    // next case.
    const placed_sound cases[] = {
        {740.5f, 100.0f, 0, 100, 50, 255},  // (int)x on the right edge, the aim point beyond it
        {93.9f, 100.0f, 0, 100, 50, 64},    // one pixel left of the window, the aim point inside
        {300.0f, 530.7f, 0, 100, 50, 255},  // on the bottom edge
        {300.0f, 45.0f, 0, 100, 50, 64},    // above the window, the aim point inside
    };
    for (bool on_host : {true, false}) {
        for (const placed_sound& c : cases) {
            SCOPED_TRACE(testing::Message() << (on_host ? "host " : "client ") << c.x << "," << c.y);
            reset_world();
            heard.clear();
            map.set_screen(c.xs, c.ys);
            players[0].init(on_host ? 1 : 3, true);
            cplayer& p = players[1];
            p.init(2, false);
            p.spawn(c.x, c.y);

            // Surviving hits play nothing; the one that kills plays the death once.
            for (int hit = 0; hit < 4; ++hit) p.damage(20);
            EXPECT_TRUE(heard.empty());
            p.damage(20);
            expect_one(sblood, c.volume);
        }
    }
}

TEST_F(sounds, a_shot_plays_the_shotgun_sound_at_its_point)
{
    // A holder at (100, 200): its shotgun's point lies at (100.0, 211.0) facing right at 0 and
    // at (113.99, 212.0) facing left at pi. Each scroll puts that point on an edge of the window
    // or one pixel beyond it, with the holder's position on the other side.
    const placed_sound cases[] = {
        {100.0f, 200.0f, 0.0f, 0, 211, 255},           // on the top edge; the holder above it
        {100.0f, 200.0f, 0.0f, 0, 210 - 480, 64},      // below the bottom edge; the holder inside
        {100.0f, 200.0f, 3.14159265f, 113, 0, 255},    // on the left edge; the holder left of it
        {100.0f, 200.0f, 3.14159265f, 112 - 640, 0, 64},  // right of the right edge
    };
    for (const placed_sound& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " scroll " << c.xs << "," << c.ys);
        reset_world();
        heard.clear();
        map.set_screen(c.xs, c.ys);
        cplayer& p = players[0];
        p.init(1, true);
        p.spawn(c.x, c.y);
        p.angle = c.angle;
        cshotgun* gun = p.get_weapon();
        gun->update();
        EXPECT_TRUE(heard.empty()) << "no request, no sound";

        gun->shoot();
        gun->update();
        expect_one(sshotgun, c.volume);

        // A request that meets the cooldown fires nothing and plays nothing.
        gun->shoot();
        gun->update();
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(sounds, a_received_shot_plays_nothing)
{
    // On the host from client 2, and on client 2 from the host: the pellets fly, silently.
    for (bool on_host : {true, false}) {
        SCOPED_TRACE(on_host ? "host" : "client");
        conn = reset_world();
        heard.clear();
        players[0].init(on_host ? 1 : 2, true);
        players[0].spawn(300, 300);
        cplayer& shooter = players[1];
        shooter.init(on_host ? 2 : 1, false);
        shooter.spawn(100, 200);
        const std::string text = on_host ? "+6+2+100+200+50" : "+6+1+100+200+50";
        nwmgr.proceed_packet(on_host ? 2 : 1, text.c_str());
        EXPECT_TRUE(bullets[0].get_active()) << "the shot was fired";
        EXPECT_TRUE(heard.empty());

        shooter.get_weapon()->set_packet6(text.c_str());
        EXPECT_TRUE(bullets[PELLETS_PER_SHOT].get_active());
        EXPECT_TRUE(heard.empty());
    }
}

}  // namespace
