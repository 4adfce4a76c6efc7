#include <gtest/gtest.h>

#include <cstring>

#include "cclient.h"
#include "cserver.h"
#include "cshotgun.h"
#include "globals.h"
#include "harness.h"

namespace {

class match : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_tile_image("test_player_tile.bmp", 90, 60, 30);  // named by player_room.quil
        reset_world();
        drop_connection();
        players[0].deinit();
    }
    void TearDown() override
    {
        key[KEY_ESC] = 0;
        game.quit();
        reset_world();
        drop_connection();
    }

    static void choose(int main_choice, const char* address = "127.0.0.1")
    {
        mmenu.choice = main_choice;
        strcpy(jmenu.ip, address);
    }
};

}  // namespace

TEST_F(match, hosting_starts_a_match_with_the_map_and_the_local_player_waiting)
{
    blood[7].init(10, 10);
    bullets[3].init(10, 10, 0, &players[0]);
    choose(CHOICE_HOST);
    game.init();
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(dynamic_cast<cserver*>(connection), nullptr);
    EXPECT_GT(map.ntiles, 0);
    EXPECT_EQ(players[0].get_id(), 1);
    EXPECT_EQ(players[0].get_health(), RESPAWN_DELAY);
    EXPECT_FALSE(blood[7].get_active()) << "a new match empties the pools";
    EXPECT_FALSE(bullets[3].get_active());
    EXPECT_TRUE(game.run());

    key[KEY_ESC] = 1;
    EXPECT_FALSE(game.run()) << "Esc ends the match";
}

TEST_F(match, quit_frees_the_remote_slots_the_map_and_the_connection)
{
    choose(CHOICE_HOST);
    game.init();
    players[2].init(5, false);
    players[2].spawn(100, 100);
    game.quit();
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(map.ntiles, 0);
    EXPECT_EQ(players[2].get_id(), -1);
    EXPECT_EQ(players[2].get_weapon(), nullptr);
    EXPECT_EQ(players[0].get_id(), 1) << "the local slot keeps its figure";
    game.quit();  // a second quit releases nothing twice
    EXPECT_EQ(map.ntiles, 0);
}

TEST_F(match, a_failed_join_starts_no_match)
{
    const char* addresses[] = {"not an address", "127.0.0.1"};
    for (const char* address : addresses) {
        // Nothing listens on the game's port here (tests never host on it for long).
        choose(CHOICE_JOIN, address);
        game.init();
        ASSERT_NE(dynamic_cast<cclient*>(connection), nullptr);
        ASSERT_FALSE(connection->connected()) << "something listens on the game's port";
        EXPECT_FALSE(game.run()) << address;
        EXPECT_EQ(map.ntiles, 0) << "no map is loaded for a match that never started";
        EXPECT_EQ(players[0].get_id(), -1);
        game.quit();
        EXPECT_EQ(connection, nullptr);
    }
}

TEST_F(match, a_joined_match_ends_when_its_connection_is_lost)
{
    ctestconnection* c = new ctestconnection;
    connection = c;
    choose(CHOICE_JOIN);
    game.playing = true;
    EXPECT_TRUE(game.run());
    c->is_connected = false;
    EXPECT_FALSE(game.run());
}

TEST_F(match, a_tick_does_the_socket_work_then_handles_every_waiting_text_in_order)
{
    ctestconnection* c = reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(-1, true);  // a client not yet told its id
    c->receive(1, "+1+5");      // our own id
    c->receive(1, "+1+7");      // then another player joins
    c->receive(1, "+1+9");
    game.update();
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(players[0].get_id(), 5);
    EXPECT_EQ(players[1].get_id(), 7);
    EXPECT_EQ(players[2].get_id(), 9);
    EXPECT_TRUE(c->incoming.empty());
}

TEST_F(match, a_tick_moves_the_effects_before_the_figures)
{
    ctestconnection* c = reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(1, true);
    players[0].spawn(100, 100);
    blood[0].init(200, 200);
    const float before = blood[0].y;
    game.update();
    EXPECT_NE(blood[0].y, before) << "the droplets are ticked";
    EXPECT_EQ(c->updates, 1);
}
