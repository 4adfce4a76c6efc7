/*
 * Drives the single connection to the host. update polls the socket, appends received bytes to rb
 * and sends what sb holds, while read_packet takes whole frames out of rb. A failed receive or a
 * full send buffer closes the connection once.
 */
#include "cclient.h"

#include "framing.h"

cclient::cclient(const char* address, unsigned short port) : is_connected(false)
{
    is_connected = net_connect(s, address, port);
    rb[0] = '\0';
    sb[0] = '\0';
}

cclient::~cclient() {}

bool cclient::connected()
{
    return is_connected;
}

void cclient::close()
{
    if (!is_connected) return;
    close_socket();
    is_connected = false;
}

void cclient::write_packet(int target, const char* text)
{
    (void)target;
    if (!frame_append(sb, text)) close();
}

void cclient::update()
{
    if (!is_connected) return;
    set_clear(&readset);
    set_clear(&writeset);
    set_add(&readset, s);
    set_add(&writeset, s);
    if (net_select(&readset, &writeset) <= 0) return;
    if (set_isset(&readset, s) && !frame_receive(s, rb)) close();
    // is_connected is checked again because the receive just above may have closed the socket.
    if (is_connected && set_isset(&writeset, s)) frame_send(s, sb);
}

int cclient::read_packet(char* buffer)
{
    return frame_extract(rb, buffer) ? 1 : 0;
}
