#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

typedef std::vector<std::pair<int, std::string>> writes;

// A map with nothing in it, large enough that no figure in these tests falls out of it.
void open_field()
{
    std::memset(map.grid, 0, sizeof map.grid);
    map.width = 1024;
    map.height = 1024;
    map.nsp = 0;
}

// Brings a slot to life with its shotgun, as a spawn does, then gives it the rest of its state.
void make_alive(int slot, float x, float y, float vx, float vy, float angle, int health)
{
    cplayer& p = players[slot];
    p.spawn(x, y);
    p.vx = vx;
    p.vy = vy;
    p.angle = angle;
    p.health = health;
}

int active_bullets()
{
    int n = 0;
    for (cbullet& b : bullets) n += b.get_active() ? 1 : 0;
    return n;
}

// Everything the manager may change, in one comparable text.
std::string world_state()
{
    std::string s;
    char line[200];
    for (int k = 0; k < MAX_PLAYERS; ++k) {
        const cplayer& p = players[k];
        snprintf(line, sizeof line, "%d:%d %g %g %g %g %g %d %d %d|", k, p.id, p.x, p.y, p.vx, p.vy,
                 p.angle, p.health, p.local ? 1 : 0, p.weapon ? 1 : 0);
        s += line;
    }
    snprintf(line, sizeof line, "bullets %d", active_bullets());
    return s + line;
}

// Hands every queued text to the manager, as the match drains its connection in a tick.
void drain(ctestconnection* c)
{
    char buffer[PACKET_BUFFER];
    for (int i = 0; i < 100; ++i) {
        int from = c->read_packet(buffer);
        if (from <= 0) return;
        nwmgr.proceed_packet(from, buffer);
    }
    ADD_FAILURE() << "the connection never ran dry";
}

// The texts that reach the connection with this id, in order: those for everybody and its own.
std::vector<std::string> heard_by(const writes& w, int id)
{
    std::vector<std::string> out;
    for (const auto& t : w)
        if (t.first == 1 || t.first == id) out.push_back(t.second);
    return out;
}

// The host of the worked example: its own player 1 alive, client 2 alive, client 3 dead.
class NwmgrHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = reset_world();
        open_field();
        players[0].init(1, true);
        make_alive(0, 312, 188, 0, 0, 0.5f, 100);
        players[1].init(2, false);
        make_alive(1, 100, 400, -1, 0, 3.0f, 60);
        players[2].init(3, false);
    }
    void TearDown() override { reset_world(); }

    ctestconnection* c = nullptr;
};

// A client that has not been told its id yet.
class NwmgrClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = reset_world();
        open_field();
        players[0].init(-1, true);
    }
    void TearDown() override { reset_world(); }

    ctestconnection* c = nullptr;
};

TEST_F(NwmgrHost, ConnectEventAnnouncesTheNewcomerAndBriefsIt)
{
    nwmgr.proceed_packet(4, "");

    writes expected = {
        {1, "+1+4"},
        {4, "+1+1"},
        {4, "+2+1+312+188+0+0+50+100"},
        {4, "+1+2"},
        {4, "+2+2+100+400-1+0+300+60"},
        {4, "+1+3"},
    };
    EXPECT_EQ(c->written, expected);
    EXPECT_EQ(players[3].get_id(), 4);
    EXPECT_EQ(players[3].get_health(), RESPAWN_DELAY);
    EXPECT_FALSE(players[3].local);
    EXPECT_EQ(players[4].get_id(), -1);
    EXPECT_TRUE(c->refused.empty());
}

TEST_F(NwmgrHost, ClientNewsIsAppliedAndRelayedToEveryOtherClient)
{
    players[3].init(4, false);
    struct row {
        int from;
        const char* text;
        std::vector<int> targets;
        bool (*applied)();
    };
    const row rows[] = {
        {2, "+4+2+100+400+1+0", {3, 4}, [] { return players[1].vx == 1.0f; }},
        {2, "+5+2+150", {3, 4}, [] { return players[1].angle == 1.5f; }},
        {2, "+6+2+100+400+150", {3, 4}, [] { return active_bullets() > 0; }},
        // Player 3 is dead here: its shot fires nothing, but the others still hear of it.
        {3, "+6+3+10+20+0", {2, 4}, [] { return active_bullets() == 0; }},
        {4, "+4+4+30+40+0+0", {2, 3}, [] { return players[3].x == 30.0f; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        c->written.clear();
        for (cbullet& b : bullets) b.reset();
        nwmgr.proceed_packet(r.from, r.text);
        writes expected;
        for (int t : r.targets) expected.emplace_back(t, r.text);
        EXPECT_EQ(c->written, expected);
        EXPECT_TRUE(r.applied());
    }
}

TEST_F(NwmgrHost, IgnoresEveryTextOutsideTheSenderRule)
{
    players[3].init(4, false);
    const std::pair<int, const char*> rows[] = {
        {3, "+4+2+100+400+1+0"},         // news about player 2 from connection 3
        {2, "+7+1+100"},                 // only the host deals damage
        {2, "+7+2+100"},
        {2, "+1+2"},
        {2, "+2+2+0+0+0+0+0+100"},
        {2, "+3+2+50+50"},
        {2, "+0+2"},
        {2, "+8+2"},
        {2, "+4"},
        {2, "x+4+2+100+400+1+0"},
        {2, "+4+4294967298+100+400+1+0"},  // an id beyond int is no id, not 2 wrapped round
    };
    const std::string before = world_state();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.second);
        nwmgr.proceed_packet(r.first, r.second);
        EXPECT_TRUE(c->written.empty());
        EXPECT_EQ(world_state(), before);
    }
}

TEST_F(NwmgrHost, LeaveIsAnnouncedToEachRemainingPlayerBeforeTheSlotIsFreed)
{
    players[3].init(4, false);

    nwmgr.proceed_packet(3, "");
    EXPECT_EQ(c->written, (writes{{2, "+1+3"}, {4, "+1+3"}}));
    EXPECT_EQ(players[2].get_id(), -1);

    c->written.clear();
    nwmgr.proceed_packet(2, "");  // a living player leaves with its shotgun
    EXPECT_EQ(c->written, (writes{{4, "+1+2"}}));
    EXPECT_EQ(players[1].get_id(), -1);
    EXPECT_EQ(players[1].get_weapon(), nullptr);
    EXPECT_EQ(players[3].get_id(), 4);
    EXPECT_EQ(players[0].get_id(), 1);
}

TEST_F(NwmgrHost, SixthRemotePlayerIsTurnedAwayUntilASlotFrees)
{
    for (int k = 3; k < MAX_PLAYERS; ++k) players[k].init(k + 1, false);
    const std::string before = world_state();

    nwmgr.proceed_packet(7, "");
    EXPECT_EQ(c->refused, std::vector<int>{7});
    EXPECT_TRUE(c->written.empty());
    EXPECT_EQ(world_state(), before);

    nwmgr.proceed_packet(3, "");
    c->written.clear();
    nwmgr.proceed_packet(7, "");
    EXPECT_EQ(c->refused, std::vector<int>{7});
    EXPECT_EQ(players[2].get_id(), 7);
    ASSERT_FALSE(c->written.empty());
    EXPECT_EQ(c->written[0], (std::pair<int, std::string>(1, "+1+7")));
}

TEST_F(NwmgrHost, NewcomerInTheTickOfALeaveLearnsItsOwnId)
{
    // The server may give the newcomer the leaver's id again, or another one.
    const std::pair<int, int> rows[] = {{3, 3}, {3, 5}, {2, 5}};
    for (const auto& r : rows) {
        const int leaver = r.first;
        const int newcomer = r.second;
        SCOPED_TRACE(testing::Message() << "leaver " << leaver << ", newcomer " << newcomer);
        SetUp();
        players[3].init(4, false);

        c->receive(leaver, "");
        c->receive(newcomer, "");
        drain(c);

        std::vector<std::string> heard = heard_by(c->written, newcomer);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard[0], "+1+" + std::to_string(newcomer));
        // Player 4, who stays, hears the leave and then the join.
        std::vector<std::string> stayer = heard_by(c->written, 4);
        ASSERT_GE(stayer.size(), 2u);
        EXPECT_EQ(stayer[0], "+1+" + std::to_string(leaver));
        EXPECT_EQ(stayer[1], "+1+" + std::to_string(newcomer));
        EXPECT_EQ(players[0].get_id(), 1);
    }
}

TEST_F(NwmgrClient, TakesItsIdFromTheFirstPacket1AndAddsNoPlayerForIt)
{
    nwmgr.proceed_packet(1, "+1");  // no id: nothing to take
    EXPECT_EQ(players[0].get_id(), -1);

    nwmgr.proceed_packet(1, "+1+5");
    EXPECT_EQ(players[0].get_id(), 5);
    EXPECT_TRUE(players[0].local);
    for (int k = 1; k < MAX_PLAYERS; ++k) EXPECT_EQ(players[k].get_id(), -1);
    EXPECT_TRUE(c->written.empty());
}

TEST_F(NwmgrClient, TakesOnlyAConnectionIdForItsOwn)
{
    // Id 1 would make the client take itself for the host: relaying, spawning and dealing damage.
    for (const char* t : {"+1+1", "+1+0", "+1-1", "+1-7", "+1+65", "+1+2147483647"}) {
        SCOPED_TRACE(t);
        nwmgr.proceed_packet(1, t);
        EXPECT_EQ(players[0].get_id(), -1);
        EXPECT_FALSE(is_host());
        for (int k = 1; k < MAX_PLAYERS; ++k) EXPECT_EQ(players[k].get_id(), -1);
    }
    nwmgr.proceed_packet(1, "+1+64");
    EXPECT_EQ(players[0].get_id(), 64);

    // A packet 1 with its own id frees the client's slot 0; the host's id still cannot follow.
    nwmgr.proceed_packet(1, "+1+64");
    EXPECT_EQ(players[0].get_id(), -1);
    nwmgr.proceed_packet(1, "+1+1");
    EXPECT_FALSE(is_host());
    nwmgr.proceed_packet(1, "+1+2");
    EXPECT_EQ(players[0].get_id(), 2);
    EXPECT_TRUE(c->written.empty());
}

TEST_F(NwmgrClient, Packet1AddsAnUnknownPlayerAndRemovesAKnownOne)
{
    players[0].init(5, true);

    nwmgr.proceed_packet(1, "+1+3");
    EXPECT_EQ(players[1].get_id(), 3);
    EXPECT_EQ(players[1].get_health(), RESPAWN_DELAY);
    EXPECT_FALSE(players[1].local);
    nwmgr.proceed_packet(1, "+1+3");
    EXPECT_EQ(players[1].get_id(), -1);

    // With every slot taken a further newcomer is ignored.
    const char* joins[] = {"+1+1", "+1+2", "+1+3", "+1+4", "+1+6"};
    for (const char* j : joins) nwmgr.proceed_packet(1, j);
    const std::string full = world_state();
    nwmgr.proceed_packet(1, "+1+9");
    EXPECT_EQ(world_state(), full);
    EXPECT_TRUE(c->written.empty());
}

TEST_F(NwmgrClient, AppliesTheHostsNewsAndRelaysNothing)
{
    players[0].init(5, true);
    make_alive(0, 50, 60, 0, 0, 0.0f, 100);
    nwmgr.proceed_packet(1, "+1+2");

    nwmgr.proceed_packet(1, "+2+2+100+400-1+0+300+60");
    EXPECT_EQ(players[1].x, 100.0f);
    EXPECT_EQ(players[1].get_health(), 60);
    EXPECT_NE(players[1].get_weapon(), nullptr);

    nwmgr.proceed_packet(1, "+4+2+110+400+1+0");
    EXPECT_EQ(players[1].vx, 1.0f);
    nwmgr.proceed_packet(1, "+5+2-150");
    EXPECT_EQ(players[1].angle, -1.5f);
    nwmgr.proceed_packet(1, "+6+2+110+400+0");
    EXPECT_GT(active_bullets(), 0);
    nwmgr.proceed_packet(1, "+7+5+10");  // the host's damage to our own figure
    EXPECT_EQ(players[0].get_health(), 90);

    EXPECT_TRUE(c->written.empty());
}

TEST_F(NwmgrClient, TextsNamingNobodyChangeNothing)
{
    players[0].init(5, true);
    nwmgr.proceed_packet(1, "+1+2");
    nwmgr.proceed_packet(1, "+2+2+100+400-1+0+300+60");
    const char* rows[] = {
        "+2+9+1+1+1+1+1+1", "+3+9+0+0", "+4+9+1+1+1+1", "+5+9+100", "+6+9+1+1+0", "+7+9+50",
        // -1 marks a free slot, never a player
        "+2-1+1+1+1+1+1+100", "+3-1+0+0", "+7-1+50",
        "+8+2", "+4", "abc", "+",
    };
    const std::string before = world_state();
    for (const char* r : rows) {
        SCOPED_TRACE(r);
        nwmgr.proceed_packet(1, r);
        EXPECT_EQ(world_state(), before);
    }
    EXPECT_TRUE(c->written.empty());
}

TEST_F(NwmgrClient, ATextOfType0IsNoConnectOrLeaveEvent)
{
    players[0].init(5, true);
    nwmgr.proceed_packet(1, "+1+2");
    const std::string before = world_state();
    // On a client these would otherwise join or remove a player for the host's id 1 and write
    // the host's own packets 1 and 2.
    const char* rows[] = {"+0", "+0+1", "+0+2", "0", "-0+2", "0x0"};
    for (const char* r : rows) {
        SCOPED_TRACE(r);
        nwmgr.proceed_packet(1, r);
        EXPECT_EQ(world_state(), before);
    }
    EXPECT_TRUE(c->written.empty());
}

}  // namespace
