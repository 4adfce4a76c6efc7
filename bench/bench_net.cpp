// The network side of a tick: the host's server with all 63 connection slots in use on real
// loopback sockets, each with a frame waiting; and, per text, the packet encoders and decoders
// and the framing that every text passes through.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "cserver.h"
#include "cshotgun.h"
#include "framing.h"
#include "globals.h"

namespace {

const char* const LOOPBACK = "127.0.0.1";
const int ACCEPT_TRIES = 2000;           // server ticks allowed for accepting every client
const int ARRIVAL_WAIT_MS = 2000;        // bound on waiting for the clients' frames to arrive

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The load: 63 peers on loopback that each send one frame per tick. They are plain sockets with
// Nagle's delay switched off, so a frame leaves at once and the benchmark measures the host only.
struct peers {
    std::vector<sock_t> sockets;

    bool connect_all(cserver& server, int count)
    {
        unsigned short port = server.get_port();
        for (int i = 0; i < count; ++i) {
            sock_t s = net_socket();
            if (!net_connect(s, LOOPBACK, port)) {
                net_close(s);
                return false;
            }
            int on = 1;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            sockets.push_back(s);
        }
        // The server accepts one connection per tick.
        char text[PACKET_BUFFER];
        int accepted = 0;
        for (int t = 0; t < ACCEPT_TRIES && accepted < count; ++t) {
            server.update();
            while (server.read_packet(text) > 0) ++accepted;
            if (accepted < count) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return accepted == count;
    }

    ~peers()
    {
        for (sock_t s : sockets) net_close(s);
    }
};

// The id the server gave slot i: the peers connected in order, so slot i holds id i + 2.
int slot_id(int i) { return FIRST_CONNECTION_ID + i; }

// Waits until every slot in use has data to read; false when that takes too long.
bool frames_arrived(cserver& server, int count)
{
    std::vector<pollfd> polled((size_t)count);
    for (int i = 0; i < count; ++i) {
        polled[(size_t)i].fd = server.get_slot(i).get_s();
        polled[(size_t)i].events = POLLIN;
    }
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int ready = 0;
        poll(polled.data(), (nfds_t)count, 0);
        for (const pollfd& p : polled) ready += (p.revents & POLLIN) ? 1 : 0;
        if (ready == count) return true;
        if (seconds_since(start) * 1000 > ARRIVAL_WAIT_MS) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

void BM_host_tick_63_clients(benchmark::State& state)
{
    cserver server(0);
    peers load;
    if (!load.connect_all(server, MAX_CONNECTIONS)) {
        state.SkipWithError("could not connect 63 clients over loopback");
        return;
    }
    // One frame per client: a movement packet of its own player, framed as the client frames it.
    std::vector<std::string> frames;
    for (int i = 0; i < MAX_CONNECTIONS; ++i) {
        char text[PACKET_BUFFER];
        snprintf(text, sizeof text, "%+i%+i%+i%+i%+i%+i", 4, slot_id(i), 953, 546, 1, 0);
        char frame[PACKET_BUFFER] = "";
        frame_append(frame, text);
        frames.push_back(frame);
    }
    char text[PACKET_BUFFER];
    long taken = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < load.sockets.size(); ++i)
            net_send(load.sockets[i], frames[i].data(), frames[i].size());
        if (!frames_arrived(server, MAX_CONNECTIONS)) {
            state.SkipWithError("the clients' frames did not arrive");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        server.update();
        while (server.read_packet(text) > 0) ++taken;
        state.SetIterationTime(seconds_since(start));
    }
    state.counters["texts_per_tick"] =
        benchmark::Counter((double)taken, benchmark::Counter::kAvgIterations);
    report_tick_fraction(state);
}
BENCHMARK(BM_host_tick_63_clients)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The codec benchmarks work on slot 1 of a host's world on the jungle map: the host in slot 0,
// a living remote player with id 3 in slot 1 standing in open air.
const int REMOTE_ID = 3;
const float REMOTE_X = 953.0f;
const float REMOTE_Y = 546.0f;

bool codec_world()
{
    static bool ready = false;
    static bool loaded = false;
    if (ready) return loaded;
    ready = true;
    if (connection == nullptr) connection = new quiet_connection;
    loaded = map.init();
    players[0].init(1, true);
    players[0].spawn(REMOTE_X - 100, REMOTE_Y);
    players[1].init(REMOTE_ID, false);
    players[1].spawn(REMOTE_X, REMOTE_Y);
    return loaded;
}

// The remote player back in its place, alive, with its shotgun, after a decoder moved or hurt it.
void restore_remote()
{
    cplayer& p = players[1];
    p.id = REMOTE_ID;
    p.x = REMOTE_X;
    p.y = REMOTE_Y;
    p.vx = 1;
    p.vy = 0;
    p.health = FULL_HEALTH;
}

void BM_encode(benchmark::State& state)
{
    if (!codec_world()) {
        state.SkipWithError("quil/jungle.quil missing: run from a built tree");
        return;
    }
    restore_remote();
    cplayer& p = players[1];
    p.angle = 0.785f;
    p.weapon->update();
    const int type = (int)state.range(0);
    char text[PACKET_BUFFER];
    for (auto _ : state) {
        switch (type) {
        case 1: p.get_packet1(text); break;
        case 2: p.get_packet2(text); break;
        case 3: p.get_packet3(text); break;
        case 4: p.get_packet4(text); break;
        case 5: p.get_packet5(text); break;
        case 6: p.weapon->get_packet6(text); break;
        default: p.get_packet7(text, PELLET_DAMAGE); break;
        }
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
    report_tick_fraction(state);
}
BENCHMARK(BM_encode)->ArgName("type")->DenseRange(1, 7);

// What each decoder is given: the texts the host sends or relays about player 3.
const char* decoder_text(int type)
{
    switch (type) {
    case 1: return "+1+3";
    case 2: return "+2+3+953+546+1+0+78+100";
    case 3: return "+3+3+953+546";
    case 4: return "+4+3+953+546+1+0";
    case 5: return "+5+3+78";
    case 6: return "+6+3+960+550+78";
    default: return "+7+3+0";
    }
}

// Decoders, as the network manager calls them. Packet 2 and packet 3 give the player a new
// shotgun (the one allocation the game makes outside a match's start); packet 6 fires into the
// pellet pool, which is emptied again on every pass (64 flag writes, part of the figure); packet
// 7 with 0 damage sprays droplets into a full pool, the search's worst case.
void BM_decode(benchmark::State& state)
{
    if (!codec_world()) {
        state.SkipWithError("quil/jungle.quil missing: run from a built tree");
        return;
    }
    const int type = (int)state.range(0);
    const char* text = decoder_text(type);
    cplayer& p = players[1];
    if (type == 7) {
        for (cblood& b : blood) b.init(0, 0);
    }
    restore_remote();
    for (auto _ : state) {
        switch (type) {
        case 1: p.set_packet1(text); break;
        case 2: p.set_packet2(text); break;
        case 3: p.set_packet3(text); break;
        case 4: p.set_packet4(text); break;
        case 5: p.set_packet5(text); break;
        case 6:
            p.weapon->set_packet6(text);
            for (cbullet& b : bullets) b.reset();
            break;
        default: p.set_packet7(text); break;
        }
        benchmark::ClobberMemory();
    }
    restore_remote();
    report_tick_fraction(state);
}
BENCHMARK(BM_decode)->ArgName("type")->DenseRange(1, 7);

// One text framed into a send buffer; the buffer is emptied when it reaches a receive's size.
void BM_frame_append(benchmark::State& state)
{
    static char sb[BUFFER_SIZE];
    sb[0] = '\0';
    const char* text = decoder_text(4);
    size_t used = 0;
    const size_t frame = std::strlen(text) + 1;
    for (auto _ : state) {
        frame_append(sb, text);
        used += frame;
        if (used + frame > (size_t)RECEIVE_CHUNK) {
            sb[0] = '\0';
            used = 0;
        }
    }
    report_tick_fraction(state);
}
BENCHMARK(BM_frame_append);

// One frame taken from a receive buffer holding a full receive (1024 bytes) of movement frames,
// the most a connection takes in one tick; the buffer is filled again when it runs dry.
void BM_frame_extract(benchmark::State& state)
{
    static char full[BUFFER_SIZE];
    static char rb[BUFFER_SIZE];
    full[0] = '\0';
    const char* text = decoder_text(4);
    const size_t frame = std::strlen(text) + 1;
    for (size_t used = 0; used + frame <= (size_t)RECEIVE_CHUNK; used += frame) frame_append(full, text);
    const size_t full_length = std::strlen(full);
    std::memcpy(rb, full, full_length + 1);
    char out[PACKET_BUFFER];
    for (auto _ : state) {
        if (!frame_extract(rb, out)) {
            std::memcpy(rb, full, full_length + 1);
            frame_extract(rb, out);
        }
        benchmark::DoNotOptimize(out);
    }
    report_tick_fraction(state);
}
BENCHMARK(BM_frame_extract);

// The host's dispatch of a relayed movement packet: decode, move the player, relay to the four
// other remote players of a full match.
void BM_proceed_packet4_host(benchmark::State& state)
{
    if (!codec_world()) {
        state.SkipWithError("quil/jungle.quil missing: run from a built tree");
        return;
    }
    for (int k = 2; k < MAX_PLAYERS; ++k) players[k].init(k + 2, false);
    restore_remote();
    const char* text = decoder_text(4);
    for (auto _ : state) {
        nwmgr.proceed_packet(REMOTE_ID, text);
        benchmark::ClobberMemory();
    }
    for (int k = 2; k < MAX_PLAYERS; ++k) players[k].deinit();
    restore_remote();
    report_tick_fraction(state);
}
BENCHMARK(BM_proceed_packet4_host);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv); }
