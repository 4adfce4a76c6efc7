#ifndef VOSKAR_LOAD_SUPPORT_H
#define VOSKAR_LOAD_SUPPORT_H

// Tools of the load and churn tests: a real host match ticked at 100 per second by the wall
// clock on the test's main thread, scripted players on threads of their own that speak the frame
// format over raw loopback sockets, and the process figures (resident memory, open descriptors)
// that show whether anything leaks.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class cserver;

namespace load {

typedef std::chrono::steady_clock wall_clock;

const int TICK_MS = 10;
const int HIGHEST_ID = 64;         // connection ids run from 2 to 64
const int FRAME_TEXT_MAX = 127;

// Resident size of this process (/proc/self/statm), in bytes: all of it, and the part that is
// not backed by a file. The first is what the system sees; it also grows, once, as code of the
// game and its libraries runs for the first time. The second is the heap, the stacks and the
// game's arrays, where a leak would show.
long resident_bytes();
long anonymous_bytes();
// Open descriptors of this process (/proc/self/fd).
int open_descriptors();

double seconds_since(wall_clock::time_point start);
double milliseconds(wall_clock::duration d);

// A blocking TCP connect to 127.0.0.1:port; -1 when it fails. A receive_buffer above 0 is set
// as the socket's SO_RCVBUF before the connect, which bounds the window it offers.
int connect_loopback(unsigned short port, int receive_buffer = 0);
void set_nonblocking(int fd);
// Closes so that the peer gets a reset rather than an orderly end (SO_LINGER with zero time-out).
void close_with_reset(int fd);
// Waits up to timeout_ms for fd to become readable; false when the time ran out.
bool wait_readable(int fd, int timeout_ms);

// The numbered texts of a scripted player: its k-th text (k from 0) is a packet 4, 5 or 6 about
// its own id, in turn, each carrying k so that a receiver can tell whether it sees every text of
// that sender once and in order. Packet 4 holds k in its position (a genuine position inside the
// map), packets 5 and 6 in their angle. Writes the text into out and returns its length.
int numbered_text(int id, long k, char* out);
// The number a numbered text carries, from its fields (type first); -1 when it is not one.
long number_of(const long* fields, int count);

// Splits a packet text into its integer fields; false when it is not made of signed decimal
// fields only, as the game writes them.
bool parse_fields(const char* text, int length, long* fields, int capacity, int* count);

// What one receiver saw of one sender's numbered texts.
struct sender_record {
    long received = 0;
    long next = 0;           // the number expected next
    long out_of_order = 0;   // texts whose number was not the one expected
    long garbled = 0;        // texts that are not numbered texts at all
    long first_expected = -1;
    long first_got = -1;
};

// A join or leave of another player as a scripted player saw it: each packet 1 after its own.
struct roster_event {
    int id;
    bool joined;
};

// A scripted player that stays: it connects, learns its id from its first packet 1, keeps the
// roster of the others from every later packet 1, and, while its group sends, writes its
// numbered texts every 10 ms. It sorts every text that reaches it into the counts and records
// below, which the tests then assert. All of it runs on the group's thread; only the roster log
// is shared, under its mutex.
class steady_peer {
public:
    steady_peer();
    ~steady_peer();
    bool open(unsigned short port);

    int own_id() const { return id.load(); }
    // Holds the packets 4, 5 and 6 of this sender to be numbered texts; those of any other
    // sender (the host relays a client's text unchanged, whatever it holds) are only counted.
    void check_numbered_from(int sender) { numbered[sender].store(true); }
    long sent() const { return next_k; }
    const sender_record& from(int sender) const { return senders[sender]; }
    bool knows(int other) const { return present[other].load(); }
    int known_count() const;

    // The roster log, safe from any thread.
    size_t roster_size();
    roster_event roster_at(size_t i);
    std::vector<roster_event> roster_copy();

    long malformed = 0;        // frames or texts the game never writes
    long host_texts = 0;       // packets 2, 3, 7 and the host player's own 4, 5, 6
    long foreign_texts = 0;    // packets 4, 5, 6 relayed from senders not checked
    long bytes_in = 0;
    bool lost = false;         // the host closed it, or a socket error
    bool send_overflow = false;

private:
    friend class peer_group;
    void queue_texts(int count);
    void flush();
    void receive();
    void take_frames();
    void on_text(const char* text, int length);

    int fd;
    std::atomic<int> id;
    std::atomic<bool> present[HIGHEST_ID + 1];
    std::atomic<bool> numbered[HIGHEST_ID + 1];
    sender_record senders[HIGHEST_ID + 1];
    long next_k;

    static const int BUFFER = 1 << 16;
    char rx[BUFFER];
    size_t rx_len;
    char tx[BUFFER];
    size_t tx_len;

    std::mutex roster_mutex;
    std::vector<roster_event> roster;
};

// Drives a few steady peers on one thread of its own: a poll over their sockets with a 1 ms
// time-out, and every 10 ms, while sending is on, per_tick numbered texts from each peer that
// knows its id.
class peer_group {
public:
    explicit peer_group(std::vector<steady_peer*> peers);
    ~peer_group();
    void start();
    void stop();  // joins the thread

    std::atomic<bool> sending{false};
    std::atomic<int> per_tick{3};

private:
    void run();
    std::vector<steady_peer*> peers;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// The host: the real match, ticked with cgame::update at 100 per second on the calling thread.
// Tick k becomes due 10 (k + 1) ms after start; owed ticks run back to back, then the thread
// sleeps until the next one is due, as the game's own loop does with its timer. The 10 Hz
// network timer is stood in for the same way.
class host_runner {
public:
    struct figures {
        long updates = 0;
        long due = 0;
        long late = 0;          // updates that began 10 ms or more after they were due
        double seconds = 0;
        double mean_us = 0;
        double p99_us = 0;        // wall time under which 99 % of the updates ran
        double p999_us = 0;
        double worst_us = 0;
        double worst_cpu_us = 0;  // on the thread's own clock, which leaves out the system's other work
        long over_quarter = 0;    // updates that took more than a quarter of the 10 ms budget
        double worst_lag_ms = 0;
    };

    // Sets up a hosted match: the real map, the host's own player, a server on a port of the
    // system's choosing. False (with the reason on stderr) when the map does not load.
    bool start();
    // Ends the match as the game does (cgame::quit).
    void finish();
    cserver* server() { return host; }
    unsigned short port() const { return listening_port; }

    // Ticks until done() gives true, checked after each batch of owed ticks, or until
    // max_seconds have passed; gives whether done() became true.
    bool run_until(const std::function<bool()>& done, double max_seconds);
    void run_for(double seconds);

    // Starts a new window of figures.
    void begin_window();
    figures window() const;

    // Called after every tick, outside the timed part.
    std::function<void()> after_tick;

private:
    long due_now(wall_clock::time_point now) const;
    // The upper edge of the histogram bucket below which this fraction of the window's updates
    // ran.
    double percentile_us(double fraction) const;

    cserver* host = nullptr;
    unsigned short listening_port = 0;
    wall_clock::time_point origin;
    long ticks = 0;

    wall_clock::time_point window_start;
    long window_due_start = 0;
    long window_updates = 0;
    long window_late = 0;
    double window_sum_ns = 0;
    double window_worst_ns = 0;
    double window_worst_lag_ns = 0;
    double window_worst_cpu_ns = 0;
    static const int HISTOGRAM_BUCKETS = 1000;  // 10 us each; the last holds everything longer
    long histogram[HISTOGRAM_BUCKETS] = {};
};

// Ends the match however a test leaves its scope.
struct match_guard {
    host_runner& host;
    bool ended = false;
    void end()
    {
        if (!ended) host.finish();
        ended = true;
    }
    ~match_guard() { end(); }
};

// The time and memory budgets that the load tests hold the host and their own peers to. A
// sanitized build runs several times slower and keeps freed memory in quarantine, so it cannot
// keep the real ones; the environment variable VOSKAR_LOAD_BUDGETS=relaxed gives it looser
// ones. Nothing else changes with it: every check of what arrives, once and in order, of what is
// turned away, of ids and slots, and of the descriptors the host holds afterwards stays as it is.
struct budgets {
    bool relaxed;
    double min_ticks_run;       // share of the ticks due that the host must run
    double max_mean_update_us;  // mean wall time of one host update
    double min_send_share;      // share of its planned numbered texts a steady peer must send
    double min_knock_share;     // share of its planned connection attempts the knocker must make
    long max_resident_growth;   // bytes, over the measured part of a run
    long max_anonymous_growth;
};
// The budgets in effect: the real ones, or the relaxed ones when VOSKAR_LOAD_BUDGETS is
// "relaxed". Any other value ends the run with a message, so that a misspelt switch is not
// taken for the real budgets.
const budgets& budget();

// Prints the figures of a window, and which budgets are in effect.
void print_figures(const char* what, const host_runner::figures& f);

// Asserts the two figures of the window that the budgets bound: the host ran at least
// min_ticks_run of the ticks that came due (it kept its 100 updates a second), and its updates
// took less than max_mean_update_us on average. Everything else in the figures is only reported
// by print_figures, not asserted: the late ticks and the worst lag, the 99th and 99.9th
// percentiles, the updates over a quarter of the 10 ms budget and the single worst update. On a
// virtual machine the guest's clocks, the thread's own included, also count the times the host
// system pauses the virtual processor; a busy loop with no game code in it sees such pauses of
// several milliseconds, so any bound on single updates would fail for reasons not ours. The
// benchmarks measure update times properly.
void expect_kept_up(const host_runner::figures& f);

}  // namespace load

#endif
