// A full host under load: five players in every remote slot, each sending a movement, an aim and
// a shot every 10 ms, and a steady knocking of further connections that the host must turn away.
// The host must keep its 100 updates a second, relay every text intact and in order, send the
// turned-away nothing, and hold its memory flat. Rate and memory are held to load::budget(),
// which a sanitized build relaxes; everything else is asserted alike in every build.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "cserver.h"
#include "globals.h"
#include "load_support.h"

namespace {

using load::host_runner;
using load::steady_peer;
using load::wall_clock;

const int REMOTE_PLAYERS = 5;
const int FIRST_ID = 2;
const double SETTLE_SECONDS = 10.0;
// The figures spawn 5 s after they join; the warm-up lasts until all six have, and then a while
// longer, so that everything the world does under fire (shots, hits, deaths, blood) has run
// once before memory is first measured.
const double SPAWN_WAIT_SECONDS = 8.0;
const double WARM_UP_SECONDS = 1.5;
const double LOAD_SECONDS = 10.0;
const double DRAIN_SECONDS = 0.5;
const double STOP_SECONDS = 3.0;
const int KNOCK_PERIOD_MS = 250;      // four further connection attempts a second
const int REFUSAL_WAIT_MS = 1000;     // the host turns one away within a tick or two


struct knock_record {
    long attempts = 0;
    long connect_failed = 0;
    long closed_empty = 0;   // closed by the host with nothing sent: the refusal
    long got_bytes = 0;      // connections that received anything at all
    long not_closed = 0;     // still open after REFUSAL_WAIT_MS
    long bytes = 0;
};

// Knocks on the full host's door every 250 ms from a thread of its own and watches what each
// connection gets. Each attempt waits for its answer, so at most one is in the host's hands.
class knocker {
public:
    void start(unsigned short port)
    {
        thread = std::thread([this, port] { run(port); });
    }
    // Asks the thread to finish its current attempt; the host must go on ticking meanwhile.
    void ask_to_stop() { stopping.store(true); }
    bool finished() const { return done.load(); }
    void join()
    {
        if (thread.joinable()) thread.join();
    }
    ~knocker()
    {
        ask_to_stop();
        join();
    }

    knock_record record;

private:
    void run(unsigned short port)
    {
        wall_clock::time_point next = wall_clock::now();
        while (!stopping.load()) {
            knock(port);
            next += std::chrono::milliseconds(KNOCK_PERIOD_MS);
            std::this_thread::sleep_until(next);
        }
        done.store(true);
    }

    void knock(unsigned short port)
    {
        ++record.attempts;
        int fd = load::connect_loopback(port);
        if (fd < 0) {
            ++record.connect_failed;
            return;
        }
        long got = 0;
        bool closed = false;
        wall_clock::time_point until = wall_clock::now() + std::chrono::milliseconds(REFUSAL_WAIT_MS);
        while (!closed) {
            int left = (int)load::milliseconds(until - wall_clock::now());
            if (left <= 0 || !load::wait_readable(fd, left)) break;
            char chunk[256];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n > 0) got += n;
            else closed = true;  // the orderly end, or a reset: either way the host let go
        }
        close(fd);
        record.bytes += got;
        if (got > 0) ++record.got_bytes;
        if (!closed) ++record.not_closed;
        if (closed && got == 0) ++record.closed_empty;
    }

    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
};

}  // namespace

TEST(full_host, five_players_relay_everything_in_order_while_further_connections_are_turned_away)
{
    wall_clock::time_point began = wall_clock::now();
    host_runner host;
    ASSERT_TRUE(host.start());
    load::match_guard guard{host};

    std::vector<std::unique_ptr<steady_peer>> owned;
    std::vector<steady_peer*> peers;
    for (int i = 0; i < REMOTE_PLAYERS; ++i) {
        owned.emplace_back(new steady_peer);
        peers.push_back(owned.back().get());
        ASSERT_TRUE(peers.back()->open(host.port()));
    }
    load::peer_group group(peers);
    group.start();

    // Every player learns its id and hears of the four others and of the host's own player
    // before anyone sends, so that every text has all four receivers from the first.
    bool settled = host.run_until(
        [&] {
            for (steady_peer* p : peers)
                if (p->own_id() < 0 || p->known_count() != REMOTE_PLAYERS) return false;
            return true;
        },
        SETTLE_SECONDS);
    ASSERT_TRUE(settled);
    bool ids_seen[load::HIGHEST_ID + 1] = {};
    for (steady_peer* p : peers) {
        ASSERT_GE(p->own_id(), FIRST_ID);
        ASSERT_LT(p->own_id(), FIRST_ID + REMOTE_PLAYERS);
        EXPECT_FALSE(ids_seen[p->own_id()]) << "id " << p->own_id() << " given twice";
        ids_seen[p->own_id()] = true;
    }
    for (steady_peer* receiver : peers)
        for (steady_peer* sender : peers)
            if (sender != receiver) receiver->check_numbered_from(sender->own_id());
    std::vector<size_t> roster_before;
    for (steady_peer* p : peers) roster_before.push_back(p->roster_size());

    group.sending.store(true);
    knocker knocks;
    knocks.start(host.port());
    host.begin_window();
    bool all_alive = host.run_until(
        [] {
            for (cplayer& p : players)
                if (p.get_health() <= 0) return false;
            return true;
        },
        SPAWN_WAIT_SECONDS);
    EXPECT_TRUE(all_alive);
    host.run_for(WARM_UP_SECONDS);
    long memory_start = load::resident_bytes();
    long anonymous_start = load::anonymous_bytes();
    host.run_for(LOAD_SECONDS);
    long memory_end = load::resident_bytes();
    long anonymous_end = load::anonymous_bytes();

    group.sending.store(false);
    knocks.ask_to_stop();
    EXPECT_TRUE(host.run_until([&] { return knocks.finished(); }, STOP_SECONDS));
    knocks.join();
    host.run_for(DRAIN_SECONDS);
    host_runner::figures figures = host.window();
    group.stop();
    int slots_in_use = 0;
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
        if (host.server()->get_slot(i).in_use()) ++slots_in_use;
    guard.end();

    load::print_figures("host under load", figures);
    printf("memory: resident %ld KiB after the warm-up, %ld KiB at the end (%+ld KiB); anonymous %ld KiB, "
           "%ld KiB (%+ld KiB)\n",
           memory_start / 1024, memory_end / 1024, (memory_end - memory_start) / 1024, anonymous_start / 1024,
           anonymous_end / 1024, (anonymous_end - anonymous_start) / 1024);
    printf("turned away: %ld attempts, %ld closed with nothing sent, %ld got bytes, %ld left open, "
           "%ld failed to connect\n",
           knocks.record.attempts, knocks.record.closed_empty, knocks.record.got_bytes,
           knocks.record.not_closed, knocks.record.connect_failed);

    load::expect_kept_up(figures);

    // Every text reached every other player, intact, once and in order.
    long total_sent = 0;
    long total_received = 0;
    for (steady_peer* receiver : peers) {
        EXPECT_FALSE(receiver->lost) << "player " << receiver->own_id() << " lost its connection";
        EXPECT_FALSE(receiver->send_overflow);
        EXPECT_EQ(0, receiver->malformed) << "at player " << receiver->own_id();
        EXPECT_EQ(0, receiver->foreign_texts) << "at player " << receiver->own_id();
        for (steady_peer* sender : peers) {
            if (sender == receiver) continue;
            const load::sender_record& r = receiver->from(sender->own_id());
            printf("  %d -> %d: sent %ld, received %ld, out of order %ld\n", sender->own_id(),
                   receiver->own_id(), sender->sent(), r.received, r.out_of_order);
            total_sent += sender->sent();
            total_received += r.received;
            EXPECT_EQ(sender->sent(), r.received) << sender->own_id() << " -> " << receiver->own_id();
            EXPECT_EQ(sender->sent(), r.next) << sender->own_id() << " -> " << receiver->own_id();
            EXPECT_EQ(0, r.out_of_order) << sender->own_id() << " -> " << receiver->own_id() << ": expected "
                                         << r.first_expected << ", got " << r.first_got;
            EXPECT_EQ(0, r.garbled) << sender->own_id() << " -> " << receiver->own_id();
        }
        // Each sent a text every 10 ms, or near it, for the whole run.
        EXPECT_GT(receiver->sent(), (long)(3 * 100 * LOAD_SECONDS * load::budget().min_send_share));
    }
    printf("texts: %ld sent to the others, %ld received\n", total_sent, total_received);

    // The turned-away connections were closed with nothing sent, and nobody heard of them.
    EXPECT_GE(knocks.record.attempts, (long)(LOAD_SECONDS * 1000 / KNOCK_PERIOD_MS * load::budget().min_knock_share));
    EXPECT_EQ(0, knocks.record.connect_failed);
    EXPECT_EQ(knocks.record.attempts, knocks.record.closed_empty);
    EXPECT_EQ(0, knocks.record.bytes);
    EXPECT_EQ(0, knocks.record.not_closed);
    for (size_t i = 0; i < peers.size(); ++i)
        EXPECT_EQ(roster_before[i], peers[i]->roster_size()) << "player " << peers[i]->own_id()
                                                             << " heard of a join or leave";
    EXPECT_EQ(REMOTE_PLAYERS, slots_in_use);

    // Resident memory may still grow by a few pages of code run for the first time; anonymous
    // memory (heap, stacks, arrays) must not grow beyond allocator noise.
    EXPECT_LE(memory_end - memory_start, load::budget().max_resident_growth);
    EXPECT_LE(anonymous_end - anonymous_start, load::budget().max_anonymous_growth);
    printf("run time %.1f s\n", load::seconds_since(began));
}
