#ifndef VOSKAR_TEST_HARNESS_H
#define VOSKAR_TEST_HARNESS_H

// Shared test tools: Allegro without a display, stand-in assets, a recording connection and a
// clean world for each test.

#include <allegro.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "globals.h"

// The folder of the map fixtures (tests/data).
std::string fixture_path(const char* name);

// A connection that records every text written to it and hands out texts queued by the test.
class ctestconnection : public cbase {
public:
    bool connected() override { return is_connected; }
    void write_packet(int target, const char* text) override { written.emplace_back(target, text); }
    void update() override { ++updates; }
    void refuse(int id) override { refused.push_back(id); }
    int read_packet(char* buffer) override;

    // Queues a text to be handed out by read_packet with the sender's id.
    void receive(int from, const std::string& text) { incoming.emplace_back(from, text); }
    // The texts written so far, without their targets.
    std::vector<std::string> texts() const;

    bool is_connected = true;
    int updates = 0;
    std::vector<int> refused;
    std::vector<std::pair<int, std::string>> written;
    std::deque<std::pair<int, std::string>> incoming;
};

// Puts the world back to the state of program start: every pool inactive, every player slot
// free, the map's images released, no connection, input released. Installs a fresh
// ctestconnection as the global connection and returns it.
ctestconnection* reset_world();

// Deletes the global connection, if any.
void drop_connection();

// Loads a map fixture from tests/data; fails the test when it does not load.
void load_fixture_map(const char* name);

// Writes a 16 x 16 tile image of one colour as bmp/<name> under the working directory, for map
// fixtures. Tests run in parallel processes that may write the same image, so it is written
// under a name of its own and renamed into place: a reader never sees a half-written file.
void write_tile_image(const char* name, int r, int g, int b);

// Releases every key and mouse button and centres the pointer.
void release_input();

// Calls step, a millisecond apart, until done answers yes or the time is up; answers done's last
// word. For waiting on sockets over loopback.
bool settle(const std::function<void()>& step, const std::function<bool()>& done, int seconds = 2);

// Whether two bitmaps of one size hold the same pixels.
bool same_pixels(BITMAP* a, BITMAP* b);

// How many elements of a pool are in use.
template <class T, int N>
int count_active(T (&pool)[N])
{
    int n = 0;
    for (T& element : pool) n += element.get_active() ? 1 : 0;
    return n;
}

// The random numbers that srand(seed) gives, for working out what a test expects.
std::vector<int> rand_sequence(unsigned seed, int count);

#endif
