#include "cconnection.h"

// The buffers are emptied too, so that a slot never holds an unterminated string.
cconnection::cconnection() : s(BAD_SOCKET), id(-1)
{
    rb[0] = '\0';
    sb[0] = '\0';
}

void cconnection::create(sock_t socket, int connection_id)
{
    s = socket;
    id = connection_id;
    rb[0] = '\0';
    sb[0] = '\0';
}

void cconnection::reset()
{
    net_close(s);
    s = BAD_SOCKET;
    id = -1;
}

void cconnection::destroy()
{
    net_close(s);
    s = BAD_SOCKET;
}
