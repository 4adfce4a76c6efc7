// Where the host brings a figure back: the spawn point that rand() % n picks.
//
// spawn_points.quil is 640 x 480 and empty but for four spawn letters, in reading order
// B (32, 48), A (560, 48), G (320, 160) and D (128, 400).

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "harness.h"

namespace {

class respawn : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = reset_world();
        load_fixture_map("spawn_points.quil");
    }
    void TearDown() override
    {
        reset_world();
        drop_connection();
    }

    ctestconnection* conn = nullptr;
};

TEST_F(respawn, the_host_draws_the_spawn_point_with_rand_mod_n)
{
    ASSERT_EQ(map.get_nsp(), 4);
    // Seeds whose first draws pick each of the four points once.
    const unsigned seeds[] = {1, 2, 4, 8};
    std::set<int> picked;
    for (unsigned seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        conn = reset_world();
        const int point = rand_sequence(seed, 1)[0] % map.get_nsp();
        picked.insert(point);

        players[0].init(1, true);  // the host, still waiting itself
        cplayer& p = players[1];
        p.init(2, false);
        p.health = 0;  // the countdown has run out
        srand(seed);
        p.update();

        const int sx = map.get_spx(point);
        const int sy = map.get_spy(point);
        EXPECT_EQ(p.health, 100);
        EXPECT_EQ(p.x, (float)sx);
        ASSERT_FALSE(conn->written.empty());
        EXPECT_EQ(conn->written[0].second, "+3+2+" + std::to_string(sx) + "+" + std::to_string(sy));
    }
    EXPECT_EQ(picked.size(), 4u) << "the seeds must pick every spawn point";
}

}  // namespace
