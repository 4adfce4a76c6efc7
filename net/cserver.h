#ifndef VOSKAR_CSERVER_H
#define VOSKAR_CSERVER_H

#include "cbase.h"
#include "cconnection.h"

const int MAX_CONNECTIONS = 63;
// Room for the one-byte ids of the connect and leave events not yet handed out, and a NUL.
const int EVENT_QUEUE_SIZE = 128;
// Connections get ids from here upward; 1 is the host's own player and the target everybody.
const int FIRST_CONNECTION_ID = 2;

// The host's connection object: a listening socket and 63 connection slots. Each connection that
// comes or goes is reported by read_packet as an empty text with its id, ahead of any frame.
class cserver : public cbase {
public:
    // Listens on port on every local address; port 0 lets the system choose (see get_port).
    explicit cserver(unsigned short port);
    ~cserver() override;
    bool connected() override;
    void write_packet(int target, const char* text) override;
    void update() override;
    int read_packet(char* buffer) override;
    // Closes the connection with this id at once: no leave event, nothing more sent.
    void refuse(int id) override;

    // The port the listening socket is bound to, or 0.
    unsigned short get_port() const;
    // Slot i, 0 to MAX_CONNECTIONS - 1; for tests.
    cconnection& get_slot(int i) { return slots[i]; }

private:
    // Ends the connection in slot i: closes and frees it, and queues its leave event.
    void drop(int i);
    void queue_event(int id);
    int slots_in_use() const;
    // The smallest id from 2 upward that no slot holds.
    int free_id() const;
    // The lowest free slot, or -1.
    int free_slot() const;
    void receive_pass();
    void send_pass();
    void accept_one();

    char events[EVENT_QUEUE_SIZE];
    cconnection slots[MAX_CONNECTIONS];
};

#endif
