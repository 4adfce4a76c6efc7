#include "cnwmgr.h"

#include "cserver.h"
#include "cshotgun.h"
#include "world_state.h"
#include "packet_text.h"

// Every received text passes through here: its type picks the handler, its player id the slot.
// On the host the server's connect and leave events arrive as empty texts, and the movement, aim
// and shot packets of each client are passed on to the others.

namespace {

const int EVENT_TYPE = 0;  // an empty text: the server's connect or leave event
const int FIRST_REMOTE_SLOT = 1;

// The player id of a text: its second field.
bool read_player_id(const char* text, int* id)
{
    int type;
    return read_packet_head(text, &type, id) == 2;
}

// The first slot 0..5 holding this id, or -1.
int find_slot(int id)
{
    for (int k = 0; k < MAX_PLAYERS; ++k)
        if (players[k].get_id() == id) return k;
    return -1;
}

// The slot of the player a text is about, or -1 when it names none we hold. The id -1 names
// nobody: it would otherwise match the first free slot and bring a ghost to life there.
int find_text_player(const char* text)
{
    int id;
    if (!read_player_id(text, &id) || id == FREE_ID) return -1;
    return find_slot(id);
}

// The lowest free remote slot, or -1 when all five are taken. Slot 0 is always our own player.
int free_remote_slot()
{
    for (int k = FIRST_REMOTE_SLOT; k < MAX_PLAYERS; ++k)
        if (players[k].get_id() == FREE_ID) return k;
    return -1;
}

// The ids that the host gives its connections: 2 to 64.
bool is_connection_id(int id)
{
    return id >= FIRST_CONNECTION_ID && id < FIRST_CONNECTION_ID + MAX_CONNECTIONS;
}

bool is_relayed_type(int type) { return type == 4 || type == 5 || type == 6; }

// Writes text to every remote player known here except the one with id skip, by id, in slot
// order. Only players that already hold a slot hear it: a connection that has none yet does not.
void write_to_remote_players(int skip, const char* text)
{
    for (int j = FIRST_REMOTE_SLOT; j < MAX_PLAYERS; ++j) {
        int id = players[j].get_id();
        if (id != FREE_ID && id != skip) connection->write_packet(id, text);
    }
}

// The host passes a client's movement, aim and shot on to every other client.
void relay(int from, const char* text)
{
    if (is_host()) write_to_remote_players(from, text);
}

}  // namespace

void cnwmgr::proceed_packet(int from, const char* text)
{
    int type = EVENT_TYPE;
    if (text[0] != '\0') {
        int id = FREE_ID;
        int fields = read_packet_head(text, &type, &id);
        if (fields == 0) return;
        // Type 0 is the server's own connect or leave event and only ever comes as an empty
        // text; a text that merely starts with 0 is no event. Without this a client would take
        // it for one and write the host's joining and leaving packets itself.
        if (type == EVENT_TYPE) return;
        // The host takes from a client only news about the client's own player.
        if (is_host() && (!is_relayed_type(type) || fields < 2 || id != from)) return;
    }
    switch (type) {
    case 0: packet0(from, text); break;
    case 1: packet1(from, text); break;
    case 2: packet2(from, text); break;
    case 3: packet3(from, text); break;
    case 4: packet4(from, text); break;
    case 5: packet5(from, text); break;
    case 6: packet6(from, text); break;
    case 7: packet7(from, text); break;
    default: break;
    }
}

// A connection came or went.
void cnwmgr::packet0(int from, const char*)
{
    char buffer[PACKET_BUFFER];

    int leaver = find_slot(from);
    if (leaver >= 0) {
        // The announcement goes by id to the players who remain, not to everybody: a connection
        // accepted in this same tick is already open and would take this packet 1 for its own id.
        players[leaver].get_packet1(buffer);
        write_to_remote_players(from, buffer);
        players[leaver].deinit();
        return;
    }

    int slot = free_remote_slot();
    if (slot < 0) {
        // No room: turn the connection away before it hears anything, so nobody sees it.
        connection->refuse(from);
        return;
    }
    players[slot].init(from, false);
    // To everybody: the newcomer learns its own id, the others that a player joined.
    players[slot].get_packet1(buffer);
    connection->write_packet(EVERYBODY, buffer);

    // Brief the newcomer about everybody already here; the living with their full state.
    for (int k = 0; k < MAX_PLAYERS; ++k) {
        int id = players[k].get_id();
        if (id == FREE_ID || id == from) continue;
        players[k].get_packet1(buffer);
        connection->write_packet(from, buffer);
        if (players[k].get_health() > 0) {
            players[k].get_packet2(buffer);
            connection->write_packet(from, buffer);
        }
    }
}

// Our own id, or a player who joined or left.
void cnwmgr::packet1(int, const char* text)
{
    int id;
    if (!read_player_id(text, &id)) return;

    if (players[0].get_id() == FREE_ID) {
        // The host gives every connection an id from 2 to 64. Any other id, the host's own 1
        // above all, would make this machine take itself for the host.
        if (is_connection_id(id)) players[0].set_packet1(text);
        return;
    }
    int slot = find_slot(id);
    if (slot >= 0) {
        players[slot].deinit();
        return;
    }
    slot = free_remote_slot();
    if (slot >= 0) players[slot].init(id, false);
}

void cnwmgr::packet2(int, const char* text)
{
    int slot = find_text_player(text);
    if (slot >= 0) players[slot].set_packet2(text);
}

void cnwmgr::packet3(int, const char* text)
{
    int slot = find_text_player(text);
    if (slot >= 0) players[slot].set_packet3(text);
}

void cnwmgr::packet4(int from, const char* text)
{
    int slot = find_text_player(text);
    if (slot < 0) return;
    players[slot].set_packet4(text);
    relay(from, text);
}

void cnwmgr::packet5(int from, const char* text)
{
    int slot = find_text_player(text);
    if (slot < 0) return;
    players[slot].set_packet5(text);
    relay(from, text);
}

void cnwmgr::packet6(int from, const char* text)
{
    int slot = find_text_player(text);
    if (slot < 0) return;
    // A player who is dead or not yet spawned here holds no shotgun: the shot fires nothing.
    cshotgun* weapon = players[slot].get_weapon();
    if (weapon) weapon->set_packet6(text);
    relay(from, text);
}

void cnwmgr::packet7(int, const char* text)
{
    int slot = find_text_player(text);
    if (slot >= 0) players[slot].set_packet7(text);
}
