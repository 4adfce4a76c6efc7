#ifndef VOSKAR_CCLIENT_H
#define VOSKAR_CCLIENT_H

#include "cbase.h"

// The joining machine's connection object: one TCP connection to the host.
class cclient : public cbase {
public:
    // Connects to the host, blocking until the system settles it; connected() tells the outcome.
    cclient(const char* address, unsigned short port);
    ~cclient() override;
    bool connected() override;
    // Every text goes to the host, whatever the target.
    void write_packet(int target, const char* text) override;
    void update() override;
    // Returns 1, the host's id, for each frame taken; frames complete when the connection closed
    // are still handed out.
    int read_packet(char* buffer) override;

    // Public so that tests can bring them to a boundary.
    char rb[BUFFER_SIZE];
    char sb[BUFFER_SIZE];

private:
    // Ends the connection, once: closes the socket and clears the flag.
    void close();

    bool is_connected;
};

#endif
