#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cserver.h"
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
    snprintf(line, sizeof line, "bullets %d", count_active(bullets));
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

// The host's match over real sockets: the real server on a port of the system's choosing, ticked
// as the match ticks it (cgame::update: the world, the socket work, then every waiting text
// through the manager), with raw loopback connections as its clients.
class NwmgrServer : public ::testing::Test {
protected:
    struct peer {
        sock_t s = BAD_SOCKET;
        std::string bytes;  // received, not yet cut into frames
        std::vector<std::string> texts;
    };

    void SetUp() override
    {
        reset_world();
        drop_connection();
        server = new cserver(0);
        connection = server;
        port = server->get_port();
        ASSERT_NE(port, 0);
        players[0].init(1, true);
    }
    void TearDown() override
    {
        for (peer& p : peers) net_close(p.s);
        reset_world();
    }

    // Connects a new client; the server has not accepted it yet.
    int dial()
    {
        peer p;
        p.s = net_socket();
        EXPECT_TRUE(net_connect(p.s, "127.0.0.1", port));
        peers.push_back(p);
        return static_cast<int>(peers.size()) - 1;
    }
    // One tick of the match, then every client takes what has reached it.
    void tick()
    {
        game.update();
        for (peer& p : peers) {
            pollfd ready = {p.s, POLLIN, 0};
            while (p.s != BAD_SOCKET && poll(&ready, 1, 0) == 1) {
                char chunk[1024];
                long n = net_recv(p.s, chunk, sizeof chunk);
                if (n <= 0) break;
                p.bytes.append(chunk, static_cast<size_t>(n));
            }
            while (!p.bytes.empty() && p.bytes.size() > static_cast<unsigned char>(p.bytes[0])) {
                size_t length = static_cast<unsigned char>(p.bytes[0]);
                p.texts.push_back(p.bytes.substr(1, length));
                p.bytes.erase(0, 1 + length);
            }
        }
    }
    // Ticks until this client has received at least count texts, for up to two seconds.
    const std::vector<std::string>& hear(int k, size_t count)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (peers[k].texts.size() < count && std::chrono::steady_clock::now() < deadline) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return peers[k].texts;
    }
    // A client that has joined and been told its id.
    int join(int id)
    {
        int k = dial();
        EXPECT_FALSE(hear(k, 1).empty());
        EXPECT_EQ(peers[k].texts[0], "+1+" + std::to_string(id));
        return k;
    }
    // Closes this client and waits up to a second for the host's end of it to see the close.
    void hang_up(int k)
    {
        int slot = slot_of(id_in(k));
        ASSERT_GE(slot, 0);
        sock_t host_end = server->get_slot(slot).get_s();
        net_close(peers[k].s);
        peers[k].s = BAD_SOCKET;
        pollfd closed = {host_end, POLLIN, 0};
        ASSERT_EQ(poll(&closed, 1, 1000), 1);
    }
    // The id a client was told it has.
    int id_in(int k) { return std::stoi(peers[k].texts.at(0).substr(3)); }
    int slot_of(int id)
    {
        for (int i = 0; i < MAX_CONNECTIONS; ++i)
            if (server->get_slot(i).get_id() == id) return i;
        return -1;
    }
    std::string queued_for(int id) { return server->get_slot(slot_of(id)).get_sb(); }

    cserver* server = nullptr;
    unsigned short port = 0;
    std::vector<peer> peers;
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

// Only a living player's full state is briefed: at health 0 the figure is about to respawn.
TEST_F(NwmgrHost, TheBriefingGivesAFullStateOnlyAboveZeroHealth)
{
    const std::pair<int, std::vector<std::string>> rows[] = {
        {1, {"+1+2", "+2+2+100+400-1+0+300+1"}},
        {0, {"+1+2"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "health " << r.first);
        c->written.clear();
        players[1].health = r.first;
        nwmgr.proceed_packet(4, "");
        std::vector<std::string> about_player_2;
        for (const auto& w : c->written)
            if (w.first == 4 && (w.second.rfind("+1+2", 0) == 0 || w.second.rfind("+2+2", 0) == 0))
                about_player_2.push_back(w.second);
        EXPECT_EQ(about_player_2, r.second);
        players[3].deinit();  // the newcomer's slot, free for the next row
    }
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
        {2, "+6+2+100+400+150", {3, 4}, [] { return count_active(bullets) > 0; }},
        // Player 3 is dead here: its shot fires nothing, but the others still hear of it.
        {3, "+6+3+10+20+0", {2, 4}, [] { return count_active(bullets) == 0; }},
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

// With all five remote slots taken, a relay reaches every other one, the last slot included.
TEST_F(NwmgrHost, RelaysReachEveryRemoteSlot)
{
    players[3].init(4, false);
    players[4].init(5, false);
    players[5].init(6, false);
    nwmgr.proceed_packet(2, "+5+2+150");
    const writes expected = {{3, "+5+2+150"}, {4, "+5+2+150"}, {5, "+5+2+150"}, {6, "+5+2+150"}};
    EXPECT_EQ(c->written, expected);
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

// The real server reports the leave before the join when both fall in one tick, and may give the
// newcomer the leaver's id again: the newcomer hears its own id first and the leave not at all,
// while the player who stays hears the leave and then the join.
TEST_F(NwmgrServer, NewcomerInTheTickOfALeaveLearnsItsOwnId)
{
    struct row {
        const char* what;
        int before;       // clients that join first, ids 2 upward
        int left_before;  // of them, one that leaves in an earlier tick, or -1
        int leaver;       // the one that leaves in the newcomer's tick
        int stayer;
        int newcomer_id;
    };
    const row rows[] = {
        {"the newcomer gets the leaver's id", 2, -1, 0, 1, 2},
        {"the newcomer gets another id", 3, 0, 1, 2, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        peers.clear();
        SetUp();
        for (int k = 0; k < r.before; ++k) join(2 + k);
        if (r.left_before >= 0) {
            hang_up(r.left_before);
            tick();
            ASSERT_EQ(slot_of(id_in(r.left_before)), -1);
        }
        for (int t = 0; t < 10; ++t) tick();  // everything written so far has been sent and read
        const int leaver_id = id_in(r.leaver);
        const int stayer_id = id_in(r.stayer);
        const size_t stayer_heard = peers[r.stayer].texts.size();

        hang_up(r.leaver);
        int newcomer = dial();
        game.update();
        // Both events were handled in that one tick: the stayer's frames wait to be sent.
        const std::string leave = "+1+" + std::to_string(leaver_id);
        const std::string joined = "+1+" + std::to_string(r.newcomer_id);
        EXPECT_EQ(queued_for(stayer_id), "\x04" + leave + "\x04" + joined);

        std::vector<std::string> briefing = {joined, "+1+1", "+1+" + std::to_string(stayer_id)};
        EXPECT_EQ(hear(newcomer, briefing.size()), briefing);
        const std::vector<std::string>& stayer = hear(r.stayer, stayer_heard + 2);
        EXPECT_EQ(std::vector<std::string>(stayer.begin() + stayer_heard, stayer.end()),
                  (std::vector<std::string>{leave, joined}));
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
    EXPECT_GT(count_active(bullets), 0);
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
