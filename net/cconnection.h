#ifndef VOSKAR_CCONNECTION_H
#define VOSKAR_CCONNECTION_H

#include "cbase.h"

// One of the host's connection slots: an accepted socket, the id of its connection and its two
// buffers. Free while its id is -1.
class cconnection {
public:
    cconnection();
    sock_t get_s() const { return s; }
    int get_id() const { return id; }
    bool in_use() const { return id != -1; }
    char* get_rb() { return rb; }
    char* get_sb() { return sb; }
    // Takes an accepted socket and its id and empties both buffers: the slot is in use.
    void create(sock_t socket, int connection_id);
    // Closes the socket and frees the slot; the buffers keep their content until the next create.
    void reset();
    // Closes the socket; for the server's destructor.
    void destroy();

private:
    sock_t s;
    int id;
    char rb[BUFFER_SIZE];
    char sb[BUFFER_SIZE];
};

#endif
