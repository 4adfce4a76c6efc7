/*
 * Drives load tests against the game's own host. steady_peer clients connect over loopback and
 * send length-prefixed texts, each carrying a sequence number k. peer_group runs all peers on one
 * thread at a fixed tick, and on_text checks what comes back for gaps, garbling and roster
 * changes. host_runner steps game.update on the calling thread at the tick rate and gathers
 * per-window timings, which print_figures reports and expect_kept_up judges against budget(). The
 * peer thread and the test thread share each peer's atomics and its mutex-guarded roster.
 */
#include "load_support.h"

#include <allegro.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>

#include "cserver.h"
#include "globals.h"

namespace load {

namespace {

// Where the numbered texts put their number (see numbered_text).
const long POSITION_X0 = 32;      // inside the map's side walls
const long POSITION_SPAN = 1500;  // x runs from 32 to 1531, then y goes one pixel down
const long POSITION_Y0 = 16;
// NUMBER_LIMIT / POSITION_SPAN gives 600 rows, so y stays between 16 and 615.
const long NUMBER_LIMIT = 600 * POSITION_SPAN;  // keeps y inside the map
const int SHOT_X = 100;
const int SHOT_Y = 100;
const int TEXT_KINDS = 3;  // packets 4, 5 and 6 in turn

const int NETWORK_PERIOD_MS = 100;  // the game's 10 Hz aim timer
const int POLL_MS = 1;
const int MAX_FIELDS = 16;
const int MAX_DIGITS = 12;

// Update times are counted in buckets 10 us wide, so a 37 us update lands in bucket 3.
const int HISTOGRAM_BUCKET_NS = 10000;
const int QUARTER_BUDGET_NS = TICK_MS * 1000000 / 4;

// EINTR is grouped with the would-block errors, so an interrupted call just waits for the next
// round instead of marking the peer lost.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

double thread_cpu_ns()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

}  // namespace

namespace {

// Resident pages, and of them those backed by a file, from /proc/self/statm.
bool read_statm(long* resident, long* file_backed)
{
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return false;
    long size = 0;
    // statm's second and third fields are resident pages and resident shared, file-backed pages;
    // all three fields must be read for the figures to count.
    int got = fscanf(f, "%ld %ld %ld", &size, resident, file_backed);
    fclose(f);
    return got == 3;
}

}  // namespace

long resident_bytes()
{
    long resident = 0;
    long file_backed = 0;
    if (!read_statm(&resident, &file_backed)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

long anonymous_bytes()
{
    long resident = 0;
    long file_backed = 0;
    if (!read_statm(&resident, &file_backed)) return -1;
    // Subtracting the file-backed pages leaves the resident pages that no file backs.
    return (resident - file_backed) * sysconf(_SC_PAGESIZE);
}

int open_descriptors()
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count - 1;  // the listing's own descriptor
}

double seconds_since(wall_clock::time_point start)
{
    return std::chrono::duration<double>(wall_clock::now() - start).count();
}

double milliseconds(wall_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int connect_loopback(unsigned short port, int receive_buffer)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The receive buffer is set before connect, because its size helps decide the window scale
    // agreed in the handshake. A value of zero or less keeps the system's default.
    if (receive_buffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void close_with_reset(int fd)
{
    linger hard;
    hard.l_onoff = 1;
    hard.l_linger = 0;
    // A linger time of zero makes close send a reset instead of a normal shutdown, discarding
    // unsent data, so the host sees an abrupt loss.
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

bool wait_readable(int fd, int timeout_ms)
{
    pollfd p;
    p.fd = fd;
    p.events = POLLIN;
    p.revents = 0;
    // A time-out and a poll error both give false.
    return poll(&p, 1, timeout_ms) > 0;
}

int numbered_text(int id, long k, char* out)
{
    const size_t size = FRAME_TEXT_MAX + 1;
    // The kind follows k modulo 3, which number_of checks back. For example, k = 3000 gives kind 0
    // with x = 32 + 0 = 32 and y = 16 + 2 = 18, while k = 3001 gives "+5+<id>+3001".
    switch (k % TEXT_KINDS) {
    case 0:
        return snprintf(out, size, "%+d%+d%+ld%+ld%+d%+d", 4, id, POSITION_X0 + k % POSITION_SPAN,
                        POSITION_Y0 + k / POSITION_SPAN, 0, 0);
    case 1:
        return snprintf(out, size, "%+d%+d%+ld", 5, id, k);
    default:
        return snprintf(out, size, "%+d%+d%+d%+d%+ld", 6, id, SHOT_X, SHOT_Y, k);
    }
}

long number_of(const long* f, int count)
{
    long k = -1;
    // Each kind is accepted only with exactly its field count and fixed values, and k is rebuilt
    // from them. For example, x = 32 and y = 18 give k = 0 + 2 * 1500 = 3000, and 3000 % 3 = 0
    // matches type 4.
    if (f[0] == 4 && count == 6 && f[4] == 0 && f[5] == 0) {
        bool inside = f[2] >= POSITION_X0 && f[2] < POSITION_X0 + POSITION_SPAN && f[3] >= POSITION_Y0;
        if (inside) k = (f[2] - POSITION_X0) + (f[3] - POSITION_Y0) * POSITION_SPAN;
    } else if (f[0] == 5 && count == 3) {
        k = f[2];
    } else if (f[0] == 6 && count == 5 && f[2] == SHOT_X && f[3] == SHOT_Y) {
        k = f[4];
    }
    // A k outside 0 to NUMBER_LIMIT - 1, or of the wrong kind for its type, counts as not
    // numbered.
    if (k < 0 || k >= NUMBER_LIMIT || k % TEXT_KINDS != f[0] - 4) return -1;
    return k;
}

// Strict reading of what the game writes: every field is a sign followed by 1 to 12 decimal
// digits, with nothing between fields. So "+4+2" gives {4, 2}, while "4+2", " +4" and "+0x1" fail,
// as do empty text and more than capacity fields.
bool parse_fields(const char* text, int length, long* fields, int capacity, int* count)
{
    int n = 0;
    int i = 0;
    while (i < length) {
        char sign = text[i++];
        if (sign != '+' && sign != '-') return false;
        long value = 0;
        int digits = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            if (++digits > MAX_DIGITS) return false;
            value = value * 10 + (text[i++] - '0');
        }
        if (digits == 0 || n == capacity) return false;
        fields[n++] = sign == '-' ? -value : value;
    }
    *count = n;
    return n > 0;
}

// ---------------------------------------------------------------------------------------------

steady_peer::steady_peer() : fd(-1), id(-1), next_k(0), rx_len(0), tx_len(0)
{
    for (std::atomic<bool>& p : present) p.store(false);
    for (std::atomic<bool>& n : numbered) n.store(false);
    roster.reserve(1 << 14);
}

steady_peer::~steady_peer()
{
    if (fd >= 0) close(fd);
}

bool steady_peer::open(unsigned short port)
{
    fd = connect_loopback(port);
    if (fd < 0) return false;
    // Non-blocking, so flush and receive on the group thread never wait on this peer.
    set_nonblocking(fd);
    return true;
}

int steady_peer::known_count() const
{
    int n = 0;
    for (const std::atomic<bool>& p : present)
        if (p.load()) ++n;
    return n;
}

size_t steady_peer::roster_size()
{
    // The group thread appends to the roster in on_text while the test thread reads it, so every
    // access takes roster_mutex.
    std::lock_guard<std::mutex> lock(roster_mutex);
    return roster.size();
}

roster_event steady_peer::roster_at(size_t i)
{
    std::lock_guard<std::mutex> lock(roster_mutex);
    return roster[i];
}

std::vector<roster_event> steady_peer::roster_copy()
{
    std::lock_guard<std::mutex> lock(roster_mutex);
    return roster;
}

void steady_peer::queue_texts(int count)
{
    char text[FRAME_TEXT_MAX + 1];
    for (int i = 0; i < count; ++i) {
        int length = numbered_text(id.load(), next_k, text);
        // Each frame is one length byte followed by the text. When the next frame does not fit,
        // send_overflow is set and next_k is not advanced, so numbering later resumes at the same
        // k with no gap.
        if (tx_len + 1 + length > sizeof tx) {
            send_overflow = true;
            return;
        }
        tx[tx_len] = static_cast<char>(length);
        std::memcpy(tx + tx_len + 1, text, length);
        tx_len += 1 + length;
        ++next_k;
    }
}

void steady_peer::flush()
{
    if (tx_len == 0 || lost) return;
    // One non-blocking send per call; what the socket takes is removed from the front of tx, and
    // the rest waits for the next round.
    ssize_t n = send(fd, tx, tx_len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
        std::memmove(tx, tx + n, tx_len - n);
        tx_len -= n;
    } else if (n < 0 && !would_block(errno)) {
        lost = true;
    }
}

void steady_peer::receive()
{
    while (!lost) {
        // Reads until the socket would block, parsing frames after each chunk so that rx keeps
        // only an unfinished frame at its front. A return of 0 means the host closed.
        ssize_t n = recv(fd, rx + rx_len, sizeof rx - rx_len, 0);
        if (n == 0 || (n < 0 && !would_block(errno))) {
            lost = true;
            return;
        }
        if (n < 0) return;
        rx_len += n;
        bytes_in += n;
        take_frames();
    }
}

void steady_peer::take_frames()
{
    size_t pos = 0;
    // Example: the bytes 4 "+1+2" 3 "+5" hand "+1+2" to on_text. The second frame then lacks a
    // byte, so its 3 bytes move to the front to wait for the rest.
    while (pos < rx_len) {
        unsigned char length = static_cast<unsigned char>(rx[pos]);
        if (length == 0 || length > FRAME_TEXT_MAX) {
            // The stream cannot be followed past a length the game never writes.
            ++malformed;
            lost = true;
            rx_len = 0;
            return;
        }
        if (rx_len - pos < 1u + length) break;
        on_text(rx + pos + 1, length);
        pos += 1 + length;
    }
    std::memmove(rx, rx + pos, rx_len - pos);
    rx_len -= pos;
}

namespace {

// The type and player id of a text as the host reads them ("%i": white space skipped, the base
// taken from the prefix), which is what decides whether it relays the text.
bool read_type_and_id(const char* text, int length, long* type, long* id)
{
    // The frame text has no terminating null, so it is copied first. strtol with base 0 then
    // accepts white space, hex and octal as the host's reading does, unlike parse_fields.
    char copy[FRAME_TEXT_MAX + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    char* end = nullptr;
    *type = strtol(copy, &end, 0);
    if (end == copy) return false;
    const char* rest = end;
    *id = strtol(rest, &end, 0);
    return end != rest;
}

}  // namespace

void steady_peer::on_text(const char* text, int length)
{
    long f[MAX_FIELDS];
    int n = 0;
    // strict records whether the text has the exact form the game writes, while the lenient read
    // below decides type and sender as the host would. Both are needed to tell a relayed text from
    // a malformed one.
    bool strict = parse_fields(text, length, f, MAX_FIELDS, &n) && n >= 2;
    long type = 0;
    long who = 0;
    // A sender outside 1 to HIGHEST_ID is counted malformed before it is used as an index.
    if (!read_type_and_id(text, length, &type, &who) || who < 1 || who > HIGHEST_ID) {
        ++malformed;
        return;
    }
    if (type == 4 || type == 5 || type == 6) {
        // Types 4 to 6 from the host's own player are counted as host traffic and not checked for
        // numbers.
        if (who == HOST_ID) {
            if (strict) ++host_texts;
            else ++malformed;
            return;
        }
        // Texts from a player this peer was not told to check are counted apart.
        if (!numbered[who].load()) {
            ++foreign_texts;
            return;
        }
        sender_record& r = senders[who];
        long k = strict ? number_of(f, n) : -1;
        if (k < 0) {
            ++r.garbled;
            return;
        }
        // Only the first break in order is recorded, and next then follows the received k, so one
        // gap counts once. For example, 0, 1, 3, 4 gives one out-of-order text, with 2 expected
        // and 3 received.
        if (k != r.next) {
            if (r.out_of_order == 0) {
                r.first_expected = r.next;
                r.first_got = k;
            }
            ++r.out_of_order;
        }
        r.next = k + 1;
        ++r.received;
        return;
    }
    // Everything else comes from the host itself, which writes nothing but signed decimals.
    if (!strict) {
        ++malformed;
        return;
    }
    switch (type) {
    case 1: {
        // The first type-1 text gives this peer its own id. Each later one toggles the named
        // player's presence and logs a join or a leave.
        if (id.load() < 0) {
            id.store((int)who);
            return;
        }
        bool joined = !present[who].load();
        present[who].store(joined);
        std::lock_guard<std::mutex> lock(roster_mutex);
        roster.push_back({(int)who, joined});
        return;
    }
    case 2:
    case 3:
    case 7:
        ++host_texts;
        return;
    default:
        ++malformed;
    }
}

// ---------------------------------------------------------------------------------------------

peer_group::peer_group(std::vector<steady_peer*> members) : peers(members) {}

peer_group::~peer_group() { stop(); }

void peer_group::start() { thread = std::thread([this] { run(); }); }

void peer_group::stop()
{
    stopping.store(true);
    if (thread.joinable()) thread.join();
}

void peer_group::run()
{
    const std::chrono::milliseconds tick(TICK_MS);
    const std::chrono::milliseconds give_up_catching_up(5 * TICK_MS);
    std::vector<pollfd> polled(peers.size());
    wall_clock::time_point next_send = wall_clock::now();
    while (!stopping.load()) {
        wall_clock::time_point now = wall_clock::now();
        // While sending is off, next_send follows the clock, so switching sending on starts at
        // once without a backlog of ticks.
        if (!sending.load()) {
            next_send = now;
        } else if (now >= next_send) {
            for (steady_peer* p : peers)
                if (p->own_id() > 0 && !p->lost) p->queue_texts(per_tick.load());
            next_send += tick;
            // When more than five ticks behind, the schedule restarts one tick ahead instead of
            // queuing the missed batches back to back. After an 8-tick stall, next_send is still 7
            // ticks behind after the increment, so it jumps.
            if (now - next_send > give_up_catching_up) next_send = now + tick;
        }
        for (size_t i = 0; i < peers.size(); ++i) {
            peers[i]->flush();
            // poll ignores a negative descriptor, so lost peers stay in the array without being
            // polled.
            polled[i].fd = peers[i]->lost ? -1 : peers[i]->fd;
            // POLLOUT is asked for only while tx holds bytes; asking for it always would wake poll
            // at once every round.
            polled[i].events = static_cast<short>(POLLIN | (peers[i]->tx_len > 0 ? POLLOUT : 0));
            polled[i].revents = 0;
        }
        // The 1 ms time-out bounds how late the send schedule is checked.
        poll(polled.data(), polled.size(), POLL_MS);
        for (size_t i = 0; i < peers.size(); ++i)
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) peers[i]->receive();
    }
}

// ---------------------------------------------------------------------------------------------

bool host_runner::start()
{
    reset_pools();
    for (cplayer& p : players) p.deinit();
    map.deinit();
    for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
    mouse_b = 0;
    mouse_x = SCREEN_WIDTH / 2;
    mouse_y = SCREEN_HEIGHT / 2;
    logic = 0;
    network = 0;

    // The game's own hosting start, on a port of the system's choosing.
    game.host(0);
    // With port 0 the system chose the port, and get_port reports it for the peers to connect to.
    host = static_cast<cserver*>(connection);
    listening_port = host->get_port();
    if (!game.playing) {
        fprintf(stderr, "the map did not load: %s\n", map.get_error().c_str());
        return false;
    }

    // origin anchors the tick schedule: update n falls due at origin + (n + 1) ticks.
    origin = wall_clock::now();
    ticks = 0;
    begin_window();
    return listening_port != 0;
}

void host_runner::finish()
{
    game.quit();
    host = nullptr;
}

long host_runner::due_now(wall_clock::time_point now) const
{
    // Whole ticks since origin, rounded down: 2.5 ticks after origin gives 2.
    return static_cast<long>((now - origin) / std::chrono::milliseconds(TICK_MS));
}

bool host_runner::run_until(const std::function<bool()>& done, double max_seconds)
{
    const std::chrono::milliseconds tick(TICK_MS);
    const wall_clock::time_point deadline =
        wall_clock::now() + std::chrono::duration_cast<wall_clock::duration>(std::chrono::duration<double>(max_seconds));
    for (;;) {
        wall_clock::time_point now = wall_clock::now();
        long due = due_now(now);
        // Runs every update that has fallen due, so after a slow update the loop catches up with
        // back-to-back updates instead of dropping ticks.
        while (ticks < due) {
            // Raises the network flag on every NETWORK_PERIOD_MS / TICK_MS-th tick, in place of
            // the game's aim timer.
            if (ticks % (NETWORK_PERIOD_MS / TICK_MS) == 0) network = 1;
            wall_clock::time_point due_at = origin + tick * (ticks + 1);
            double cpu0 = thread_cpu_ns();
            wall_clock::time_point t0 = wall_clock::now();
            game.update();
            wall_clock::time_point t1 = wall_clock::now();
            double cpu_ns = thread_cpu_ns() - cpu0;
            ++ticks;
            double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
            int bucket = (int)(ns / HISTOGRAM_BUCKET_NS);
            // The last bucket collects every update longer than the histogram covers.
            ++histogram[bucket < HISTOGRAM_BUCKETS ? bucket : HISTOGRAM_BUCKETS - 1];
            if (cpu_ns > window_worst_cpu_ns) window_worst_cpu_ns = cpu_ns;
            // Lag is how long after its due time the update began; a lag of a whole tick or more
            // counts as late.
            double lag_ns = std::chrono::duration<double, std::nano>(t0 - due_at).count();
            ++window_updates;
            window_sum_ns += ns;
            if (ns > window_worst_ns) window_worst_ns = ns;
            if (lag_ns > window_worst_lag_ns) window_worst_lag_ns = lag_ns;
            if (t0 - due_at >= tick) ++window_late;
            if (after_tick) after_tick();
        }
        // done is asked after catching up and before the deadline, so a condition met on the last
        // round still succeeds.
        if (done()) return true;
        if (now >= deadline) return false;
        // Sleeps until the due time of the next update.
        std::this_thread::sleep_until(origin + tick * (ticks + 1));
    }
}

void host_runner::run_for(double seconds)
{
    // done never holds, so this runs until the deadline.
    run_until([] { return false; }, seconds);
}

void host_runner::begin_window()
{
    window_start = wall_clock::now();
    // window_due_start lets window() count only the ticks that fall due after this point.
    window_due_start = due_now(window_start);
    window_updates = 0;
    window_late = 0;
    window_sum_ns = 0;
    window_worst_ns = 0;
    window_worst_lag_ns = 0;
    window_worst_cpu_ns = 0;
    for (long& n : histogram) n = 0;
}

double host_runner::percentile_us(double fraction) const
{
    long below = 0;
    for (int i = 0; i < HISTOGRAM_BUCKETS; ++i) {
        below += histogram[i];
        // Returns the upper edge of the first bucket whose running count reaches the fraction, so
        // the result is rounded up to a whole 10 us. With 0.99 of 1000 updates, it stops at the
        // bucket holding the 990th.
        if (below >= fraction * window_updates) return (i + 1) * HISTOGRAM_BUCKET_NS / 1000.0;
    }
    return HISTOGRAM_BUCKETS * (double)HISTOGRAM_BUCKET_NS / 1000.0;
}

host_runner::figures host_runner::window() const
{
    figures f;
    wall_clock::time_point now = wall_clock::now();
    f.updates = window_updates;
    f.due = due_now(now) - window_due_start;
    f.late = window_late;
    f.seconds = std::chrono::duration<double>(now - window_start).count();
    // An empty window reports a mean of 0 instead of dividing by zero.
    f.mean_us = window_updates > 0 ? window_sum_ns / window_updates / 1000.0 : 0;
    f.worst_us = window_worst_ns / 1000.0;
    f.worst_cpu_us = window_worst_cpu_ns / 1000.0;
    f.p99_us = percentile_us(0.99);
    // Counts updates from the bucket holding a quarter tick upward, so the threshold holds only to
    // bucket width.
    for (int i = QUARTER_BUDGET_NS / HISTOGRAM_BUCKET_NS; i < HISTOGRAM_BUCKETS; ++i) f.over_quarter += histogram[i];
    f.p999_us = percentile_us(0.999);
    f.worst_lag_ms = window_worst_lag_ns / 1e6;
    return f;
}

const budgets& budget()
{
    static const budgets real = {false, 0.98, 2000, 0.9, 0.8, 256 * 1024, 64 * 1024};
    // A sanitized update takes about three times as long, and the peers' threads slow down
    // alike; freed memory is held back in the sanitizer's quarantine instead of being reused, so
    // the process grows by what is freed.
    static const budgets relaxed = {true, 0.9, 5000, 0.5, 0.5, 16 * 1024 * 1024, 16 * 1024 * 1024};
    // The choice is made once, at the first call. Any value other than empty or "relaxed" ends the
    // process with status 2.
    static const budgets* chosen = [] {
        const char* value = getenv("VOSKAR_LOAD_BUDGETS");
        if (value == nullptr || value[0] == '\0') return &real;
        if (strcmp(value, "relaxed") == 0) return &relaxed;
        fprintf(stderr, "VOSKAR_LOAD_BUDGETS is \"%s\"; it takes only \"relaxed\"\n", value);
        exit(2);
    }();
    return *chosen;
}

void print_figures(const char* what, const host_runner::figures& f)
{
    printf("%s: %ld updates in %.2f s (%.2f per second) against %ld due; %ld began a tick late, "
           "worst lag %.2f ms; update mean %.1f us, 99 %% under %.0f us, 99.9 %% under %.0f us, %ld over 2.5 ms, "
           "worst %.1f us (on the thread's own clock %.1f us)\n",
           what, f.updates, f.seconds, f.updates / f.seconds, f.due, f.late, f.worst_lag_ms, f.mean_us,
           f.p99_us, f.p999_us, f.over_quarter, f.worst_us, f.worst_cpu_us);
    const budgets& b = budget();
    printf("budgets%s: at least %.0f %% of the ticks due run, update mean under %.0f us\n",
           b.relaxed ? " (relaxed by VOSKAR_LOAD_BUDGETS)" : "", b.min_ticks_run * 100, b.max_mean_update_us);
}

void expect_kept_up(const host_runner::figures& f)
{
    // The rate and the mean are asserted; how long single updates take is only reported above
    // (see load_support.h for why).
    const budgets& b = budget();
    // The required count is truncated, so a fraction of 0.5 with 1001 due asks for 500 updates.
    EXPECT_GE(f.updates, (long)(b.min_ticks_run * f.due));
    EXPECT_LT(f.mean_us, b.max_mean_update_us);
}

}  // namespace load
