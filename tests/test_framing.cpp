/*
 * Tests a framing of texts in buffers that hold C strings. frame_append queues a text behind a
 * one-byte length, and frame_send hands the queue to a socket and removes what the socket took.
 * frame_sent removes a given count of bytes from the front. frame_receive and frame_take_chunk add
 * incoming bytes, and frame_extract takes complete frames off the front. Both kinds of buffer are
 * BUFFER_SIZE arrays whose text stays within BUFFER_LIMIT characters. Table tests probe these
 * limits on plain buffers, and the socket tests use a connected loopback TCP pair.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "framing.h"

namespace {

// Fills a buffer with n copies of c and its terminator.
void fill(char* buffer, size_t n, char c = 'a')
{
    std::memset(buffer, c, n);
    // n must be below the array's size, since the terminator goes at buffer[n].
    buffer[n] = '\0';
}

// Wraps one BUFFER_SIZE array; length and str stop at the first zero byte.
struct buffer32k {
    char data[BUFFER_SIZE];
    buffer32k() { data[0] = '\0'; }
    explicit buffer32k(const std::string& text) { set(text); }
    // Copies the terminator too, so the buffer holds exactly the given text.
    void set(const std::string& text) { std::memcpy(data, text.c_str(), text.size() + 1); }
    std::string str() const { return data; }
    size_t length() const { return std::strlen(data); }
};

// A connected pair of TCP sockets on the loopback address.
struct tcp_pair {
    sock_t near = BAD_SOCKET;
    sock_t far = BAD_SOCKET;
    tcp_pair()
    {
        sock_t listener = net_socket();
        // If listening or connecting fails, far stays BAD_SOCKET, which every socket test checks
        // before it goes on.
        if (!net_listen(listener, 0)) return;
        near = net_socket();
        if (!net_connect(near, "127.0.0.1", net_local_port(listener))) return;
        far = net_accept(listener);
        net_close(listener);
    }
    // A test that closes a side itself sets that side to BAD_SOCKET afterwards.
    ~tcp_pair()
    {
        net_close(near);
        net_close(far);
    }
};

// Reads from s until n bytes have come or a second has passed.
std::string read_bytes(sock_t s, size_t n)
{
    std::string got;
    // The loop gives up two seconds after the start, and each poll waits at most 10 ms, so the
    // deadline is checked often.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {s, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char chunk[4096];
        long r = net_recv(s, chunk, sizeof chunk);
        // Zero or less means the peer closed or an error occurred; what has come so far is
        // returned.
        if (r <= 0) break;
        got.append(chunk, static_cast<size_t>(r));
    }
    return got;
}

}  // namespace

TEST(framing, append_puts_a_length_byte_before_the_text_and_keeps_within_the_limit)
{
    const std::string longest(127, 'x');
    struct row {
        const char* name;
        size_t before;          // characters already in the buffer
        std::string text;
        bool fits;
        size_t after;           // characters afterwards
    } rows[] = {
        {"a 16-character text takes 17 bytes", 0, std::string(16, 'p'), true, 17},
        {"the longest text takes 128 bytes", 0, longest, true, 128},
        {"an empty text appends nothing", 5, "", true, 5},
        {"exactly the limit fits", BUFFER_LIMIT - 4, "abc", true, BUFFER_LIMIT},
        {"one more overflows", BUFFER_LIMIT - 3, "abc", false, BUFFER_LIMIT - 3},
        {"an empty text still needs room for a byte", BUFFER_LIMIT, "", false, BUFFER_LIMIT},
        {"an empty text below the limit is fine", BUFFER_LIMIT - 1, "", true, BUFFER_LIMIT - 1},
        {"a text no frame can carry is dropped", 0, std::string(128, 'q'), true, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        buffer32k sb;
        fill(sb.data, r.before);
        // Appending needs before + 1 + length characters within BUFFER_LIMIT: from BUFFER_LIMIT -
        // 4, "abc" and its length byte fill it exactly, while from BUFFER_LIMIT - 3 they would
        // pass it by one, so the call returns false and the buffer stays as it was.
        EXPECT_EQ(frame_append(sb.data, r.text.c_str()), r.fits);
        ASSERT_EQ(sb.length(), r.after);
        // Only a row that appended something has a frame to check: its first byte is the length
        // and the rest is the text.
        if (r.after > r.before) {
            EXPECT_EQ(static_cast<unsigned char>(sb.data[r.before]), r.text.size());
            EXPECT_EQ(std::string(sb.data + r.before + 1), r.text);
        }
    }
}

TEST(framing, the_longest_text_is_taken_out_whole)
{
    const std::string longest(127, 'x');
    buffer32k b;
    ASSERT_TRUE(frame_append(b.data, longest.c_str()));
    // 0x7F is 127, the largest length a frame carries.
    EXPECT_EQ(static_cast<unsigned char>(b.data[0]), 0x7F);
    char text[128];
    ASSERT_TRUE(frame_extract(b.data, text));
    EXPECT_EQ(std::string(text), longest);
    EXPECT_EQ(b.length(), 0u);
}

TEST(framing, a_chunk_is_appended_as_a_string_within_the_limit)
{
    struct row {
        const char* name;
        size_t before;
        std::string chunk;
        long n;
        bool kept;
        size_t after;
    } rows[] = {
        {"exactly the limit is appended", BUFFER_LIMIT - 10, std::string(10, 'c'), 10, true, BUFFER_LIMIT},
        {"one more loses the connection", BUFFER_LIMIT - 9, std::string(10, 'c'), 10, false, BUFFER_LIMIT - 9},
        {"the peer's close loses it", 3, "", 0, false, 3},
        {"an error loses it", 3, "", -1, false, 3},
        {"a zero byte ends the appended part", 2,
         std::string("abcdefghijkl") + '\0' + "mnopqrs", 20, true, 14},
        {"the test counts the bytes received, not those appended", BUFFER_LIMIT - 5,
         std::string("ab") + '\0' + "cdefg", 8, false, BUFFER_LIMIT - 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        buffer32k rb;
        fill(rb.data, r.before, 'r');
        // A chunk is refused when before plus n, the count received, passes BUFFER_LIMIT, or when
        // n is 0 or negative; otherwise its bytes are appended only up to the first zero, so 2 +
        // 12 gives 14.
        EXPECT_EQ(frame_take_chunk(rb.data, r.chunk.data(), r.n), r.kept);
        EXPECT_EQ(rb.length(), r.after);
    }
    // Starting from a lone length byte, the twelve letters before the zero are added, and the rest
    // of the 20 bytes is lost.
    buffer32k rb("\x05");
    const char chunk[20] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 0,
                            'm', 'n', 'o', 'p', 'q', 'r', 's'};
    ASSERT_TRUE(frame_take_chunk(rb.data, chunk, 20));
    EXPECT_EQ(rb.str(), "\x05" "abcdefghijkl");
}

TEST(framing, only_a_complete_frame_at_the_front_is_taken)
{
    struct row {
        const char* name;
        std::string held;
        bool yields;
        std::string text;
        std::string left;
    } rows[] = {
        {"nothing held", "", false, "", ""},
        {"only a length byte", "\x05", false, "", "\x05"},
        {"five announced, four held", "\x05" "abcd", false, "", "\x05" "abcd"},
        {"five held", "\x05" "abcde", true, "abcde", ""},
        {"what follows stays", "\x05" "abcde\x02xy", true, "abcde", "\x02xy"},
        {"a length byte of 0x80 never completes", "\x80" + std::string(300, 'n'), false, "",
         "\x80" + std::string(300, 'n')},
        {"nor one of 0xFF", "\xFF" + std::string(300, 'n'), false, "", "\xFF" + std::string(300, 'n')},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        buffer32k rb(r.held);
        char text[128];
        // text is preset to a marker so a failed extract can be seen to leave it alone.
        std::strcpy(text, "untouched");
        // A frame is taken only when its length byte and that many bytes are all held, and the
        // rest then moves to the front; length bytes of 0x80 or more never yield a frame, however
        // much follows.
        EXPECT_EQ(frame_extract(rb.data, text), r.yields);
        EXPECT_EQ(std::string(text), r.yields ? r.text : std::string("untouched"));
        EXPECT_EQ(rb.str(), r.left);
    }
}

TEST(framing, a_frame_split_over_two_receives_and_two_frames_in_one)
{
    buffer32k rb;
    char text[128];
    // Three bytes announce five, so nothing can be taken until the next chunk brings c, d and e.
    ASSERT_TRUE(frame_take_chunk(rb.data, "\x05" "ab", 3));
    EXPECT_FALSE(frame_extract(rb.data, text));
    // These ten bytes hold the end of the first frame and two whole frames, of 3 and 2 characters.
    ASSERT_TRUE(frame_take_chunk(rb.data, "cde\x03" "fgh\x02ij", 10));
    ASSERT_TRUE(frame_extract(rb.data, text));
    EXPECT_STREQ(text, "abcde");
    ASSERT_TRUE(frame_extract(rb.data, text));
    EXPECT_STREQ(text, "fgh");
    ASSERT_TRUE(frame_extract(rb.data, text));
    EXPECT_STREQ(text, "ij");
    EXPECT_FALSE(frame_extract(rb.data, text));
    // A failed extract keeps the last text in place.
    EXPECT_STREQ(text, "ij");
}

TEST(framing, sent_bytes_leave_the_front_and_the_rest_is_offered_first)
{
    buffer32k sb("0123456789abcdefghijklmno");  // 25 bytes
    // With ten bytes sent, 25 - 10 leaves the 15 from 'a' onward at the front.
    frame_sent(sb.data, 10);
    EXPECT_EQ(sb.str(), "abcdefghijklmno");
    frame_sent(sb.data, 0);
    // A count of zero or a negative send result removes nothing.
    frame_sent(sb.data, -1);
    EXPECT_EQ(sb.str(), "abcdefghijklmno");
    frame_sent(sb.data, 15);
    EXPECT_EQ(sb.str(), "");
}

TEST(framing, a_send_hands_the_whole_buffer_to_the_socket)
{
    tcp_pair pair;
    ASSERT_NE(pair.far, BAD_SOCKET);
    buffer32k sb;
    ASSERT_TRUE(frame_append(sb.data, "hello"));
    ASSERT_TRUE(frame_append(sb.data, "there"));
    // Two five-letter frames are 2 × (1 + 5) = 12 bytes, all taken by the loopback socket, so the
    // buffer is emptied.
    EXPECT_EQ(frame_send(pair.near, sb.data), 12);
    EXPECT_EQ(sb.length(), 0u);
    EXPECT_EQ(read_bytes(pair.far, 12), "\x05hello\x05there");
}

TEST(framing, a_receive_takes_what_came_and_the_peers_close_loses_the_connection)
{
    tcp_pair pair;
    ASSERT_NE(pair.far, BAD_SOCKET);
    ASSERT_EQ(net_send(pair.near, "\x03" "abc", 4), 4);
    pollfd p = {pair.far, POLLIN, 0};
    // Waiting until the far end is readable means the receive has the four bytes to take.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    buffer32k rb;
    ASSERT_TRUE(frame_receive(pair.far, rb.data));
    EXPECT_EQ(rb.str(), "\x03" "abc");
    net_close(pair.near);
    pair.near = BAD_SOCKET;
    // After the near end closes, the far end polls readable with no data, and the receive reports
    // the loss while keeping what was held.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_FALSE(frame_receive(pair.far, rb.data));
    EXPECT_EQ(rb.str(), "\x03" "abc");
}

// Without MSG_NOSIGNAL the second send after the peer's reset raises SIGPIPE and ends the run.
TEST(framing, a_send_to_a_peer_that_has_gone_fails_and_removes_nothing)
{
    tcp_pair pair;
    ASSERT_NE(pair.far, BAD_SOCKET);
    net_close(pair.far);
    pair.far = BAD_SOCKET;
    buffer32k sb;
    long n = 0;
    // The first sends can still succeed before the peer's reset arrives, so the text is restored
    // and sent again, up to 200 times 5 ms apart, until a send returns a negative count.
    for (int attempt = 0; attempt < 200 && n >= 0; ++attempt) {
        sb.set("\x03" "abc");
        n = frame_send(pair.near, sb.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_LT(n, 0);
    // The failed send leaves the queued bytes in place.
    EXPECT_EQ(sb.str(), "\x03" "abc");
}

// A peer that stops reading fills its socket's buffers; a send must then take what fits (or
// nothing) and return, never hold the game loop.
TEST(framing, a_send_never_waits_for_a_peer_that_stops_reading)
{
    tcp_pair pair;
    ASSERT_NE(pair.far, BAD_SOCKET);
    int small = 4096;
    // Small send and receive buffers make the pair fill up after only a few sends.
    setsockopt(pair.near, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair.far, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    buffer32k sb;
    long n = BUFFER_LIMIT;
    // Each pass refills the buffer to BUFFER_LIMIT, and the loop ends when a send takes less than
    // all of it.
    for (int attempt = 0; attempt < 1000 && n == BUFFER_LIMIT; ++attempt) {
        fill(sb.data, BUFFER_LIMIT, 's');
        n = frame_send(pair.near, sb.data);
    }
    ASSERT_LT(n, BUFFER_LIMIT);
    // What the send took leaves the front: after a send of 3000 bytes BUFFER_LIMIT - 3000 remain,
    // and after a send of zero or a failure the whole buffer stays.
    EXPECT_EQ(sb.length(), static_cast<size_t>(n > 0 ? BUFFER_LIMIT - n : BUFFER_LIMIT));
}
