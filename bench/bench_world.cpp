// The world at its heaviest: every pool full (3072 droplets, 64 pellets in flight, 64 chunks,
// 128 particles) and six living figures on the jungle map, all inside the local player's view.
// Measured: one update tick of the match, and one frame drawn into the back buffer and copied to
// a memory screen, at 32-bit and at 16-bit colour depth with the real images from bmp/.
//
// Whatever retires during a tick (a droplet or particle at the end of its life, a pellet that hit
// something, a chunk at rest, a figure shot dead) is put back between ticks, outside the timed
// part, so every measured tick starts from full pools.

#include <allegro.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "globals.h"
#include "startup.h"

namespace {

const unsigned SCENE_SEED = 20261215;
const int WARM_UP_TICKS = 300;  // long enough for lifetimes and speeds to reach a steady mix
const int AIM_PACKET_EVERY = 10;  // the 10 Hz network timer, in ticks

// The view: the local player's box sits at window (313, 226) when the map lets it.
const int VIEW_LEFT = 313;
const int VIEW_TOP = 226;

const int DROPLET_LIFE = 200;
const int PARTICLE_LIFE = 50;
const double FULL_TURN = 6.283185307179586;

quiet_connection* quiet = nullptr;
bool assets_loaded = false;
int loaded_depth = 0;

// Where each figure stands when the scene is built and when it comes back after a death.
float home_x[MAX_PLAYERS];
float home_y[MAX_PLAYERS];

void unload_assets()
{
    if (!assets_loaded) return;
    map.deinit();
    unload_data();
    destroy_bitmap(screen);
    screen = nullptr;
    assets_loaded = false;
}

// The game's own loading at a colour depth: back buffer, images, sounds and the map's tiles. The
// screen is a memory bitmap of that depth, so the frame's final blit is part of the measurement.
bool load_assets(int depth)
{
    if (assets_loaded && loaded_depth == depth) return true;
    unload_assets();
    set_color_depth(depth);
    const char* missing = load_data();
    if (missing) {
        fprintf(stderr, "cannot load %s\n", missing);
        return false;
    }
    if (!map.init()) return false;
    screen = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    assets_loaded = true;
    loaded_depth = depth;
    return true;
}

int random_below(int n) { return rand() % n; }

// Whether a w x h box at (x, y) lies in the view and on no tile that blocks anything.
bool open_box(int x, int y, int w, int h)
{
    int xs = map.get_xs(), ys = map.get_ys();
    if (x < xs || y < ys || x + w > xs + SCREEN_WIDTH || y + h > ys + SCREEN_HEIGHT) return false;
    for (int px = x; px < x + w; ++px)
        for (int py = y; py < y + h; ++py)
            if (map.blocking(px, py)) return false;
    return true;
}

// A random open point of the view for a w x h footprint.
void random_open_point(int w, int h, float* x, float* y)
{
    for (;;) {
        int px = map.get_xs() + random_below(SCREEN_WIDTH - w);
        int py = map.get_ys() + random_below(SCREEN_HEIGHT - h);
        if (open_box(px, py, w, h)) {
            *x = (float)px + (float)random_below(10) / 10.0f;
            *y = (float)py + (float)random_below(10) / 10.0f;
            return;
        }
    }
}

void place_droplet(cblood& b, bool any_age)
{
    float x, y;
    random_open_point(2, 2, &x, &y);
    b.init(x, y);
    if (any_age) b.life = random_below(DROPLET_LIFE + 1);
}

void place_particle(cparticle& p, bool any_age)
{
    float x, y;
    random_open_point(1, 1, &x, &y);
    p.init(x, y);
    if (any_age) p.life = random_below(PARTICLE_LIFE + 1);
}

void place_chunk(cflesh& f)
{
    float x, y;
    random_open_point(5, 5, &x, &y);
    f.init(x, y);
}

// A pellet somewhere in the view, flying any way, shot by any figure.
void place_pellet(cbullet& b)
{
    float x, y;
    random_open_point(1, 1, &x, &y);
    float angle = (float)(FULL_TURN * random_below(3600) / 3600.0);
    b.init(x, y, angle, &players[random_below(MAX_PLAYERS)]);
}

// Puts back everything that retired in the last tick.
void refill()
{
    for (cplayer& p : players)
        if (p.get_health() <= 0) p.spawn(home_x[&p - players], home_y[&p - players]);
    for (cblood& b : blood)
        if (!b.get_active()) place_droplet(b, false);
    for (cbullet& b : bullets)
        if (!b.get_active()) place_pellet(b);
    for (cflesh& f : flesh)
        if (!f.get_active()) place_chunk(f);
    for (cparticle& p : particles)
        if (!p.get_active()) place_particle(p, false);
    network.store(0);
}

// The figures: the host's own in slot 0 with the view around it, five remote ones beside it.
void place_figures()
{
    const float local_x = 953.0f;  // the view then starts at (640, 320), over the lower half
    const float local_y = 546.0f;
    for (cplayer& p : players) p.deinit();
    players[0].init(1, true);
    players[0].spawn(local_x, local_y);
    home_x[0] = local_x;
    home_y[0] = local_y;
    map.set_screen((int)local_x - VIEW_LEFT, (int)local_y - VIEW_TOP);
    for (int k = 1; k < MAX_PLAYERS; ++k) {
        float x, y;
        random_open_point(FIGURE_WIDTH, FIGURE_HEIGHT, &x, &y);
        players[k].init(k + 1, false);
        players[k].spawn(x, y);
        home_x[k] = x;
        home_y[k] = y;
    }
    // The local player aims at the pointer and holds the trigger.
    for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
    mouse_x = 500;
    mouse_y = 200;
    mouse_b = 1;
}

// Builds the full scene and lets it run until lifetimes, speeds and positions are well mixed.
void build_scene()
{
    srand(SCENE_SEED);
    if (connection == nullptr) {
        quiet = new quiet_connection;
        connection = quiet;
    }
    logic = 0;
    network = 0;
    place_figures();
    for (cblood& b : blood) place_droplet(b, true);
    for (cbullet& b : bullets) place_pellet(b);
    for (cflesh& f : flesh) place_chunk(f);
    for (cparticle& p : particles) place_particle(p, true);
    for (int t = 0; t < WARM_UP_TICKS; ++t) {
        game.update();
        refill();
    }
}

int count_active_droplets()
{
    int n = 0;
    for (cblood& b : blood) n += b.get_active() ? 1 : 0;
    return n;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_world_update_full(benchmark::State& state)
{
    if (!load_assets(32)) {
        state.SkipWithError("assets or map missing: run from a built tree");
        return;
    }
    build_scene();
    long tick = 0;
    for (auto _ : state) {
        if (++tick % AIM_PACKET_EVERY == 0) network.store(1);
        auto start = std::chrono::steady_clock::now();
        game.update();
        state.SetIterationTime(seconds_since(start));
        refill();
    }
    // Proof of the load: the pools were full when each tick began.
    state.counters["droplets"] = count_active_droplets();
    report_tick_fraction(state);
}
BENCHMARK(BM_world_update_full)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_frame_full(benchmark::State& state)
{
    int depth = (int)state.range(0);
    if (!load_assets(depth)) {
        state.SkipWithError("assets or map missing: run from a built tree");
        return;
    }
    build_scene();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        game.draw();
        state.SetIterationTime(seconds_since(start));
        // The scene moves on between frames, as it does in a match.
        game.update();
        refill();
    }
    state.counters["depth"] = bitmap_color_depth(bbuffer);
    report_tick_fraction(state);
}
BENCHMARK(BM_frame_full)->Arg(32)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv); }
