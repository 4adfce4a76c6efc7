#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cclient.h"
#include "cserver.h"
#include "cshotgun.h"
#include "globals.h"
#include "harness.h"

namespace {

// A connection that writes its socket work, every read and every write into one trace, so that
// a test sees in which order a tick does them. on_write, when set, runs at every write, while
// the tick is still under way.
class tracing_connection : public ctestconnection {
public:
    void update() override
    {
        trace.push_back("update");
        ctestconnection::update();
    }
    int read_packet(char* buffer) override
    {
        int from = ctestconnection::read_packet(buffer);
        trace.push_back(from > 0 ? "read " + std::string(buffer) : "read nothing");
        return from;
    }
    void write_packet(int target, const char* text) override
    {
        trace.push_back("write " + std::to_string(target) + " " + text);
        if (on_write) on_write();
        ctestconnection::write_packet(target, text);
    }

    std::vector<std::string> trace;
    std::function<void()> on_write;
};

class match : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_tile_image("test_player_tile.bmp", 90, 60, 30);  // named by player_room.quil
        reset_world();
        drop_connection();
        players[0].deinit();
    }
    void TearDown() override
    {
        key[KEY_ESC] = 0;
        game.quit();
        reset_world();
        drop_connection();
    }

    static void choose(int main_choice, const char* address = "127.0.0.1")
    {
        mmenu.choice = main_choice;
        strcpy(jmenu.ip, address);
    }
};

}  // namespace

TEST_F(match, hosting_starts_a_match_with_the_map_and_the_local_player_waiting)
{
    blood[7].init(10, 10);
    bullets[3].init(10, 10, 0, &players[0]);
    choose(CHOICE_HOST);
    game.init();
    ASSERT_NE(connection, nullptr);
    cserver* server = dynamic_cast<cserver*>(connection);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->get_port(), 19375) << "the host listens on the game's port";
    EXPECT_GT(map.ntiles, 0);
    EXPECT_EQ(players[0].get_id(), 1);
    EXPECT_EQ(players[0].get_health(), RESPAWN_DELAY);
    EXPECT_FALSE(blood[7].get_active()) << "a new match empties the pools";
    EXPECT_FALSE(bullets[3].get_active());
    EXPECT_TRUE(game.run());

    key[KEY_ESC] = 1;
    EXPECT_FALSE(game.run()) << "Esc ends the match";
}

TEST_F(match, quit_frees_the_remote_slots_the_map_and_the_connection)
{
    game.host(0);  // a hosted match, on a port of the system's choosing
    players[2].init(5, false);
    players[2].spawn(100, 100);
    game.quit();
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(map.ntiles, 0);
    EXPECT_EQ(players[2].get_id(), -1);
    EXPECT_EQ(players[2].get_weapon(), nullptr);
    EXPECT_EQ(players[0].get_id(), 1) << "the local slot keeps its figure";
    game.quit();  // a second quit releases nothing twice
    EXPECT_EQ(map.ntiles, 0);
}

TEST_F(match, quitting_a_match_of_five_remote_players_leaves_every_remote_slot_free_for_the_next)
{
    game.host(0);
    for (int slot = 1; slot < MAX_PLAYERS; ++slot) {
        players[slot].init(slot + 1, false);
        players[slot].spawn(100.0f + 20 * slot, 100);
    }
    game.quit();
    game.host(0);
    for (int slot = 1; slot < MAX_PLAYERS; ++slot) {
        EXPECT_EQ(players[slot].get_id(), FREE_ID) << "slot " << slot;
        EXPECT_EQ(players[slot].get_weapon(), nullptr) << "slot " << slot;
    }
}

TEST_F(match, a_failed_join_starts_no_match)
{
    const char* addresses[] = {"not an address", "127.0.0.1"};
    for (const char* address : addresses) {
        // Nothing listens on the game's port here (tests never host on it for long).
        choose(CHOICE_JOIN, address);
        game.init();
        ASSERT_NE(dynamic_cast<cclient*>(connection), nullptr);
        ASSERT_FALSE(connection->connected()) << "something listens on the game's port";
        EXPECT_FALSE(game.run()) << address;
        EXPECT_EQ(map.ntiles, 0) << "no map is loaded for a match that never started";
        EXPECT_EQ(players[0].get_id(), -1);
        game.quit();
        EXPECT_EQ(connection, nullptr);
    }
}

TEST_F(match, a_joined_match_ends_when_its_connection_is_lost)
{
    ctestconnection* c = new ctestconnection;
    connection = c;
    choose(CHOICE_JOIN);
    game.playing = true;
    EXPECT_TRUE(game.run());
    c->is_connected = false;
    EXPECT_FALSE(game.run());
}

TEST_F(match, a_tick_does_the_socket_work_then_handles_every_waiting_text_in_order)
{
    ctestconnection* c = reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(-1, true);  // a client not yet told its id
    c->receive(1, "+1+5");      // our own id
    c->receive(1, "+1+7");      // then another player joins
    c->receive(1, "+1+9");
    game.update();
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(players[0].get_id(), 5);
    EXPECT_EQ(players[1].get_id(), 7);
    EXPECT_EQ(players[2].get_id(), 9);
    EXPECT_TRUE(c->incoming.empty());
}

TEST_F(match, a_tick_moves_the_effects_before_the_figures)
{
    ctestconnection* c = reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(1, true);
    players[0].spawn(100, 100);
    blood[0].init(200, 200);
    const float before = blood[0].y;
    game.update();
    EXPECT_NE(blood[0].y, before) << "the droplets are ticked";
    EXPECT_EQ(c->updates, 1);
}

TEST_F(match, a_tick_runs_the_effects_then_the_figures_then_the_socket_work_then_the_drain)
{
    tracing_connection* c = new tracing_connection;
    connection = c;
    load_fixture_map("player_room.quil");
    players[0].init(1, true);  // the host
    players[0].spawn(128, 432);
    players[1].init(2, false);
    players[2].init(3, false);
    network = 1;  // the host's figure writes its aim in its update

    // One element of each pool in the open, where one update moves it.
    blood[0].init(200, 100);
    bullets[0].init(50, 150, 0, &players[0]);
    bullets[0].fresh = false;
    flesh[0].init(300, 100);
    particles[0].init(400, 100);
    struct watched {
        const char* name;
        float* x;
        float* y;
        float x0, y0;
    } effects[] = {
        {"droplet", &blood[0].x, &blood[0].y, blood[0].x, blood[0].y},
        {"pellet", &bullets[0].x, &bullets[0].y, bullets[0].x, bullets[0].y},
        {"chunk", &flesh[0].x, &flesh[0].y, flesh[0].x, flesh[0].y},
        {"particle", &particles[0].x, &particles[0].y, particles[0].x, particles[0].y},
    };
    // At the first write of the tick, which effects have moved.
    std::vector<std::string> moved_at_first_write;
    bool written = false;
    c->on_write = [&] {
        if (written) return;
        written = true;
        for (const watched& e : effects)
            if (*e.x != e.x0 || *e.y != e.y0) moved_at_first_write.push_back(e.name);
    };

    c->receive(2, "+5+2+50");  // player 2's aim, which the host passes on to player 3
    game.update();

    const std::vector<std::string> all_moved = {"droplet", "pellet", "chunk", "particle"};
    EXPECT_EQ(moved_at_first_write, all_moved) << "the effects move before the figures write anything";
    char aim[PACKET_BUFFER];
    players[0].get_packet5(aim);
    const std::vector<std::string> expected = {
        "write 1 " + std::string(aim),  // the figures' packets go into this tick's socket work
        "update",
        "read +5+2+50",
        "write 3 +5+2+50",  // a relay waits for the next tick's socket work
        "read nothing",
    };
    EXPECT_EQ(c->trace, expected);
}

namespace {

int active_blood_at(float x, float y)
{
    int n = 0;
    for (cblood& b : blood) n += b.get_active() && b.x == x && b.y == y ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(match, what_a_tick_starts_is_moved_only_by_the_pools_after_its_starter)
{
    reset_world();
    load_fixture_map("player_room.quil");
    srand(1);
    players[0].init(1, true);  // the host, waiting to spawn: it neither moves nor shoots
    players[1].init(2, false);
    players[1].spawn(450, 100);
    players[2].init(3, false);
    players[2].spawn(550, 100);
    players[2].health = 20;
    // Three pellets in flight, each 5 steps short of what stops it: the figure of player 2,
    // which survives, the figure of player 3, which dies, and the wall at x 320.
    const float ys[3] = {110, 110, 430};
    const float xs[3] = {405, 505, 275};
    for (int i = 0; i < 3; ++i) {
        bullets[i].init(xs[i], ys[i], 0, &players[0]);
        bullets[i].fresh = false;
    }

    game.update();

    ASSERT_EQ(players[1].get_health(), 80);
    ASSERT_LE(players[2].get_health(), 0);
    // Droplets of the hit come after the droplets' turn: still where they started.
    EXPECT_EQ(active_blood_at(450 + 7, 100 + 8), 5) << "the droplets of a hit were moved in the tick that started them";

    // Chunks of the death come before the chunks' turn: all moved already.
    int chunks = 0;
    int trail = 0;
    for (cflesh& f : flesh) {
        if (!f.get_active()) continue;
        ++chunks;
        EXPECT_FALSE(f.x == 550 + 7 && f.y == 100 + 8) << "a chunk of the death was not moved in its tick";
        trail += active_blood_at(f.x + 1, f.y + 1);
    }
    EXPECT_EQ(chunks, 10);
    // Their trail droplets come after the droplets' turn: each where its chunk left it.
    EXPECT_GT(trail, 0) << "no trail droplet sits where its chunk started it";
    EXPECT_EQ(count_active(blood), 5 + trail) << "a trail droplet was moved in the tick it started";

    // Debris knocked off the wall, one pixel short of the tested point, has been moved.
    int debris = 0;
    for (cparticle& p : particles) {
        if (!p.get_active()) continue;
        ++debris;
        EXPECT_FALSE(p.x == 319 && p.y == 430) << "debris was not moved in the tick it started";
    }
    EXPECT_EQ(debris, 5);
}

namespace {

int pixels_of(int colour)
{
    int n = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) n += getpixel(bbuffer, x, y) == colour ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(match, a_pellet_fired_in_a_tick_moves_first_in_the_next_and_is_not_drawn_in_between)
{
    reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(1, true);
    players[0].spawn(128, 432);
    mouse_x = 400;
    mouse_y = 440;
    mouse_b = 1;
    game.update();

    std::vector<cbullet*> shot;
    for (cbullet& b : bullets)
        if (b.get_active()) shot.push_back(&b);
    ASSERT_EQ(shot.size(), 4u) << "the figure fired";
    for (cbullet* b : shot) {
        EXPECT_TRUE(b->fresh) << "a pellet was moved in the tick it was fired";
        EXPECT_EQ(b->x, shot[0]->x);  // all four still at the start point they share
        EXPECT_EQ(b->y, shot[0]->y);
    }
    const int pellet_colour = getpixel(bbullet, 0, 0);
    game.draw();
    EXPECT_EQ(pixels_of(pellet_colour), 0) << "a pellet is drawn before its first move";

    const float x = shot[0]->x;
    mouse_b = 0;
    game.update();
    for (cbullet* b : shot) {
        EXPECT_FALSE(b->fresh);
        EXPECT_GT(b->x, x + 30) << "the first move takes 40 steps";
    }
    game.draw();
    EXPECT_GT(pixels_of(pellet_colour), 0);
}

namespace {

// A point on a tile of player_room.quil where the test stacks the things a frame draws.
const int STACK_X = 170;
const int STACK_Y = 325;

// A figure whose body, and nothing else of it, covers the stack point.
void figure_over_the_stack_point(cplayer& p, int id)
{
    p.init(id, false);
    p.spawn(STACK_X - 5, STACK_Y - 13);
}

}  // namespace

TEST_F(match, a_frame_draws_the_map_droplets_pellets_chunks_particles_and_figures_in_that_order)
{
    reset_world();
    load_fixture_map("player_room.quil");
    // What each layer alone shows at the stack point, from the lowest to the highest.
    struct layer {
        const char* name;
        std::function<void()> place;
        int colour;
    } layers[] = {
        {"map", [] {}, makecol(90, 60, 30)},
        {"droplet",
         [] {
             blood[0].init(STACK_X, STACK_Y);
             blood[0].variant = false;
         },
         getpixel(bblood[0], 0, 0)},
        {"pellet",
         [] {
             bullets[0].init(STACK_X, STACK_Y, 0, &players[0]);
             bullets[0].fresh = false;
         },
         getpixel(bbullet, 0, 0)},
        {"chunk", [] { flesh[0].init(STACK_X, STACK_Y); }, getpixel(bflesh, 0, 0)},
        {"particle",
         [] {
             particles[0].init(STACK_X, STACK_Y);
             particles[0].variant = false;
         },
         getpixel(bparticle[0], 0, 0)},
        {"figure", [] { figure_over_the_stack_point(players[1], 2); }, getpixel(bbody, 2, 7)},
    };
    const int count = sizeof layers / sizeof layers[0];
    for (int i = 1; i < count; ++i) {
        blood[0].reset();
        bullets[0].reset();
        flesh[0].reset();
        particles[0].reset();
        players[1].deinit();
        layers[i - 1].place();
        layers[i].place();
        ASSERT_NE(layers[i - 1].colour, layers[i].colour);
        game.draw();
        EXPECT_EQ(getpixel(bbuffer, STACK_X, STACK_Y), layers[i].colour)
            << layers[i].name << " over " << layers[i - 1].name;
        EXPECT_EQ(getpixel(screen, STACK_X, STACK_Y), getpixel(bbuffer, STACK_X, STACK_Y)) << "the frame reaches the screen";
    }
}

TEST_F(match, the_other_figures_cover_the_local_crosshair)
{
    reset_world();
    load_fixture_map("player_room.quil");
    players[0].init(1, true);
    players[0].spawn(128, 432);
    mouse_x = STACK_X;  // the crosshair's 5 x 5 pixels lie wholly on the body of the other figure
    mouse_y = STACK_Y;
    const int crosshair = getpixel(bcrosshair, 2, 2);
    game.draw();
    ASSERT_EQ(getpixel(bbuffer, STACK_X, STACK_Y), crosshair);
    for (int k = 1; k < MAX_PLAYERS; ++k) {
        figure_over_the_stack_point(players[k], k + 1);
        game.draw();
        EXPECT_EQ(pixels_of(crosshair), 0) << "the figure of element " << k << " does not cover the crosshair";
        players[k].deinit();
    }
}

TEST_F(match, the_connecting_screen_is_black_with_two_white_lines_centred_on_x_320)
{
    // No conversion accepts this text, so the attempt fails at once, without any traffic.
    choose(CHOICE_JOIN, "no such host");
    clear_to_color(bbuffer, makecol(10, 20, 30));
    clear_to_color(screen, makecol(10, 20, 30));
    game.establish_connection();

    BITMAP* expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    clear_to_color(expected, makecol(0, 0, 0));
    const int white = makecol(255, 255, 255);
    const char* lines[2] = {"Connecting to no such host", "Please wait..."};
    const int tops[2] = {230, 250};
    for (int i = 0; i < 2; ++i) textout_ex(expected, font, lines[i], 320 - text_length(font, lines[i]) / 2, tops[i], white, -1);
    int differ = 0;
    int on_screen = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            differ += getpixel(bbuffer, x, y) != getpixel(expected, x, y) ? 1 : 0;
            on_screen += getpixel(screen, x, y) != getpixel(expected, x, y) ? 1 : 0;
        }
    EXPECT_EQ(differ, 0) << "pixels of the back buffer unlike the expected screen";
    EXPECT_EQ(on_screen, 0) << "pixels of the screen unlike the expected screen";
    destroy_bitmap(expected);
    EXPECT_NE(dynamic_cast<cclient*>(connection), nullptr);
}
