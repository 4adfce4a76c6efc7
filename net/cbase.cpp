/*
 * Ties network startup and cleanup to the object's lifetime, around its one socket.
 */
#include "cbase.h"

cbase::cbase()
{
    net_startup();
    s = net_socket();
    set_clear(&readset);
    set_clear(&writeset);
}

cbase::~cbase()
{
    close_socket();
    net_cleanup();
}

void cbase::close_socket()
{
    net_close(s);
    s = BAD_SOCKET;
}
