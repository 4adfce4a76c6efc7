// The droplet pool's search for a free element. It starts at a hint instead of at index 0; these
// tests hold it to the answer of a plain scan from 0 whichever way droplets leave the pool.
//
// map_effects.quil is 640 x 480 of open air with a few walls (see test_effects.cpp).

#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"

namespace {

// The rule itself: the first element from index 0 that is not in use.
int first_free_by_scan()
{
    for (int i = 0; i < MAX_BLOOD; ++i)
        if (!blood[i].get_active()) return i;
    return -1;
}

class blood_pool : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_world();
        load_fixture_map("map_effects.quil");
        players[0].init(1, true);  // the host: damage also announces itself
        victim.init(2, false);
        victim.spawn(300, 100);
    }
    void TearDown() override { reset_world(); }

    // Fills the whole pool through the game's own path and leaves every droplet at rest in open
    // air with a long life, so that only the test retires them.
    void fill_pool()
    {
        for (int i = 0; i < MAX_BLOOD / 5; ++i) {
            victim.health = FULL_HEALTH;
            victim.damage(0);
        }
        for (cblood& b : blood) {
            if (!b.get_active()) b.init(300, 100);  // the last two: 3072 is no multiple of 5
            b.vx = 0;
            b.vy = 0;
            b.life = 1000;
        }
        ASSERT_EQ(MAX_BLOOD, count_active(blood));
        ASSERT_EQ(-1, cblood::first_free());
    }

    cplayer& victim = players[1];
};

TEST_F(blood_pool, a_droplet_retired_below_the_hint_is_taken_next)
{
    fill_pool();
    ASSERT_EQ(-1, cblood::first_free()) << "the search has passed the whole pool";

    // Retired by the end of its life, by leaving the map, and by reset: each is found again,
    // the lowest first, though the search had already passed them all.
    blood[2000].life = 0;
    blood[2000].update();
    blood[700].x = -1.5f;
    blood[700].vx = -1;
    blood[700].update();
    ASSERT_FALSE(blood[2000].get_active());
    ASSERT_FALSE(blood[700].get_active());
    EXPECT_EQ(700, cblood::first_free());

    blood[9].reset();
    EXPECT_EQ(9, cblood::first_free());

    // A hit starts its droplets in exactly those elements, lowest first, and no others.
    victim.health = FULL_HEALTH;
    victim.damage(20);
    for (int i : {9, 700, 2000}) {
        EXPECT_TRUE(blood[i].get_active()) << i;
        EXPECT_EQ(victim.x + 7, blood[i].x) << i;
    }
    EXPECT_EQ(MAX_BLOOD, count_active(blood));
    EXPECT_EQ(-1, cblood::first_free());

    // A chunk's trail takes the next one that frees up.
    blood[3].reset();
    flesh[0].init(300, 100);
    for (int tries = 0; tries < 64 && !blood[3].get_active(); ++tries) flesh[0].update();
    EXPECT_TRUE(blood[3].get_active()) << "no even number in 64 draws";
}

TEST_F(blood_pool, a_match_start_empties_the_pool_and_the_search_starts_at_0_again)
{
    fill_pool();
    for (cblood& b : blood) b.reset();
    EXPECT_EQ(0, cblood::first_free());
    victim.health = FULL_HEALTH;
    victim.damage(20);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(blood[i].get_active()) << i;
    EXPECT_FALSE(blood[5].get_active());
}

// Hits, trails, retirements by life, by leaving the map and by reset, in a random mix over many
// ticks: the element the search gives is always the one a scan from 0 gives.
TEST_F(blood_pool, the_search_agrees_with_a_scan_from_0_through_a_busy_match)
{
    srand(4242);
    for (int f = 0; f < MAX_FLESH; ++f) flesh[f].init((float)(20 + 9 * f), (float)(40 + rand() % 200));
    for (int tick = 0; tick < 600; ++tick) {
        for (cblood& b : blood) b.update();
        for (cflesh& f : flesh) f.update();
        ASSERT_EQ(first_free_by_scan(), cblood::first_free()) << "after the updates of tick " << tick;
        int hits = rand() % 12;
        for (int h = 0; h < hits; ++h) {
            victim.health = FULL_HEALTH;
            victim.damage(20);
        }
        int resets = rand() % 3;
        for (int r = 0; r < resets; ++r) blood[rand() % MAX_BLOOD].reset();
        ASSERT_EQ(first_free_by_scan(), cblood::first_free()) << "after the hits of tick " << tick;
        // Chunks come back to keep the trail going.
        for (cflesh& f : flesh)
            if (!f.get_active()) f.init((float)(20 + rand() % 600), (float)(40 + rand() % 200));
    }
    EXPECT_GT(count_active(blood), MAX_BLOOD / 2) << "the mix never filled the pool far";
}

}  // namespace
