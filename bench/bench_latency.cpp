// How long a text takes over loopback at the game's own pace: a host whose server is polled once
// per 10 ms tick and relays through the network manager, and two joined clients that each send at
// most one text per tick of their own. One run plays a few seconds of ticks in one thread, on a
// schedule of absolute times, and looks at the sockets every 50 us (with MSG_PEEK, which takes
// nothing out) to see when each text arrives:
//
//   wire_in   the client's send -> the text readable on the host's socket for that client
//   wait      readable on the host -> taken by the host's tick (the poll once per tick)
//   wire_out  the host's send of the relayed copy -> readable on the other client's socket
//   total     the client's send -> the relayed copy readable on the other client
//
// A relay written while the host handles its received texts goes out with the next tick's socket
// work, so total holds one whole tick by design on top of wait; Nagle's algorithm against a
// delayed acknowledgement would show as tens of milliseconds in wire_in or wire_out.
//
// The benchmark's time is the mean time on the wire (wire_in + wire_out) of one relayed text; the
// counters and the printed lines give the rest.
//
// Argument: 1 when only one client sends (the other stands still and only receives), 2 when
// both send every tick and each receives the other's relays.

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "cclient.h"
#include "cserver.h"
#include "framing.h"
#include "globals.h"

namespace {

typedef std::chrono::steady_clock clock_type;

const char* const LOOPBACK = "127.0.0.1";
const int TICKS = 400;                       // four seconds of play
const double TICK_MS = 10.0;
// A client's tick is 1/400 of a tick longer than the host's, so that over the run its phase
// against the host's poll sweeps one whole tick.
const double CLIENT_PERIOD_MS = TICK_MS * (1.0 + 1.0 / TICKS);
const double SECOND_CLIENT_OFFSET_MS = 5.0;  // the other client ticks half a tick apart
const int LOOK_EVERY_US = 50;
const double SETTLE_MS = 500.0;             // time after the last send for the last texts to land
const int SET_UP_TICKS = 200;
const int AIM_TYPE = 5;

// A joined client whose socket the probe can look at.
class probed_client : public cclient {
public:
    probed_client(const char* address, unsigned short port) : cclient(address, port) {}
    sock_t socket() const { return s; }
};

double ms_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The moments of one text's journey; a zero time_point means not yet.
struct journey {
    clock_type::time_point sent, on_host, taken, relayed, on_peer;
};

struct sender_log {
    int id;
    std::vector<journey> texts;
};

// The aim texts of one sender among the peeked bytes of a stream, each frame as the game frames
// it: calls seen(seq) for every one found.
template <class Seen>
void scan_frames(sock_t s, int sender_id, Seen seen)
{
    char bytes[BUFFER_SIZE];
    long n = recv(s, bytes, sizeof bytes - 1, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return;
    long i = 0;
    while (i < n) {
        int length = (unsigned char)bytes[i];
        if (length == 0 || i + 1 + length > n) break;
        char text[PACKET_BUFFER];
        std::memcpy(text, bytes + i + 1, (size_t)length);
        text[length] = '\0';
        int type = 0, id = 0, seq = 0;
        if (sscanf(text, "%i%i%i", &type, &id, &seq) == 3 && type == AIM_TYPE && id == sender_id) seen(seq);
        i += 1 + length;
    }
}

struct stats {
    double mean = 0, p50 = 0, p99 = 0, max = 0;
    size_t count = 0;
};

stats summarise(std::vector<double> v)
{
    stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.count = v.size();
    s.mean = sum / (double)v.size();
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

bool is_set(clock_type::time_point t) { return t.time_since_epoch().count() != 0; }

// Host ticks until the queue of connect events is empty and every client has read its briefing.
void settle(cserver& server, std::vector<probed_client*>& clients)
{
    char text[PACKET_BUFFER];
    for (int t = 0; t < SET_UP_TICKS; ++t) {
        server.update();
        while (int from = server.read_packet(text)) {
            if (from > 0) nwmgr.proceed_packet(from, text);
        }
        for (probed_client* c : clients) {
            c->update();
            while (c->read_packet(text) > 0) {
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BM_relay_latency(benchmark::State& state)
{
    const int senders = (int)state.range(0);
    for (cplayer& p : players) p.deinit();
    game.host(0);  // this process plays the host
    cserver* server = static_cast<cserver*>(connection);
    const unsigned short port = server->get_port();

    // The first client gets id 2 in slot 0, the second id 3 in slot 1.
    std::vector<probed_client*> clients;
    for (int k = 0; k < 2; ++k) {
        clients.push_back(new probed_client(LOOPBACK, port));
        settle(*server, clients);
    }
    if (!clients[0]->connected() || !clients[1]->connected() || server->get_slot(1).get_id() != 3) {
        state.SkipWithError("the two clients could not join over loopback");
    }

    std::vector<sender_log> logs(2);
    for (int k = 0; k < 2; ++k) {
        logs[(size_t)k].id = FIRST_CONNECTION_ID + k;
        logs[(size_t)k].texts.resize(TICKS);
    }

    for (auto _ : state) {
        if (state.error_occurred()) break;
        const clock_type::time_point start = clock_type::now();
        int host_ticks = 0;
        int client_ticks[2] = {0, 0};
        char text[PACKET_BUFFER];
        // Where the texts are: on the host's socket for each client, on each client's socket.
        // Looked at before the ticks too, so that a tick that takes a text out right after it
        // arrived does not hide its arrival.
        auto look = [&] {
            const clock_type::time_point seen_at = clock_type::now();
            for (int k = 0; k < senders; ++k) {
                sender_log& log = logs[(size_t)k];
                scan_frames(server->get_slot(k).get_s(), log.id, [&](int seq) {
                    if (seq >= 0 && seq < TICKS && !is_set(log.texts[(size_t)seq].on_host))
                        log.texts[(size_t)seq].on_host = seen_at;
                });
                scan_frames(clients[(size_t)(1 - k)]->socket(), log.id, [&](int seq) {
                    if (seq >= 0 && seq < TICKS && !is_set(log.texts[(size_t)seq].on_peer))
                        log.texts[(size_t)seq].on_peer = seen_at;
                });
            }
        };
        for (;;) {
            look();
            const clock_type::time_point now = clock_type::now();
            const double t = ms_between(start, now);
            bool sending = false;

            // The host's tick: socket work, then every received text through the manager.
            if (t >= host_ticks * TICK_MS) {
                ++host_ticks;
                server->update();
                // What was relayed in the previous tick has now been handed to the sockets.
                for (sender_log& log : logs)
                    for (journey& j : log.texts)
                        if (is_set(j.taken) && !is_set(j.relayed)) j.relayed = now;
                int from;
                while ((from = server->read_packet(text)) > 0) {
                    int type = 0, id = 0, seq = 0;
                    if (sscanf(text, "%i%i%i", &type, &id, &seq) == 3 && type == AIM_TYPE) {
                        journey& j = logs[(size_t)(id - FIRST_CONNECTION_ID)].texts[(size_t)seq];
                        if (!is_set(j.taken)) j.taken = clock_type::now();
                        // Arrived and taken between two looks: it was there by then at the latest.
                        if (!is_set(j.on_host)) j.on_host = j.taken;
                    }
                    nwmgr.proceed_packet(from, text);
                }
            }

            // Each client's tick: one aim text (the sequence number as the angle), its socket
            // work, and what has arrived taken out.
            for (int k = 0; k < 2; ++k) {
                double due = client_ticks[k] * CLIENT_PERIOD_MS + k * SECOND_CLIENT_OFFSET_MS;
                if (client_ticks[k] >= TICKS || t < due) continue;
                sending = true;
                probed_client* c = clients[(size_t)k];
                if (k < senders) {
                    snprintf(text, sizeof text, "%+i%+i%+i", AIM_TYPE, logs[(size_t)k].id, client_ticks[k]);
                    c->write_packet(EVERYBODY, text);
                    logs[(size_t)k].texts[(size_t)client_ticks[k]].sent = clock_type::now();
                }
                c->update();
                while (c->read_packet(text) > 0) {
                    int type = 0, id = 0, seq = 0;
                    if (sscanf(text, "%i%i%i", &type, &id, &seq) != 3 || type != AIM_TYPE) continue;
                    int from = id - FIRST_CONNECTION_ID;
                    if (from < 0 || from > 1 || from == k || seq < 0 || seq >= TICKS) continue;
                    journey& j = logs[(size_t)from].texts[(size_t)seq];
                    if (!is_set(j.on_peer)) j.on_peer = clock_type::now();
                }
                ++client_ticks[k];
            }
            if (client_ticks[0] < TICKS || client_ticks[1] < TICKS) sending = true;

            look();
            if (!sending && t > TICKS * CLIENT_PERIOD_MS + SETTLE_MS) break;
            std::this_thread::sleep_for(std::chrono::microseconds(LOOK_EVERY_US));
        }

        std::vector<double> wire_in, wait, wire_out, total;
        int lost = 0;
        for (int k = 0; k < senders; ++k) {
            for (const journey& j : logs[(size_t)k].texts) {
                if (!is_set(j.on_peer) || !is_set(j.on_host) || !is_set(j.relayed)) {
                    ++lost;
                    continue;
                }
                wire_in.push_back(ms_between(j.sent, j.on_host));
                wait.push_back(ms_between(j.on_host, j.taken));
                wire_out.push_back(ms_between(j.relayed, j.on_peer));
                total.push_back(ms_between(j.sent, j.on_peer));
            }
        }
        stats in = summarise(wire_in), w = summarise(wait), out = summarise(wire_out), all = summarise(total);
        state.SetIterationTime(in.mean / 1000.0 + out.mean / 1000.0);
        state.counters["wire_in_p50_ms"] = in.p50;
        state.counters["wire_in_max_ms"] = in.max;
        state.counters["wait_mean_ms"] = w.mean;
        state.counters["wire_out_p50_ms"] = out.p50;
        state.counters["wire_out_max_ms"] = out.max;
        state.counters["total_mean_ms"] = all.mean;
        state.counters["total_max_ms"] = all.max;
        state.counters["texts"] = (double)all.count;
        state.counters["lost"] = lost;
        printf("relay latency, %d sending: wire in  mean %.3f p50 %.3f p99 %.3f max %.3f ms\n", senders, in.mean,
               in.p50, in.p99, in.max);
        printf("relay latency, %d sending: host wait mean %.3f p50 %.3f p99 %.3f max %.3f ms\n", senders, w.mean,
               w.p50, w.p99, w.max);
        printf("relay latency, %d sending: wire out mean %.3f p50 %.3f p99 %.3f max %.3f ms\n", senders, out.mean,
               out.p50, out.p99, out.max);
        printf("relay latency, %d sending: total    mean %.3f p50 %.3f p99 %.3f max %.3f ms (%zu texts, %d lost)\n",
               senders, all.mean, all.p50, all.p99, all.max, all.count, lost);
    }

    for (probed_client* c : clients) delete c;
    game.quit();
    players[0].deinit();
    report_tick_fraction(state);
}
// Iteration time: the time on the wire (wire_in + wire_out, means) of one relayed text.
BENCHMARK(BM_relay_latency)->ArgName("senders")->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv); }
