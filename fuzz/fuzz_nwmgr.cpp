// Received packet texts, any bytes at all, handed to the network manager with the world live: a
// map loaded, players present and the match's own tick running between the texts. A host is a
// server that anybody can reach, so whatever a peer sends must leave it working.
//
// Input: byte 0 sets the scene (below), byte 1 where the mouse points. The rest is split at line
// feeds into texts; the first byte of each gives the sender (on the host a connection id from 2 to
// 64; a client hears only the host, id 1), the rest, cut at 127 bytes or a zero byte as a frame
// cuts it, is the text. On the host a text of no characters is the server's connect or leave
// event; a client never receives one. Each text is read in one tick of the match's update and
// followed by one tick without news; the scene is drawn once at the end.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cshotgun.h"
#include "framing.h"
#include "fuzz_support.h"
#include "globals.h"

namespace {

// Scene flags in byte 0.
const int CLIENT = 1 << 0;       // play a client's role, else the host's
const int ID_KNOWN = 1 << 1;     // a client that has learnt its id (4) and met the others
const int KEY_JUMP = 1 << 2;
const int KEY_LEFT = 1 << 3;
const int KEY_RIGHT = 1 << 4;
const int FIRE = 1 << 5;
const int AIM_DUE = 1 << 6;      // the 10 Hz aim packet is due in every tick
const int LOCAL_ALIVE = 1 << 7;  // the local figure has spawned

const int HEADER = 2;
const char SEPARATOR = '\n';
const int FIRST_CONNECTION_ID = 2;
const int CONNECTIONS = 63;
const int CLIENT_ID = 4;
const int SOON = 20;              // ticks before a waiting figure spawns on the host
const int LONGEST_OWN_TEXT = 79;  // the longest packet text the game writes itself
const double FAR_AWAY = 1e6;      // no position or speed gets anywhere near this in a run

// The match's connection, with the sockets left out: read_packet hands out the one text queued
// for this tick, write_packet checks what the world and the manager write.
class recording_connection : public cbase {
public:
    bool connected() override { return true; }
    void update() override {}
    void refuse(int id) override
    {
        FUZZ_CHECK(is_host() && id >= FIRST_CONNECTION_ID && id < FIRST_CONNECTION_ID + CONNECTIONS);
    }
    int read_packet(char* buffer) override
    {
        if (pending_from == 0) return 0;
        std::memcpy(buffer, pending.c_str(), pending.size() + 1);
        int from = pending_from;
        pending_from = 0;
        return from;
    }
    void write_packet(int target, const char* text) override;

    void queue(int from, const std::string& text)
    {
        pending_from = from;
        pending = text;
    }

    int pending_from = 0;
    std::string pending;
    std::string handled;  // the text being handled: a relay passes it on unchanged
};

bool is_packet_char(char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

// A text the game wrote itself: signed integers only, starting with a type from 1 to 7.
bool is_own_text(const char* text)
{
    size_t length = std::strlen(text);
    if (length < 4 || length > static_cast<size_t>(LONGEST_OWN_TEXT)) return false;
    for (size_t i = 0; i < length; ++i)
        if (!is_packet_char(text[i])) return false;
    return text[0] == '+' && text[1] >= '1' && text[1] <= '7' && (text[2] == '+' || text[2] == '-');
}

void recording_connection::write_packet(int target, const char* text)
{
    size_t length = std::strlen(text);
    FUZZ_CHECK(length <= static_cast<size_t>(MAX_FRAME_TEXT));
    if (is_host()) {
        FUZZ_CHECK(target == EVERYBODY ||
                   (target >= FIRST_CONNECTION_ID && target < FIRST_CONNECTION_ID + CONNECTIONS));
    } else {
        // A client writes only about its own player, to the host.
        FUZZ_CHECK(target == EVERYBODY);
        FUZZ_CHECK(text[1] == '4' || text[1] == '5' || text[1] == '6');
        FUZZ_CHECK(std::strtol(text + 2, nullptr, 10) == players[0].get_id());
    }
    if (handled != text) FUZZ_CHECK(is_own_text(text));
}

recording_connection* the_connection = nullptr;

bool finite_and_near(float v) { return std::isfinite(v) && std::fabs(v) < FAR_AWAY; }

bool client_role = false;

void check_world()
{
    // No text may turn a client into the host.
    if (client_role) FUZZ_CHECK(players[0].id != HOST_ID);
    for (int k = 0; k < MAX_PLAYERS; ++k) {
        cplayer& p = players[k];
        FUZZ_CHECK(finite_and_near(p.x) && finite_and_near(p.y));
        FUZZ_CHECK(finite_and_near(p.vx) && finite_and_near(p.vy));
        FUZZ_CHECK(std::isfinite(p.angle));
        if (p.id == -1) FUZZ_CHECK(p.weapon == nullptr);
        if (p.weapon) FUZZ_CHECK(p.weapon->holder == &p);
    }
    for (cbullet& b : bullets)
        if (b.get_active()) FUZZ_CHECK(std::isfinite(b.x) && std::isfinite(b.y));
    for (cparticle& q : particles)
        if (q.get_active()) FUZZ_CHECK(finite_and_near(q.x) && finite_and_near(q.y));
    for (cflesh& f : flesh)
        if (f.get_active()) FUZZ_CHECK(finite_and_near(f.x) && finite_and_near(f.y));
    for (cblood& d : blood)
        if (d.get_active()) FUZZ_CHECK(finite_and_near(d.x) && finite_and_near(d.y));
}

void start_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    fuzz_start_allegro();
    fuzz_write_tile_images();
    if (!map.load(VOSKAR_FUZZ_DATA "/arena.quil")) {
        std::fprintf(stderr, "the arena map does not load: %s\n", map.get_error().c_str());
        std::exit(1);
    }
    the_connection = new recording_connection;
    connection = the_connection;
}

void spawn_at(cplayer& p, int spawn_point)
{
    p.spawn((float)map.get_spx(spawn_point), (float)map.get_spy(spawn_point));
}

// Every pool empty, every slot free, then the players of the scene.
void set_scene(uint8_t scene, uint8_t aim)
{
    reset_pools();
    for (cplayer& p : players) p.deinit();
    for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
    key[KEY_W] = (scene & KEY_JUMP) != 0;
    key[KEY_A] = (scene & KEY_LEFT) != 0;
    key[KEY_D] = (scene & KEY_RIGHT) != 0;
    mouse_b = (scene & FIRE) ? 1 : 0;
    mouse_x = aim * 5 % SCREEN_WIDTH;
    mouse_y = aim * 3 % SCREEN_HEIGHT;
    network = 0;
    map.set_screen(0, 0);
    srand(1);

    const bool client = (scene & CLIENT) != 0;
    client_role = client;
    const bool known = (scene & ID_KNOWN) != 0;
    const bool local_alive = (scene & LOCAL_ALIVE) != 0;
    if (!client) {
        // The host's respawn countdowns run out within a few texts, not after the usual 500
        // ticks, so that its spawns and their packets 3 happen within an input.
        players[0].init(HOST_ID, true);
        if (local_alive) spawn_at(players[0], 0);
        else players[0].health = -SOON;
        players[1].init(2, false);
        spawn_at(players[1], 1);
        players[2].init(3, false);  // waiting for its spawn
        players[2].health = -SOON / 2;
    } else if (!known) {
        players[0].init(-1, true);  // not yet told its id
    } else {
        players[0].init(CLIENT_ID, true);
        if (local_alive) spawn_at(players[0], 0);
        players[1].init(HOST_ID, false);
        spawn_at(players[1], 2);
        players[2].init(2, false);
        spawn_at(players[2], 3);
        players[3].init(3, false);
    }
}

// One tick of the match, as its loop runs it.
void tick(uint8_t scene)
{
    if (scene & AIM_DUE) network = 1;
    game.update();
    check_world();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
    if (size < static_cast<size_t>(HEADER)) return 0;
    const uint8_t scene = data[0];
    set_scene(scene, data[1]);
    const bool client = (scene & CLIENT) != 0;

    size_t at = HEADER;
    while (at < size) {
        size_t end = at;
        while (end < size && data[end] != static_cast<uint8_t>(SEPARATOR)) ++end;
        if (end > at) {
            int from = client ? HOST_ID : FIRST_CONNECTION_ID + data[at] % CONNECTIONS;
            std::string text;
            for (size_t i = at + 1; i < end && text.size() < static_cast<size_t>(MAX_FRAME_TEXT); ++i) {
                if (data[i] == 0) break;
                text.push_back(static_cast<char>(data[i]));
            }
            if (!(client && text.empty())) {
                the_connection->queue(from, text);
                the_connection->handled = text;
                tick(scene);
                the_connection->handled.clear();
            }
        }
        tick(scene);
        at = end + 1;
    }
    game.draw();
    return 0;
}
