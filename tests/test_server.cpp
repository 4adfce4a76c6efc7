#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cclient.h"
#include "cserver.h"
#include "harness.h"

namespace {

const char* const LOOPBACK = "127.0.0.1";

typedef std::vector<std::pair<int, std::string>> packets;

// Reads what a peer is sent until the server closes it, for up to two seconds, updating the
// server meanwhile. Sets closed when the close came.
std::string until_closed(cserver* server, sock_t peer, bool* closed)
{
    std::string got;
    *closed = false;
    settle([&] {
               server->update();
               pollfd p = {peer, POLLIN, 0};
               if (poll(&p, 1, 0) <= 0) return;
               char chunk[4096];
               long n = net_recv(peer, chunk, sizeof chunk);
               if (n <= 0)
                   *closed = true;
               else
                   got.append(chunk, static_cast<size_t>(n));
           },
           [&] { return *closed; });
    return got;
}

// Sends to s until its send queue takes nothing more; the peer must not read meanwhile.
void fill_send_queue(sock_t s)
{
    static char chunk[4096];
    std::memset(chunk, 'f', sizeof chunk);
    int idle_rounds = 0;
    for (int round = 0; round < 200 && idle_rounds < 3; ++round) {
        bool took = false;
        while (net_send(s, chunk, sizeof chunk) > 0) took = true;
        idle_rounds = took ? 0 : idle_rounds + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Gives a full send queue room for a little more, too little for the poll to report the socket
// writable (it wants a third of the buffer free): a send would take bytes that the poll does not
// offer. Returns false when the system's figures cannot be read.
bool room_the_poll_does_not_show(sock_t s)
{
    unsigned memory[SK_MEMINFO_VARS];
    socklen_t size = sizeof memory;
    if (getsockopt(s, SOL_SOCKET, SO_MEMINFO, memory, &size) != 0) return false;
    // The system doubles what is asked: the buffer becomes 1.25 times what is queued.
    int asked = static_cast<int>(memory[SK_MEMINFO_WMEM_QUEUED] * 5 / 8);
    return setsockopt(s, SOL_SOCKET, SO_SNDBUF, &asked, sizeof asked) == 0;
}

class server_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.reset(new cserver(0));
        port = server->get_port();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        server.reset();
        for (sock_t p : peers) net_close(p);
    }
    // A peer connected to the server, not yet accepted.
    sock_t dial()
    {
        sock_t p = net_socket();
        EXPECT_TRUE(net_connect(p, LOOPBACK, port));
        peers.push_back(p);
        return p;
    }
    // A peer that the server has taken into a slot.
    sock_t join()
    {
        int before = in_use();
        sock_t p = dial();
        EXPECT_TRUE(settle([&] { server->update(); }, [&] { return in_use() > before; }));
        return p;
    }
    void leave(sock_t p)
    {
        int before = in_use();
        close_peer(p);
        EXPECT_TRUE(settle([&] { server->update(); }, [&] { return in_use() < before; }));
    }
    void close_peer(sock_t p)
    {
        for (sock_t& q : peers)
            if (q == p) q = BAD_SOCKET;
        net_close(p);
    }
    int in_use()
    {
        int n = 0;
        for (int i = 0; i < MAX_CONNECTIONS; ++i)
            if (server->get_slot(i).get_id() != -1) ++n;
        return n;
    }
    int id_of(int slot) { return server->get_slot(slot).get_id(); }
    // Everything read_packet hands out now.
    packets drain()
    {
        packets out;
        char text[128];
        for (int id; (id = server->read_packet(text)) > 0;) out.emplace_back(id, text);
        return out;
    }
    void put_rb(int slot, const char* bytes) { std::strcpy(server->get_slot(slot).get_rb(), bytes); }

    std::unique_ptr<cserver> server;
    unsigned short port = 0;
    std::vector<sock_t> peers;
};

}  // namespace

TEST_F(server_test, connections_take_the_lowest_free_slot_and_the_smallest_free_id)
{
    join();
    EXPECT_EQ(id_of(0), 2);
    // A broadcast reaches a new connection before its connect event has been handed out.
    server->write_packet(1, "hi");
    EXPECT_STREQ(server->get_slot(0).get_sb(), "\x02hi");
    join();
    EXPECT_EQ(id_of(1), 3);
    EXPECT_EQ(drain(), (packets{{2, ""}, {3, ""}}));

    join();
    join();
    EXPECT_EQ(id_of(2), 4);
    EXPECT_EQ(id_of(3), 5);
    drain();

    // Ids 2, 3 and 5 in use: the next connection gets 4, in the freed slot 2.
    leave(peers[2]);
    EXPECT_EQ(drain(), (packets{{4, ""}}));
    join();
    EXPECT_EQ(id_of(2), 4);
    // Slot 1 and id 3 freed: both are taken again.
    leave(peers[1]);
    join();
    EXPECT_EQ(id_of(1), 3);
    EXPECT_EQ(drain(), (packets{{4, ""}, {3, ""}, {3, ""}}));
}

TEST_F(server_test, the_id_scan_looks_at_every_slot_again_when_its_candidate_is_taken)
{
    // Stand-in slots without sockets: id 3 in slot 0, id 2 in slot 1.
    server->get_slot(0).create(BAD_SOCKET, 3);
    server->get_slot(1).create(BAD_SOCKET, 2);
    join();
    EXPECT_EQ(id_of(2), 4);
    server->get_slot(0).reset();
    server->get_slot(1).reset();
}

TEST_F(server_test, sixty_three_connections_fill_every_slot_and_a_further_one_is_closed_at_once)
{
    for (int i = 0; i < MAX_CONNECTIONS; ++i) join();
    for (int i = 0; i < MAX_CONNECTIONS; ++i) ASSERT_EQ(id_of(i), i + 2);
    EXPECT_EQ(id_of(MAX_CONNECTIONS - 1), 64);
    EXPECT_EQ(drain().size(), static_cast<size_t>(MAX_CONNECTIONS));

    sock_t extra = dial();
    bool closed = false;
    EXPECT_EQ(until_closed(server.get(), extra, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(drain().empty());
    for (int i = 0; i < MAX_CONNECTIONS; ++i) EXPECT_EQ(id_of(i), i + 2);
}

// The receive pass runs before the accept: an id freed early in a tick can be given again in it.
TEST_F(server_test, a_leave_and_a_join_in_one_tick_queue_the_same_id_leave_first)
{
    sock_t first = join();
    drain();
    sock_t slot_socket = server->get_slot(0).get_s();
    close_peer(first);
    dial();
    pollfd p = {slot_socket, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the new connection settles
    server->update();
    EXPECT_EQ(id_of(0), 2);
    EXPECT_EQ(drain(), (packets{{2, ""}, {2, ""}}));
}

// The slot's peer sends nothing and reads nothing, so its socket has nothing to receive and,
// once its send queue is full, cannot be written; nobody waits to be accepted. The poll finds
// nothing ready, and the tick leaves every buffer, slot and event as it was. The slot's socket is
// made non-blocking so that a faulty receive shows as a lost connection instead of blocking the
// test, and it is given room that a faulty send would use.
TEST_F(server_test, a_tick_whose_poll_finds_nothing_ready_receives_sends_and_accepts_nothing)
{
    join();
    drain();
    sock_t slot = server->get_slot(0).get_s();
    fill_send_queue(slot);
    ASSERT_TRUE(room_the_poll_does_not_show(slot));
    ASSERT_EQ(fcntl(slot, F_SETFL, fcntl(slot, F_GETFL) | O_NONBLOCK), 0);
    pollfd p = {slot, POLLIN | POLLOUT, 0};
    ASSERT_EQ(poll(&p, 1, 0), 0) << "the slot's socket is not as quiet as this test needs";

    server->write_packet(2, "queued");
    put_rb(0, "\x05" "ab");
    server->update();
    EXPECT_EQ(id_of(0), 2);
    EXPECT_EQ(in_use(), 1);
    EXPECT_STREQ(server->get_slot(0).get_sb(), "\x06queued");
    EXPECT_STREQ(server->get_slot(0).get_rb(), "\x05" "ab");
    EXPECT_TRUE(drain().empty());
}

TEST_F(server_test, one_connection_is_accepted_per_tick)
{
    dial();
    dial();
    int most = 0;
    settle([&] {
               int before = in_use();
               server->update();
               most = std::max(most, in_use() - before);
           },
           [&] { return in_use() == 2; });
    EXPECT_EQ(in_use(), 2);
    EXPECT_EQ(most, 1);
}

TEST_F(server_test, writes_reach_every_slot_or_the_one_with_the_id_and_an_overflow_drops_only_that_slot)
{
    join();
    join();
    sock_t third = join();
    drain();

    server->write_packet(4, "to four");
    server->write_packet(9, "nobody");
    EXPECT_STREQ(server->get_slot(0).get_sb(), "");
    EXPECT_STREQ(server->get_slot(2).get_sb(), "\x07to four");

    char* second = server->get_slot(1).get_sb();
    std::memset(second, 'q', BUFFER_LIMIT - 2);
    second[BUFFER_LIMIT - 2] = '\0';
    server->write_packet(1, "ab");  // needs 3 bytes where 2 are left in slot 1
    EXPECT_STREQ(server->get_slot(0).get_sb(), "\x02" "ab");
    EXPECT_EQ(id_of(1), -1);
    EXPECT_EQ(std::strlen(second), static_cast<size_t>(BUFFER_LIMIT - 2));
    EXPECT_STREQ(server->get_slot(2).get_sb(), "\x07to four\x02" "ab");
    EXPECT_EQ(drain(), (packets{{3, ""}}));

    // The third peer receives its frames; the second only sees its close.
    bool closed = false;
    EXPECT_EQ(until_closed(server.get(), peers[1], &closed).size(), 0u);
    EXPECT_TRUE(closed);
    std::string got;
    settle([&] {
               server->update();
               pollfd p = {third, POLLIN, 0};
               char chunk[64];
               if (poll(&p, 1, 0) > 0) {
                   long n = net_recv(third, chunk, sizeof chunk);
                   if (n > 0) got.append(chunk, static_cast<size_t>(n));
               }
           },
           [&] { return got.size() >= 11; });
    EXPECT_EQ(got, "\x07to four\x02" "ab");
}

TEST_F(server_test, events_come_before_frames_and_lower_slots_before_higher)
{
    sock_t first = join();
    drain();
    ASSERT_EQ(net_send(first, "\x03" "abc", 4), 4);
    join();
    settle([&] { server->update(); }, [&] { return std::strlen(server->get_slot(0).get_rb()) == 4; });
    char text[128];
    EXPECT_EQ(server->read_packet(text), 3);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(server->read_packet(text), 2);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(server->read_packet(text), 0);
    EXPECT_STREQ(text, "abc");

    for (int i = 0; i < 3; ++i) join();
    drain();
    put_rb(4, "\x01x");
    put_rb(0, "\x01y\x01z");
    EXPECT_EQ(drain(), (packets{{2, "y"}, {2, "z"}, {6, "x"}}));
}

TEST_F(server_test, a_dropped_slots_waiting_frames_are_never_handed_out)
{
    sock_t first = join();
    drain();
    put_rb(0, "\x03" "abc");
    leave(first);
    EXPECT_EQ(drain(), (packets{{2, ""}}));
    EXPECT_STREQ(server->get_slot(0).get_rb(), "\x03" "abc");  // kept, but the slot is free
    join();
    EXPECT_STREQ(server->get_slot(0).get_rb(), "");
}

TEST_F(server_test, a_refused_connection_is_closed_with_no_event_and_nothing_sent)
{
    sock_t first = join();
    sock_t second = join();
    drain();
    server->write_packet(2, "queued");
    server->refuse(2);
    EXPECT_EQ(id_of(0), -1);
    EXPECT_TRUE(drain().empty());
    bool closed = false;
    EXPECT_EQ(until_closed(server.get(), first, &closed), "");
    EXPECT_TRUE(closed);

    ASSERT_EQ(net_send(second, "\x02ok", 3), 3);
    packets got;
    settle([&] {
               server->update();
               packets more = drain();
               got.insert(got.end(), more.begin(), more.end());
           },
           [&] { return !got.empty(); });
    EXPECT_EQ(got, (packets{{3, "ok"}}));
}

TEST_F(server_test, a_peer_that_vanishes_while_the_server_sends_is_dropped_without_a_signal)
{
    sock_t first = join();
    drain();
    close_peer(first);
    packets got;
    settle([&] {
               server->write_packet(1, "+4 +2 +100 +200 +0 +0");
               server->update();
               packets more = drain();
               got.insert(got.end(), more.begin(), more.end());
           },
           [&] { return !got.empty(); });
    EXPECT_EQ(got, (packets{{2, ""}}));
}

// With no descriptor left to the process, accepts fail; the waiting connection gets no slot and
// the others are still served.
TEST_F(server_test, a_failed_accept_sets_up_no_slot_and_the_others_are_served)
{
    sock_t first = join();
    drain();
    dial();
    ASSERT_EQ(net_send(first, "\x02ok", 3), 3);

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int lowest_free = dup(first);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    packets got;
    for (int tick = 0; tick < 200 && got.empty(); ++tick) {
        server->update();
        got = drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int tick = 0; tick < 20; ++tick) server->update();
    int used = in_use();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(got, (packets{{2, "ok"}}));
    EXPECT_EQ(used, 1);
    settle([&] { server->update(); }, [&] { return in_use() == 2; });
    EXPECT_EQ(id_of(1), 3);
}

// Sixty-three clients stream frames to one server while it streams frames to all of them: every
// frame arrives intact and in order on its connection.
TEST(server_load, sixty_three_clients_stream_frames_without_loss)
{
    const int FRAMES = 300;
    const int BROADCASTS = 100;
    std::unique_ptr<cserver> server(new cserver(0));
    unsigned short port = server->get_port();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<cclient>> clients;
    for (int i = 0; i < MAX_CONNECTIONS; ++i) {
        clients.emplace_back(new cclient(LOOPBACK, port));
        ASSERT_TRUE(clients.back()->connected());
    }

    std::vector<int> written(MAX_CONNECTIONS, 0);   // frames each client has written
    std::vector<int> client_of(65, -1);             // connection id -> client index
    std::vector<int> next_from(65, 0);              // connection id -> next frame expected
    std::vector<int> next_to(MAX_CONNECTIONS, 0);   // client -> next broadcast expected
    int joined = 0;
    int broadcast = 0;
    bool intact = true;
    char text[128];

    auto done = [&] {
        for (int i = 0; i < MAX_CONNECTIONS; ++i)
            if (next_to[i] < BROADCASTS) return false;
        for (int id = 2; id <= 64; ++id)
            if (next_from[id] < FRAMES) return false;
        return true;
    };
    auto tick = [&] {
        for (int i = 0; i < MAX_CONNECTIONS; ++i) {
            for (int k = 0; k < 2 && written[i] < FRAMES; ++k, ++written[i]) {
                // Lengths vary so that frames straddle the receives at every offset.
                char frame[128];
                std::snprintf(frame, sizeof frame, "+%d +%d %.*s", i, written[i], written[i] % 90,
                              "----------------------------------------------------------------"
                              "--------------------------");
                clients[i]->write_packet(1, frame);
            }
            clients[i]->update();
            while (clients[i]->read_packet(text) == 1) {
                int b = -1;
                if (std::sscanf(text, "%d", &b) != 1 || b != next_to[i]) intact = false;
                ++next_to[i];
            }
        }
        if (joined == MAX_CONNECTIONS && broadcast < BROADCASTS) {
            char frame[16];
            std::snprintf(frame, sizeof frame, "%+d", broadcast++);
            server->write_packet(1, frame);
        }
        server->update();
        for (int id; (id = server->read_packet(text)) > 0;) {
            if (text[0] == '\0') {
                ++joined;
                continue;
            }
            int from = -1;
            int seq = -1;
            if (std::sscanf(text, "%d %d", &from, &seq) != 2) intact = false;
            if (client_of[id] == -1) client_of[id] = from;
            if (client_of[id] != from || seq != next_from[id] ||
                std::strlen(text) < static_cast<size_t>(seq % 90)) intact = false;
            ++next_from[id];
        }
    };
    EXPECT_TRUE(settle(tick, done, 10));
    EXPECT_TRUE(intact);
    EXPECT_EQ(joined, MAX_CONNECTIONS);
    for (int i = 0; i < MAX_CONNECTIONS; ++i) EXPECT_TRUE(clients[i]->connected());
}
