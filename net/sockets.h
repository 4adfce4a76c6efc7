#ifndef VOSKAR_SOCKETS_H
#define VOSKAR_SOCKETS_H

// A small socket layer over POSIX for the connection classes: select sets of a count and room
// for 64 handles, polled with a zero time-out. The sets are our own and are polled with poll(2),
// so no descriptor number can write outside a fixed fd_set.

#include <cstddef>

typedef int sock_t;
const sock_t BAD_SOCKET = -1;

const int SET_CAPACITY = 64;

struct sockset {
    int count;
    sock_t fds[SET_CAPACITY];
    bool ready[SET_CAPACITY];
};

// Start-up and clean-up of the socket library, paired by every connection object's constructor
// and destructor; POSIX sockets need neither, so both do nothing.
void net_startup();
void net_cleanup();

void set_clear(sockset* set);
// Adding a socket that is already in the set, or adding to a full set, changes nothing.
void set_add(sockset* set, sock_t s);
// After net_select: whether the poll reported this socket ready.
bool set_isset(const sockset* set, sock_t s);

// Polls both sets once with a zero time-out. Returns the number of sockets reported ready (a
// socket in both sets counts for each), 0 when none is, below 0 on an error (a closed descriptor
// in a set fails the whole poll, as select does). Marks each entry. A socket counts as readable
// when a receive would not wait (data, the peer's close, or an error), as writable when a send
// would take something or fail at once. BAD_SOCKET entries are never ready.
int net_select(sockset* readset, sockset* writeset);

sock_t net_socket();                 // an IPv4 stream socket, or BAD_SOCKET
void net_close(sock_t s);            // closing BAD_SOCKET does nothing
// Connects, blocking until the system settles it. address is dotted-decimal text (the standard
// inet_addr conversion); text it does not accept fails without a connect. A connected socket,
// like an accepted one, sends without Nagle's delay (TCP_NODELAY).
bool net_connect(sock_t s, const char* address, unsigned short port);
// Binds to every local address (after SO_REUSEADDR, so a host can host again at once) and listens
// with the largest backlog.
bool net_listen(sock_t s, unsigned short port);
sock_t net_accept(sock_t s);         // BAD_SOCKET when it fails
// One send of len bytes that never raises SIGPIPE and never waits: when the socket's buffer has
// room for only part of the data, that part is taken and its count returned; below 0 on an error
// (a full buffer included).
long net_send(sock_t s, const char* data, size_t len);
// One receive of at most len bytes; 0 when the peer closed, below 0 on an error.
long net_recv(sock_t s, char* data, size_t len);
// The port a socket is bound to (for tests that bind port 0), or 0.
unsigned short net_local_port(sock_t s);

#endif
