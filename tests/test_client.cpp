#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cclient.h"
#include "framing.h"
#include "harness.h"

namespace {

const char* const LOOPBACK = "127.0.0.1";

// Receives on s what is there, waiting up to a second for the first byte; "" after the peer's
// close, and sets closed then.
std::string receive_some(sock_t s, bool* closed = nullptr)
{
    pollfd p = {s, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return "";
    char chunk[4096];
    long n = net_recv(s, chunk, sizeof chunk);
    if (n <= 0) {
        if (closed) *closed = true;
        return "";
    }
    return std::string(chunk, static_cast<size_t>(n));
}

// Stands in for the host: a listening socket on a port the system hands out, and the one
// connection it accepts.
class client_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener = net_socket();
        ASSERT_TRUE(net_listen(listener, 0));
        port = net_local_port(listener);
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        client.reset();
        net_close(host);
        net_close(listener);
    }
    // Connects a client and accepts its connection on the host's side.
    void join()
    {
        client.reset(new cclient(LOOPBACK, port));
        ASSERT_TRUE(client->connected());
        host = net_accept(listener);
        ASSERT_NE(host, BAD_SOCKET);
    }
    // Runs client updates until the host's socket has received want bytes, or has seen the close.
    std::string host_receives(size_t want, bool* closed = nullptr)
    {
        std::string got;
        settle([&] {
                   client->update();
                   pollfd p = {host, POLLIN, 0};
                   if (poll(&p, 1, 0) > 0) got += receive_some(host, closed);
               },
               [&] { return got.size() >= want || (closed && *closed); });
        return got;
    }

    sock_t listener = BAD_SOCKET;
    sock_t host = BAD_SOCKET;
    unsigned short port = 0;
    std::unique_ptr<cclient> client;
};

}  // namespace

TEST(client_connect, fails_where_nothing_listens_or_the_address_is_not_one)
{
    // A socket bound but not listening: connects to its port are refused.
    sock_t bound = net_socket();
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    unsigned short refused_port = net_local_port(bound);

    struct row {
        const char* address;
        unsigned short port;
    } rows[] = {{LOOPBACK, refused_port}, {"host.of.letters", refused_port}, {"", refused_port}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        cclient client(r.address, r.port);
        EXPECT_FALSE(client.connected());
        client.update();  // a client that never connected does no socket work
        char text[128] = "untouched";
        EXPECT_EQ(client.read_packet(text), 0);
        EXPECT_STREQ(text, "untouched");
    }
    net_close(bound);
}

TEST_F(client_test, every_text_goes_to_the_host_as_one_frame_whatever_the_target)
{
    join();
    client->write_packet(1, "+4 +2");
    client->write_packet(7, "+4 +2");
    EXPECT_STREQ(client->sb, "\x05+4 +2\x05+4 +2");
    const std::string longest(127, 'z');
    client->write_packet(1, longest.c_str());
    EXPECT_EQ(host_receives(12 + 128), "\x05+4 +2\x05+4 +2\x7F" + longest);
    EXPECT_STREQ(client->sb, "");
}

TEST_F(client_test, frames_from_the_host_are_handed_out_in_order_with_id_1)
{
    join();
    const std::string longest(127, 'y');
    std::string wire = "\x03" "abc" "\x7F" + longest + "\x02" "x";  // the last frame is incomplete
    ASSERT_EQ(net_send(host, wire.data(), wire.size()), static_cast<long>(wire.size()));
    ASSERT_TRUE(settle([&] { client->update(); },
                       [&] { return std::strlen(client->rb) == wire.size(); }));
    char text[128];
    EXPECT_EQ(client->read_packet(text), 1);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(client->read_packet(text), 1);
    EXPECT_EQ(std::string(text), longest);
    EXPECT_EQ(client->read_packet(text), 0);
    EXPECT_EQ(std::string(text), longest);
    EXPECT_TRUE(client->connected());
}

TEST_F(client_test, the_hosts_close_ends_it_but_complete_frames_are_still_handed_out)
{
    join();
    std::string wire = "\x03" "abc" "\x02" "de" "\x04" "f";
    ASSERT_EQ(net_send(host, wire.data(), wire.size()), static_cast<long>(wire.size()));
    net_close(host);
    host = BAD_SOCKET;
    ASSERT_TRUE(settle([&] { client->update(); }, [&] { return !client->connected(); }));
    char text[128];
    EXPECT_EQ(client->read_packet(text), 1);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(client->read_packet(text), 1);
    EXPECT_STREQ(text, "de");
    EXPECT_EQ(client->read_packet(text), 0);
    EXPECT_STREQ(client->rb, "\x04" "f");
}

TEST_F(client_test, an_overflowing_send_buffer_closes_and_nothing_is_sent_or_received_after)
{
    join();
    std::memset(client->sb, 'q', BUFFER_LIMIT - 3);
    client->sb[BUFFER_LIMIT - 3] = '\0';
    client->write_packet(1, "abc");  // needs 4 bytes where 3 are left
    EXPECT_FALSE(client->connected());
    EXPECT_EQ(std::strlen(client->sb), static_cast<size_t>(BUFFER_LIMIT - 3));
    client->write_packet(1, "x");    // still fits: appended, never sent
    EXPECT_EQ(std::strlen(client->sb), static_cast<size_t>(BUFFER_LIMIT - 1));
    client->write_packet(1, "abc");  // a second overflow changes nothing more
    EXPECT_FALSE(client->connected());

    ASSERT_EQ(net_send(host, "\x02hi", 3), 3);
    bool closed = false;
    EXPECT_EQ(host_receives(1, &closed), "");  // the first thing the host sees is the close
    EXPECT_TRUE(closed);
    EXPECT_STREQ(client->rb, "");
    EXPECT_EQ(std::strlen(client->sb), static_cast<size_t>(BUFFER_LIMIT - 1));
}

TEST_F(client_test, a_receive_that_would_overflow_closes_and_is_not_appended)
{
    join();
    // A stuck frame at the front, as received data piles up behind it.
    std::memset(client->rb, 'r', BUFFER_LIMIT);
    client->rb[0] = '\x80';
    client->rb[BUFFER_LIMIT] = '\0';
    ASSERT_EQ(net_send(host, "z", 1), 1);
    ASSERT_TRUE(settle([&] { client->update(); }, [&] { return !client->connected(); }));
    EXPECT_EQ(std::strlen(client->rb), static_cast<size_t>(BUFFER_LIMIT));
    EXPECT_EQ(client->rb[BUFFER_LIMIT - 1], 'r');
}
