/*
 * Runs one match for the main loop. init either hosts on the game port, or shows a waiting screen
 * and blocks while a client connects, before start_world loads the map and the local player. After
 * that, run, update and draw are called each pass until run says stop, and quit takes the match
 * down. Whether this machine hosts is read from the main menu's current choice, so that choice
 * must stay the same for the whole match.
 */
#include "cgame.h"

#include <allegro.h>

#include "cclient.h"
#include "cserver.h"
#include "globals.h"

namespace {

const int CONNECTING_TOP = 230;
const int WAIT_TOP = 250;

bool hosting() { return mmenu.get_choice() == CHOICE_HOST; }

}  // namespace

void cgame::init()
{
    if (hosting()) {
        host(GAME_PORT);
        return;
    }
    establish_connection();
    // Cleared before the check, so a failed connection or an unreadable map leaves run returning
    // false at once.
    playing = false;
    if (connection->connected()) start_world(FREE_ID);
}

void cgame::host(unsigned short port)
{
    connection = new cserver(port);
    playing = false;
    start_world(HOST_ID);
}

void cgame::start_world(int local_id)
{
    // A map that cannot be read has already said why on stderr; the match then ends at once.
    if (!map.init()) return;
    players[0].init(local_id, true);
    reset_pools();
    playing = true;
}

void cgame::establish_connection()
{
    clear_bitmap(bbuffer);
    int white = makecol(255, 255, 255);
    textprintf_centre_ex(bbuffer, font, SCREEN_WIDTH / 2, CONNECTING_TOP, white, -1, "Connecting to %s", jmenu.get_ip());
    textprintf_centre_ex(bbuffer, font, SCREEN_WIDTH / 2, WAIT_TOP, white, -1, "Please wait...");
    blit(bbuffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Blocks until the system has made the connection or given up; the timers go on counting.
    connection = new cclient(jmenu.get_ip(), GAME_PORT);
}

bool cgame::run()
{
    if (key[KEY_ESC]) return false;
    if (!playing) return false;
    // A host's match does not end on its server's state, while a joined match ends as soon as its
    // connection is lost.
    if (!hosting() && !connection->connected()) return false;
    return true;
}

void cgame::update()
{
    for (cblood& b : blood) b.update();
    for (cbullet& b : bullets) b.update();
    for (cflesh& f : flesh) f.update();
    for (cparticle& p : particles) p.update();
    for (cplayer& p : players) p.update();
    connection->update();
    char text[TEXT_BUFFER];
    // read_packet gives the sender's id, or a value of 0 or less once nothing is waiting, so every
    // queued text is handled in this tick.
    int from;
    while ((from = connection->read_packet(text)) > 0) nwmgr.proceed_packet(from, text);
}

void cgame::draw()
{
    map.draw();
    for (cblood& b : blood) b.draw();
    for (cbullet& b : bullets) b.draw();
    for (cflesh& f : flesh) f.draw();
    for (cparticle& p : particles) p.draw();
    for (cplayer& p : players) p.draw();
    blit(bbuffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

void cgame::quit()
{
    map.deinit();
    // Element 0, the local player, is left as it is, and only the remote slots are taken down.
    for (int i = 1; i < MAX_PLAYERS; ++i) players[i].deinit();
    delete connection;
    connection = nullptr;
}
