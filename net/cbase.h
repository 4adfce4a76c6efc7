#ifndef VOSKAR_CBASE_H
#define VOSKAR_CBASE_H

#include "sockets.h"

// Buffer sizes of every connection: a NUL-terminated string of at most 32767 characters.
const int BUFFER_SIZE = 32768;
const int BUFFER_LIMIT = BUFFER_SIZE - 1;

// The write_packet target of a text for every player. It is also the host's own player id: on a
// client, whatever is written goes to the host.
const int EVERYBODY = 1;

// The match's one connection object: the host's server or the joining client. Everything outside
// the network code sees only this interface.
class cbase {
public:
    cbase();
    virtual ~cbase();
    virtual bool connected() = 0;
    // Queues text (0 to 127 characters) as one frame for target: EVERYBODY, or one player's id.
    virtual void write_packet(int target, const char* text) = 0;
    // The socket work of one tick: poll, receive, send and, on the host, accept.
    virtual void update() = 0;
    // Takes the next received text into buffer (at least 128 bytes) and returns its sender's id,
    // or 0 when nothing is waiting (buffer untouched).
    virtual int read_packet(char* buffer) = 0;
    // Turns away the connection with this id: closes it at once, with no leave event and without
    // sending what was queued for it. The host uses it for a player it has no room for; a client
    // has nothing to turn away.
    virtual void refuse(int id) { (void)id; }

protected:
    // Closes s if it is still open and marks it closed, so that it is closed exactly once.
    void close_socket();

    sock_t s;
    sockset readset;
    sockset writeset;
};

#endif
