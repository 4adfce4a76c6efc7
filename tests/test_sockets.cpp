#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <vector>

#include "sockets.h"

namespace {

// A listening socket on a port of the system's choosing and one connection made to it: near is
// the connecting end, far the accepted one.
struct tcp_pair {
    sock_t listener = BAD_SOCKET;
    sock_t near = BAD_SOCKET;
    sock_t far = BAD_SOCKET;
    tcp_pair()
    {
        listener = net_socket();
        if (!net_listen(listener, 0)) return;
        near = net_socket();
        if (!net_connect(near, "127.0.0.1", net_local_port(listener))) return;
        far = net_accept(listener);
    }
    ~tcp_pair()
    {
        net_close(near);
        net_close(far);
        net_close(listener);
    }
    // Sends a byte from far and waits up to a second for near to see it.
    bool make_near_readable()
    {
        if (net_send(far, "x", 1) != 1) return false;
        pollfd p = {near, POLLIN, 0};
        return poll(&p, 1, 1000) == 1;
    }
};

bool any_ready(const sockset& set)
{
    for (int i = 0; i < set.count; ++i)
        if (set_isset(&set, set.fds[i])) return true;
    return false;
}

}  // namespace

// Copies of one readable socket are all readable, so the poll shows exactly which entries the
// set holds.
TEST(socket_sets, a_duplicate_or_an_add_to_a_full_set_changes_nothing)
{
    tcp_pair pair;
    ASSERT_TRUE(pair.make_near_readable());
    sockset set;
    set_clear(&set);
    set_add(&set, pair.near);
    set_add(&set, pair.near);
    EXPECT_EQ(set.count, 1);

    std::vector<int> copies;
    for (int i = 0; i < SET_CAPACITY; ++i) {
        copies.push_back(dup(pair.near));
        ASSERT_GE(copies.back(), 0);
    }
    for (int c : copies) set_add(&set, c);  // 63 fit beside the original; the last copy does not
    set_add(&set, pair.near);               // a duplicate, in a full set
    EXPECT_EQ(set.count, SET_CAPACITY);
    EXPECT_EQ(set.fds[0], pair.near);
    EXPECT_EQ(set.fds[SET_CAPACITY - 1], copies[SET_CAPACITY - 2]);

    sockset none;
    set_clear(&none);
    EXPECT_EQ(net_select(&set, &none), SET_CAPACITY);
    EXPECT_TRUE(set_isset(&set, copies[SET_CAPACITY - 2]));
    EXPECT_FALSE(set_isset(&set, copies[SET_CAPACITY - 1])) << "a socket that did not fit is never polled";
    for (int c : copies) close(c);
}

// As select does, a closed descriptor in either set fails the whole poll: nothing is marked,
// not even a socket that is ready.
TEST(socket_sets, a_closed_descriptor_in_a_set_fails_the_poll_and_marks_nothing)
{
    tcp_pair pair;
    ASSERT_TRUE(pair.make_near_readable());
    int closed = dup(pair.near);
    ASSERT_GE(closed, 0);
    close(closed);  // its number stays unused: nothing else opens a descriptor in this test

    for (bool in_read_set : {true, false}) {
        SCOPED_TRACE(in_read_set ? "in the read set" : "in the write set");
        sockset readset;
        sockset writeset;
        set_clear(&readset);
        set_clear(&writeset);
        set_add(&readset, pair.near);
        set_add(&writeset, pair.near);
        set_add(in_read_set ? &readset : &writeset, closed);
        EXPECT_LT(net_select(&readset, &writeset), 0);
        EXPECT_FALSE(any_ready(readset));
        EXPECT_FALSE(any_ready(writeset));
    }
}

// A listening socket that nobody has dialled and a connection with nothing to read.
TEST(socket_sets, a_poll_that_finds_nothing_ready_answers_0_and_marks_nothing)
{
    tcp_pair pair;
    sockset readset;
    sockset writeset;
    set_clear(&readset);
    set_clear(&writeset);
    set_add(&readset, pair.listener);
    set_add(&readset, pair.near);
    set_add(&readset, pair.far);
    EXPECT_EQ(net_select(&readset, &writeset), 0);
    EXPECT_FALSE(any_ready(readset));
}
