// A thousand connections come and go while two players stay and play: clean closes, resets,
// half-open peers, peers that vanish without reading, hostile peers that send texts no game
// writes, peers that stall their own stream, and peers that never read while the host writes to
// them. Each newcomer must get the smallest free id (and learn that id, never a
// leaver's), each must take the lowest free slot, the steady players must see every join and
// leave and lose none of each other's texts, and once it is over the host must hold exactly the
// descriptors it held before.

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "cserver.h"
#include "globals.h"
#include "load_support.h"

namespace {

using load::host_runner;
using load::roster_event;
using load::steady_peer;
using load::wall_clock;

const int CHURN_CONNECTIONS = 1000;
const int STEADY_PLAYERS = 2;
const int REMOTE_SLOTS = MAX_PLAYERS - 1;                       // five remote players at most
const int CHURN_ROOM = REMOTE_SLOTS - STEADY_PLAYERS;           // three churning players at once
const int FILLS = 2;                                            // never-reading peers, each alone
const int MAX_LIFETIME_MS = 40;
const int RACING_ONE_IN = 4;            // opens made while a leave is still on its way
const unsigned SEED = 20240611;

const double SETTLE_SECONDS = 5.0;
const double JOIN_WAIT_SECONDS = 2.0;
const double LEAVE_WAIT_SECONDS = 3.0;
const int FIRST_FRAME_WAIT_MS = 1000;
const int EOF_WAIT_MS = 1000;
const double FILL_WAIT_SECONDS = 40.0;
// The first never-reading peer keeps the system's default buffers, which on loopback grow to
// megabytes before the host's own buffer fills; the second offers a small window, so that the
// host's buffer fills within a second or two.
const int SMALL_RECEIVE_BUFFER = 4096;
const double CHURN_SECONDS = 100.0;     // the bound on the whole churn
const double STOP_SECONDS = 10.0;       // for a churn that overran it to wind down
const double DRAIN_SECONDS = 0.5;
const int NORMAL_TEXTS_PER_TICK = 3;
// While a never-reading peer is connected the steady players send more, so that the host has
// enough to write to it to fill the kernel's buffers and then its own in a few seconds.
const int FILL_TEXTS_PER_TICK = 60;
const int MAX_NOTES = 20;

// The first five come at random; a stalling peer and a never-reading one each come alone, since
// the host ends those itself, at a moment of its own.
enum churn_kind { CLEAN_CLOSE, RESET, HALF_OPEN, VANISH, HOSTILE, RANDOM_KINDS, STALL = RANDOM_KINDS, FILL, KINDS };
const char* const KIND_NAMES[KINDS] = {"clean close", "reset", "half-open", "vanish unread", "hostile",
                                       "stall", "never reads"};
const int STALL_EVERY = 100;           // the 50th, 150th, ... connection stalls
const int STALL_FILLER = 40000;        // bytes behind the stalling length byte: more than the host keeps
const double STALL_WAIT_SECONDS = 3.0; // 32767 bytes at 1024 a tick: a third of a second
const int RANDOM_FRAMES = 20;
const int RANDOM_BYTES = 64;

// A hostile text carries an x beyond the int range that, read modulo 2^32, would place the figure
// at an x of its own from this range: beyond the map, where no genuine text, spawn point or
// movement puts a figure.
const long long WRAP = 1LL << 32;
const int WRAPPED_X_FIRST = 2000;
const int WRAPPED_X_COUNT = 1000;

bool reads_its_id(churn_kind kind) { return kind <= HOSTILE && kind != VANISH; }
bool host_ends_it(churn_kind kind) { return kind == STALL || kind == FILL; }

// Everything a broken or hostile client might send, as frames: values at and beyond what the
// host takes, texts that are short, in other bases or with white space, texts about other
// players, types the host never takes from a client, and texts that are no texts at all. Only
// its own packets 4, 5 and 6 may be relayed; nothing of it may reach the steady players as theirs.
enum text_about { ITSELF, FIRST_STEADY, SECOND_STEADY, NOBODY };
struct hostile_text {
    text_about about;
    const char* format;  // takes the id it is about, if any
};
const hostile_text HOSTILE_TEXTS[] = {
    {ITSELF, "+4+%d+8192+8192+1000+1000"},
    {ITSELF, "+4+%d-4096-4096-1000-1000"},
    {ITSELF, "+4+%d+8193+0+0+0"},
    {ITSELF, "+4+%d+0+0+1001+0"},
    {ITSELF, "+4+%d+2147483647-2147483648+2147483647-2147483648"},
    {ITSELF, "+4+%d+99999999999+0+0+0"},
    {ITSELF, "+4+%d"},
    {ITSELF, "+5+%d-2147483648"},
    {ITSELF, "+5+%d+2147483647"},
    {ITSELF, "+6+%d+100+100+2147483647"},
    {ITSELF, "+6+%d+8192+8192-2147483648"},
    {ITSELF, "+6+%d+1"},
    {ITSELF, " +4+%d+100+100+0+0"},
    {ITSELF, "+4+0x%x+100+100+0+0"},
    {ITSELF, "+4+%d+100+100+0+0xyz"},
    {FIRST_STEADY, "+4+%d+100+100+0+0"},
    {SECOND_STEADY, "+5+%d+7"},
    {FIRST_STEADY, "+6+%d+100+100+2"},
    {ITSELF, "+1+%d"},
    {FIRST_STEADY, "+1+%d"},
    {ITSELF, "+2+%d+100+100+0+0+0+100"},
    {ITSELF, "+3+%d+100+100"},
    {FIRST_STEADY, "+7+%d+1000"},
    {NOBODY, "+7+1+1000"},
    {ITSELF, "+8+%d"},
    {ITSELF, "-4+%d+100+100+0+0"},
    {ITSELF, "+4-%d+100+100+0+0"},
    {NOBODY, "abc"},
    {NOBODY, "++++"},
    {NOBODY, "+"},
};

// Appends one frame; false when it does not fit.
bool append_frame(const char* text, size_t length, unsigned char* out, size_t room, size_t* used)
{
    if (*used + 1 + length > room) return false;
    out[(*used)++] = (unsigned char)length;
    std::memcpy(out + *used, text, length);
    *used += length;
    return true;
}

size_t hostile_script(int own, int first_steady, int second_steady, int wrapped_x, std::mt19937& random,
                      unsigned char* out, size_t room)
{
    const int ids[] = {own, first_steady, second_steady, 0};
    char text[load::FRAME_TEXT_MAX + 1];
    size_t used = 0;
    for (const hostile_text& h : HOSTILE_TEXTS) {
        int length = snprintf(text, sizeof text, h.format, ids[h.about]);
        if (!append_frame(text, length, out, room, &used)) return used;
    }
    // Fields beyond the int range: read modulo 2^32 they would put the figure at wrapped_x. It
    // comes last of the texts that place the figure, so that the end of the tick shows it.
    int length = snprintf(text, sizeof text, "+4+%d+%lld+%lld+0+0", own, WRAP + wrapped_x, WRAP + 100);
    if (!append_frame(text, length, out, room, &used)) return used;
    // Frames of random bytes, none of them zero, and then raw bytes of any value.
    for (int f = 0; f < RANDOM_FRAMES; ++f) {
        size_t k = 1 + random() % load::FRAME_TEXT_MAX;
        for (size_t j = 0; j < k; ++j) text[j] = (char)(1 + random() % 255);
        if (!append_frame(text, k, out, room, &used)) return used;
    }
    for (int j = 0; j < RANDOM_BYTES && used < room; ++j) out[used++] = (unsigned char)(random() % 256);
    return used;
}

// Sends all of data on a blocking socket, or gives up at the first failure.
void send_all(int fd, const unsigned char* data, size_t length)
{
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}

struct churner {
    int fd = -1;
    churn_kind kind = CLEAN_CLOSE;
    int announced = -1;  // the id the watching steady player saw it join with
    wall_clock::time_point end_at;
    bool ended = false;  // the driver has closed it, or shut its sending side
    bool left = false;   // the watching steady player saw it leave
};

struct churn_results {
    long opens = 0;
    long racing_opens = 0;
    long by_kind[KINDS] = {};
    long smallest_free = 0;    // announced ids that were the smallest free one
    long own_id_checked = 0;   // newcomers whose own first packet 1 carried their announced id
    long half_open_eof = 0;    // half-open peers that saw the host close its side
    long stalls_dropped = 0;   // stalled peers the host dropped when their receive buffer overflowed
    long fills_dropped = 0;
    long fills_kept = 0;
    double fill_seconds[FILLS] = {};  // from the join to the leave
    int fill_unread[FILLS] = {};      // bytes waiting in the peer's receive queue when it left
    long errors = 0;
    std::vector<std::string> notes;
};

// Opens and ends the churning connections, one open at a time, on a thread of its own. It learns
// each newcomer's announced id, and each leave, from the roster of one steady player.
class churn_driver {
public:
    churn_driver(unsigned short port, steady_peer& watcher, std::vector<int> steady_ids, load::peer_group& group)
        : port(port), watcher(watcher), steady_ids(steady_ids), group(group), random(SEED),
          seen(watcher.roster_size())
    {
    }
    ~churn_driver() { join(); }

    void start()
    {
        thread = std::thread([this] { run(); });
    }
    bool finished() const { return done.load(); }
    // Asks the thread to give up at its next step; the host must go on ticking meanwhile.
    void ask_to_stop() { stopping.store(true); }
    void join()
    {
        if (thread.joinable()) thread.join();
    }

    churn_results results;

private:
    void run()
    {
        for (int i = 0; i < CHURN_CONNECTIONS && !stopping.load(); ++i) {
            if (is_fill(i)) {
                fill_once();
                continue;
            }
            if (i % STALL_EVERY == STALL_EVERY / 2) {
                stall_once();
                continue;
            }
            churn_kind kind = static_cast<churn_kind>(random() % RANDOM_KINDS);
            end_due();
            while (open_count() >= CHURN_ROOM) end(oldest_open());
            bool racing = open_count() > 0 && random() % RACING_ONE_IN == 0;
            if (racing) end(oldest_open());
            // Room for the newcomer whichever of the pending leaves the host has handled: five
            // remote players at most, or the host turns it away. Without racing, no leave at all
            // may be pending, so that the smallest free id is known exactly.
            int allowed_pending = racing ? CHURN_ROOM - 1 - open_count() : 0;
            if (!wait_until([&] { return pending_count() <= allowed_pending; }, LEAVE_WAIT_SECONDS))
                note("leaves not seen in time before open %d", i);
            open_one(kind, racing);
            tidy();
        }
        for (churner& c : churners)
            if (!c.ended) end(c);
        if (!wait_until([&] { return pending_count() == 0; }, LEAVE_WAIT_SECONDS)) note("final leaves not seen");
        tidy();
        for (churner& c : churners)
            if (c.fd >= 0) close(c.fd);
        done.store(true);
    }

    // The never-reading peers come at even spaces through the churn.
    static bool is_fill(int i)
    {
        for (int f = 1; f <= FILLS; ++f)
            if (i == f * CHURN_CONNECTIONS / (FILLS + 1)) return true;
        return false;
    }

    void note(const char* format, ...)
    {
        ++results.errors;
        if ((int)results.notes.size() >= MAX_NOTES) return;
        char text[256];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        results.notes.push_back(text);
    }

    // Takes the watcher's new roster events: a join names the connection just opened, a leave
    // one that the driver ended (or, for a never-reading peer, one the host dropped).
    void watch()
    {
        size_t size = watcher.roster_size();
        while (seen < size) {
            roster_event e = watcher.roster_at(seen++);
            if (e.joined) {
                if (awaiting_join) {
                    joined_id = e.id;
                    awaiting_join = false;
                } else {
                    note("player %d joined but nobody was opened", e.id);
                }
                continue;
            }
            churner* c = find_announced(e.id);
            if (!c) {
                note("player %d left but no churning player holds that id", e.id);
                continue;
            }
            if (!c->ended && !host_ends_it(c->kind)) note("player %d (%s) left while still open", e.id, KIND_NAMES[c->kind]);
            c->left = true;
        }
    }

    churner* find_announced(int id)
    {
        for (churner& c : churners)
            if (c.announced == id && !c.left) return &c;
        return nullptr;
    }

    template <class Condition>
    bool wait_until(Condition condition, double seconds)
    {
        wall_clock::time_point start = wall_clock::now();
        for (;;) {
            watch();
            if (condition()) return true;
            if (load::seconds_since(start) > seconds || stopping.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int open_count() const
    {
        int n = 0;
        for (const churner& c : churners)
            if (!c.ended) ++n;
        return n;
    }

    int pending_count() const
    {
        int n = 0;
        for (const churner& c : churners)
            if (c.ended && !c.left) ++n;
        return n;
    }

    churner& oldest_open()
    {
        for (churner& c : churners)
            if (!c.ended) return c;
        return churners.front();  // callers check open_count first
    }

    static int smallest_free(const bool* held)
    {
        int n = 2;
        while (n <= load::HIGHEST_ID && held[n]) ++n;
        return n;
    }

    // The ids the host may give the next connection: the smallest free one, for each set of the
    // pending leaves that it may already have handled.
    std::vector<int> allowed_ids()
    {
        bool held[load::HIGHEST_ID + 2] = {};
        for (int id : steady_ids) held[id] = true;
        std::vector<int> pending;
        for (const churner& c : churners) {
            if (c.left) continue;
            held[c.announced] = true;
            if (c.ended) pending.push_back(c.announced);
        }
        std::vector<int> allowed;
        for (unsigned subset = 0; subset < (1u << pending.size()); ++subset) {
            bool h[load::HIGHEST_ID + 2];
            std::memcpy(h, held, sizeof h);
            for (size_t j = 0; j < pending.size(); ++j)
                if (subset & (1u << j)) h[pending[j]] = false;
            allowed.push_back(smallest_free(h));
        }
        return allowed;
    }

    // Reads the first frame the host sent this connection: its own id, in a packet 1.
    int read_own_id(int fd)
    {
        unsigned char frame[1 + load::FRAME_TEXT_MAX + 1];
        size_t have = 0;
        size_t need = 1;
        wall_clock::time_point start = wall_clock::now();
        while (have < need) {
            int left = FIRST_FRAME_WAIT_MS - (int)(load::seconds_since(start) * 1000);
            if (left <= 0 || !load::wait_readable(fd, left)) return -1;
            ssize_t n = recv(fd, frame + have, need - have, 0);
            if (n <= 0) return -1;
            have += n;
            if (have == 1) need = 1 + frame[0];
            if (need > sizeof frame - 1) return -1;
        }
        frame[have] = '\0';
        int type = 0;
        int id = -1;
        if (sscanf(reinterpret_cast<char*>(frame + 1), "%d%d", &type, &id) != 2 || type != 1) return -1;
        return id;
    }

    bool open_one(churn_kind kind, bool racing, int receive_buffer = 0)
    {
        std::vector<int> allowed = allowed_ids();
        awaiting_join = true;
        int fd = load::connect_loopback(port, receive_buffer);
        if (fd < 0) {
            awaiting_join = false;
            note("connect %ld failed", results.opens);
            return false;
        }
        if (!wait_until([&] { return !awaiting_join; }, JOIN_WAIT_SECONDS)) {
            awaiting_join = false;
            note("the join of connection %ld (%s) was not seen", results.opens, KIND_NAMES[kind]);
            close(fd);
            return false;
        }
        ++results.opens;
        ++results.by_kind[kind];
        if (racing) ++results.racing_opens;
        bool is_allowed = false;
        for (int id : allowed)
            if (id == joined_id) is_allowed = true;
        if (is_allowed) {
            ++results.smallest_free;
        } else {
            note("connection %ld got id %d, not the smallest free %d", results.opens, joined_id, allowed[0]);
        }
        if (reads_its_id(kind)) {
            int own = read_own_id(fd);
            if (own == joined_id) ++results.own_id_checked;
            else note("connection %ld was announced as %d but told it is %d", results.opens, joined_id, own);
        }
        if (kind == HOSTILE) {
            unsigned char script[8192];
            int wrapped_x = WRAPPED_X_FIRST + results.by_kind[HOSTILE] % WRAPPED_X_COUNT;
            size_t length =
                hostile_script(joined_id, steady_ids[0], steady_ids[1], wrapped_x, random, script, sizeof script);
            send_all(fd, script, length);
        }
        churner c;
        c.fd = fd;
        c.kind = kind;
        c.announced = joined_id;
        c.end_at = wall_clock::now() + std::chrono::milliseconds(random() % (MAX_LIFETIME_MS + 1));
        churners.push_back(c);
        return true;
    }

    void end(churner& c)
    {
        switch (c.kind) {
        case CLEAN_CLOSE: {
            // Read what has come so that the close is an orderly one.
            load::set_nonblocking(c.fd);
            char sink[4096];
            while (recv(c.fd, sink, sizeof sink, 0) > 0) {
            }
            close(c.fd);
            c.fd = -1;
            break;
        }
        case RESET:
            load::close_with_reset(c.fd);
            c.fd = -1;
            break;
        case HALF_OPEN:
            // The host reads the end of our stream and must close its side; we keep ours.
            shutdown(c.fd, SHUT_WR);
            break;
        case HOSTILE:
            if (c.announced % 2 == 0) load::close_with_reset(c.fd);
            else close(c.fd);
            c.fd = -1;
            break;
        case VANISH:
        case STALL:
        case FILL:
            // Gone with what the host sent still unread: the system answers with a reset.
            close(c.fd);
            c.fd = -1;
            break;
        case KINDS:
            break;
        }
        c.ended = true;
    }

    void end_due()
    {
        wall_clock::time_point now = wall_clock::now();
        for (churner& c : churners)
            if (!c.ended && c.end_at <= now) end(c);
    }

    // A half-open peer whose leave has been seen must find its stream ended by the host.
    void check_half_open_end(churner& c)
    {
        load::set_nonblocking(c.fd);
        wall_clock::time_point start = wall_clock::now();
        bool ended = false;
        while (!ended && load::seconds_since(start) * 1000 < EOF_WAIT_MS) {
            char sink[4096];
            ssize_t n = recv(c.fd, sink, sizeof sink, 0);
            if (n == 0) ended = true;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ended = true;
            else if (n < 0) load::wait_readable(c.fd, 10);
        }
        if (ended) ++results.half_open_eof;
        else note("half-open player %d: the host never closed its side", c.announced);
        close(c.fd);
        c.fd = -1;
    }

    // Forgets the churners that are gone for good.
    void tidy()
    {
        watch();
        for (churner& c : churners)
            if (c.left && c.fd >= 0 && c.kind == HALF_OPEN) check_half_open_end(c);
        std::vector<churner> keep;
        for (const churner& c : churners)
            if (!(c.left && c.fd < 0)) keep.push_back(c);
        churners.swap(keep);
    }

    // Ends every open churner and waits until the host has let them all go.
    void clear_the_floor(const char* before)
    {
        for (churner& c : churners)
            if (!c.ended) end(c);
        if (!wait_until([&] { return pending_count() == 0; }, LEAVE_WAIT_SECONDS)) note("leaves not seen before a %s", before);
        tidy();
    }

    // A peer that sends a length byte of 128, which never completes a frame, and then more than
    // the host's receive buffer holds: the host must drop it once the buffer would overflow.
    void stall_once()
    {
        clear_the_floor("stall");
        if (open_one(STALL, false)) {
            churner& c = churners.back();
            static unsigned char stream[1 + STALL_FILLER];
            stream[0] = 0x80;
            std::memset(stream + 1, '+', STALL_FILLER);
            send_all(c.fd, stream, sizeof stream);
            if (wait_until([&] { return c.left; }, STALL_WAIT_SECONDS)) ++results.stalls_dropped;
            else note("the host kept a stalled player %d", c.announced);
            end(c);
            if (!wait_until([&] { return pending_count() == 0; }, LEAVE_WAIT_SECONDS)) note("a stalled player did not leave");
        }
        tidy();
    }

    // A peer that never reads, alone with the steady players, who send more meanwhile: the host
    // goes on writing to it until its own send buffer for it would overflow, and drops it.
    void fill_once()
    {
        clear_the_floor("fill");
        group.per_tick.store(FILL_TEXTS_PER_TICK);
        int f = fills++;
        if (open_one(FILL, false, f == 0 ? 0 : SMALL_RECEIVE_BUFFER)) {
            churner& c = churners.back();
            wall_clock::time_point start = wall_clock::now();
            if (wait_until([&] { return c.left; }, FILL_WAIT_SECONDS)) {
                ++results.fills_dropped;
                results.fill_seconds[f] = load::seconds_since(start);
                ioctl(c.fd, FIONREAD, &results.fill_unread[f]);
            } else {
                ++results.fills_kept;
            }
            end(c);
            if (!wait_until([&] { return pending_count() == 0; }, LEAVE_WAIT_SECONDS)) note("a kept fill did not leave");
        }
        group.per_tick.store(NORMAL_TEXTS_PER_TICK);
        tidy();
    }

    unsigned short port;
    steady_peer& watcher;
    std::vector<int> steady_ids;
    load::peer_group& group;
    std::mt19937 random;
    std::vector<churner> churners;
    size_t seen;
    bool awaiting_join = false;
    int joined_id = -1;
    int fills = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
};

// Checks the server's slots against the host's players after every tick: each remote player
// has its connection and each connection its player, and each new connection took the lowest
// slot that was free.
class slot_watch {
public:
    explicit slot_watch(cserver& server) : server(server) { remember(); }

    void after_tick()
    {
        bool in_use[MAX_CONNECTIONS];
        int ids[MAX_CONNECTIONS];
        unsigned long sockets[MAX_CONNECTIONS];
        for (int i = 0; i < MAX_CONNECTIONS; ++i) {
            in_use[i] = server.get_slot(i).in_use();
            ids[i] = server.get_slot(i).get_id();
            sockets[i] = in_use[i] ? socket_of(server.get_slot(i).get_s()) : 0;
        }
        for (int i = 0; i < MAX_CONNECTIONS; ++i) {
            // A connection dropped and one accepted in the same tick can share the slot, the id and
            // even the descriptor's number, but never the socket.
            if (!in_use[i] || (previous_in_use[i] && sockets[i] == previous_sockets[i])) continue;
            ++new_connections;
            // A lower slot free both before and after this tick was free when it was accepted.
            for (int j = 0; j < i; ++j)
                if (!in_use[j] && !previous_in_use[j]) ++not_lowest_slot;
        }
        int in_use_count = 0;
        for (int i = 0; i < MAX_CONNECTIONS; ++i) {
            if (!in_use[i]) continue;
            ++in_use_count;
            bool has_player = false;
            for (int k = 1; k < MAX_PLAYERS; ++k)
                if (players[k].get_id() == ids[i]) has_player = true;
            if (!has_player) ++mismatches;
            long length = (long)strlen(server.get_slot(i).get_sb());
            if (length > longest_send_buffer) longest_send_buffer = length;
            int queued = 0;
            if (ioctl(server.get_slot(i).get_s(), SIOCOUTQ, &queued) == 0 && queued > longest_kernel_queue)
                longest_kernel_queue = queued;
        }
        int player_count = 0;
        for (int k = 1; k < MAX_PLAYERS; ++k) {
            float x = players[k].get_x();
            float y = players[k].get_y();
            // A slot taken again keeps its last position until the figure is placed, so only the
            // moment a figure comes to stand at a wrapped x counts.
            bool wrapped = x >= WRAPPED_X_FIRST && x < WRAPPED_X_FIRST + WRAPPED_X_COUNT && x == (int)x;
            bool came_to_wrapped_x = wrapped && x != previous_x[k];
            previous_x[k] = x;
            if (players[k].get_id() == -1) continue;
            ++player_count;
            if (came_to_wrapped_x) ++wrapped_fields_applied;
            if (x < PACKET_POSITION_MIN || x > PACKET_POSITION_MAX || y < PACKET_POSITION_MIN ||
                y > PACKET_POSITION_MAX)
                ++outside_bounds;
        }
        if (player_count != in_use_count) ++mismatches;
        std::memcpy(previous_in_use, in_use, sizeof in_use);
        std::memcpy(previous_sockets, sockets, sizeof sockets);
    }

    int slots_in_use() const
    {
        int n = 0;
        for (int i = 0; i < MAX_CONNECTIONS; ++i)
            if (server.get_slot(i).in_use()) ++n;
        return n;
    }

    long new_connections = 0;
    long not_lowest_slot = 0;
    long mismatches = 0;
    long longest_send_buffer = 0;   // the host's own send buffer of a slot, at the end of a tick
    long longest_kernel_queue = 0;  // bytes the system held unsent for a slot's socket
    long wrapped_fields_applied = 0; // figures that came to stand where a wrapped field puts them
    long outside_bounds = 0;        // ticks that ended with a figure beyond what a packet may carry

private:
    static unsigned long socket_of(int fd)
    {
        struct stat st;
        return fstat(fd, &st) == 0 ? (unsigned long)st.st_ino : 0;
    }

    void remember()
    {
        for (int i = 0; i < MAX_CONNECTIONS; ++i) {
            previous_in_use[i] = server.get_slot(i).in_use();
            previous_sockets[i] = previous_in_use[i] ? socket_of(server.get_slot(i).get_s()) : 0;
        }
    }

    cserver& server;
    float previous_x[MAX_PLAYERS] = {};
    bool previous_in_use[MAX_CONNECTIONS];
    unsigned long previous_sockets[MAX_CONNECTIONS];
};

}  // namespace

TEST(churn, a_thousand_connections_come_and_go_while_two_players_play_on)
{
    wall_clock::time_point began = wall_clock::now();
    host_runner host;
    ASSERT_TRUE(host.start());
    load::match_guard guard{host};

    std::vector<std::unique_ptr<steady_peer>> owned;
    std::vector<steady_peer*> steady;
    for (int i = 0; i < STEADY_PLAYERS; ++i) {
        owned.emplace_back(new steady_peer);
        steady.push_back(owned.back().get());
        ASSERT_TRUE(steady.back()->open(host.port()));
    }
    load::peer_group group(steady);
    group.per_tick.store(NORMAL_TEXTS_PER_TICK);
    group.start();
    bool settled = host.run_until(
        [&] {
            for (steady_peer* p : steady)
                if (p->own_id() < 0 || p->known_count() != STEADY_PLAYERS) return false;
            return true;
        },
        SETTLE_SECONDS);
    ASSERT_TRUE(settled);
    std::vector<int> steady_ids;
    for (steady_peer* p : steady) steady_ids.push_back(p->own_id());
    for (steady_peer* receiver : steady)
        for (steady_peer* sender : steady)
            if (sender != receiver) receiver->check_numbered_from(sender->own_id());
    std::vector<size_t> roster_start;
    for (steady_peer* p : steady) roster_start.push_back(p->roster_size());

    slot_watch slots(*host.server());
    host.after_tick = [&] { slots.after_tick(); };
    int descriptors_before = load::open_descriptors();
    group.sending.store(true);

    churn_driver driver(host.port(), *steady[0], steady_ids, group);
    host.begin_window();
    driver.start();
    bool churned = host.run_until([&] { return driver.finished(); }, CHURN_SECONDS);
    EXPECT_TRUE(churned) << "the churn did not end in " << CHURN_SECONDS << " s";
    if (!churned) {
        driver.ask_to_stop();
        host.run_until([&] { return driver.finished(); }, STOP_SECONDS);
    }
    host.run_for(DRAIN_SECONDS);
    driver.join();
    host_runner::figures figures = host.window();
    int descriptors_after = load::open_descriptors();

    group.sending.store(false);
    host.run_for(DRAIN_SECONDS);
    group.stop();
    int slots_after = slots.slots_in_use();
    host.after_tick = nullptr;
    guard.end();

    const churn_results& r = driver.results;
    load::print_figures("host under churn", figures);
    printf("churn: %ld connections (", r.opens);
    for (int k = 0; k < KINDS; ++k) printf("%s%ld %s", k ? ", " : "", r.by_kind[k], KIND_NAMES[k]);
    printf("), %ld opened while a leave was on its way\n", r.racing_opens);
    printf("ids: %ld of %ld the smallest free, %ld newcomers read their own id; slots: %ld new, %ld not the "
           "lowest free, %ld mismatches with the players\n",
           r.smallest_free, r.opens, r.own_id_checked, slots.new_connections, slots.not_lowest_slot, slots.mismatches);
    printf("never-reading peers: %ld dropped by the host, %ld kept; the host's send buffer reached %ld of 32767 "
           "characters, the system's queue behind it %ld bytes\n",
           r.fills_dropped, r.fills_kept, slots.longest_send_buffer, slots.longest_kernel_queue);
    for (int f = 0; f < FILLS; ++f)
        printf("  %s receive buffer: dropped %.2f s after it joined, %d bytes unread in its receive queue\n",
               f == 0 ? "default" : "small", r.fill_seconds[f], r.fill_unread[f]);
    printf("hostile texts: %ld figures placed by a field beyond the int range, %ld ticks with a figure out of bounds\n",
           slots.wrapped_fields_applied, slots.outside_bounds);
    printf("half-open peers that saw the host close: %ld; stalled peers dropped: %ld\n", r.half_open_eof,
           r.stalls_dropped);
    printf("descriptors: %d before the churn, %d after; host slots in use after: %d\n", descriptors_before,
           descriptors_after, slots_after);
    for (const std::string& n : r.notes) printf("  note: %s\n", n.c_str());

    load::expect_kept_up(figures);
    EXPECT_EQ(0, r.errors);
    EXPECT_EQ(CHURN_CONNECTIONS, r.opens);
    EXPECT_EQ(r.opens, r.smallest_free);
    long readers = 0;
    for (int k = 0; k < KINDS; ++k)
        if (reads_its_id(static_cast<churn_kind>(k))) readers += r.by_kind[k];
    EXPECT_EQ(readers, r.own_id_checked);
    EXPECT_EQ(r.by_kind[STALL], r.stalls_dropped);
    EXPECT_EQ(r.by_kind[HALF_OPEN], r.half_open_eof);
    EXPECT_EQ(r.opens, slots.new_connections);
    EXPECT_EQ(0, slots.not_lowest_slot);
    EXPECT_EQ(0, slots.mismatches);
    EXPECT_EQ(0, slots.wrapped_fields_applied) << "a field beyond the int range was applied";
    EXPECT_EQ(0, slots.outside_bounds);
    EXPECT_GT(r.racing_opens, 0);
    for (int k = 0; k < KINDS; ++k) EXPECT_GT(r.by_kind[k], 0) << KIND_NAMES[k];

    // A peer that never reads fills the kernel's buffers and then the host's 32767 characters;
    // the host drops it and only it.
    EXPECT_EQ(FILLS, r.fills_dropped);
    EXPECT_EQ(0, r.fills_kept);

    // The host is back where it started.
    EXPECT_EQ(descriptors_before, descriptors_after);
    EXPECT_EQ(STEADY_PLAYERS, slots_after);

    // The steady players saw every churning player join and leave, in the same order, and lost
    // none of each other's texts.
    std::vector<roster_event> seen[STEADY_PLAYERS];
    for (int i = 0; i < STEADY_PLAYERS; ++i) {
        std::vector<roster_event> all = steady[i]->roster_copy();
        seen[i].assign(all.begin() + roster_start[i], all.end());
        long joins = 0;
        long leaves = 0;
        for (const roster_event& e : seen[i]) (e.joined ? joins : leaves)++;
        printf("player %d saw %ld joins and %ld leaves\n", steady[i]->own_id(), joins, leaves);
        EXPECT_EQ(r.opens, joins);
        EXPECT_EQ(r.opens, leaves);
        printf("player %d: %ld texts relayed from churning players, %ld from the host\n", steady[i]->own_id(),
               steady[i]->foreign_texts, steady[i]->host_texts);
        EXPECT_FALSE(steady[i]->lost);
        EXPECT_EQ(0, steady[i]->malformed);
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    for (size_t j = 0; j < seen[0].size(); ++j) {
        EXPECT_EQ(seen[0][j].id, seen[1][j].id) << "event " << j;
        EXPECT_EQ(seen[0][j].joined, seen[1][j].joined) << "event " << j;
        if (seen[0][j].id != seen[1][j].id) break;
    }
    for (steady_peer* receiver : steady) {
        for (steady_peer* sender : steady) {
            if (sender == receiver) continue;
            const load::sender_record& rec = receiver->from(sender->own_id());
            printf("  %d -> %d: sent %ld, received %ld, out of order %ld\n", sender->own_id(), receiver->own_id(),
                   sender->sent(), rec.received, rec.out_of_order);
            EXPECT_EQ(sender->sent(), rec.received);
            EXPECT_EQ(0, rec.out_of_order) << "expected " << rec.first_expected << ", got " << rec.first_got;
            EXPECT_EQ(0, rec.garbled);
        }
    }
    printf("run time %.1f s\n", load::seconds_since(began));
}
