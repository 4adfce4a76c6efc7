/*
 * Backs the tests' shared helpers: a recording connection whose read_packet hands out queued texts
 * in order, resets of the global world and input, fixture loading, polling waits and bitmap
 * comparison. reset_world deletes the previous global connection before installing a fresh one, so
 * each test starts with empty queues.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

std::string fixture_path(const char* name) { return std::string(VOSKAR_TEST_DATA) + "/" + name; }

int ctestconnection::read_packet(char* buffer)
{
    // An empty queue answers 0 and leaves buffer untouched.
    if (incoming.empty()) return 0;
    std::pair<int, std::string> next = incoming.front();
    incoming.pop_front();
    // A queued text longer than 255 characters is cut to fit the 256-byte buffer and still ends in
    // a null.
    snprintf(buffer, 256, "%s", next.second.c_str());
    return next.first;
}

std::vector<std::string> ctestconnection::texts() const
{
    std::vector<std::string> out;
    for (const auto& w : written) out.push_back(w.second);
    return out;
}

void drop_connection()
{
    delete connection;
    connection = nullptr;
}

void release_input()
{
    for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
    mouse_b = 0;
    mouse_x = 320;
    mouse_y = 240;
    clear_keybuf();
}

ctestconnection* reset_world()
{
    reset_pools();
    for (cplayer& p : players) p.deinit();
    map.deinit();
    map.xs = 0;
    map.ys = 0;
    network = 0;
    logic = 0;
    release_input();
    drop_connection();
    ctestconnection* c = new ctestconnection;
    connection = c;
    return c;
}

void load_fixture_map(const char* name)
{
    std::string path = fixture_path(name);
    ASSERT_TRUE(map.load(path.c_str())) << map.get_error();
}

bool same_pixels(BITMAP* a, BITMAP* b)
{
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
    return true;
}

bool settle(const std::function<void()>& step, const std::function<bool()>& done, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // done is asked before every step, so a condition already true returns at once without calling
    // step. The deadline is checked only after done fails.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<int> rand_sequence(unsigned seed, int count)
{
    srand(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(rand());
    return out;
}

void write_tile_image(const char* name, int r, int g, int b)
{
    mkdir("bmp", 0755);
    std::string path = std::string("bmp/") + name;
    // The process id keeps parallel writers' scratch files apart, and rename then puts the whole
    // image in place in one step.
    std::string scratch = path + "." + std::to_string(getpid()) + ".tmp";
    BITMAP* tile = create_bitmap(TILE_SIZE, TILE_SIZE);
    clear_to_color(tile, makecol(r, g, b));
    ASSERT_EQ(0, save_bmp(scratch.c_str(), tile, nullptr)) << scratch;
    destroy_bitmap(tile);
    ASSERT_EQ(0, rename(scratch.c_str(), path.c_str())) << path;
}
