#include "sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// What select reports for a descriptor, in poll's terms: readable when a receive would not wait
// (data, the peer's close, an error), writable when a send would not wait.
const short READABLE_EVENTS = POLLIN | POLLHUP | POLLERR;
const short WRITABLE_EVENTS = POLLOUT | POLLERR;

const int MAX_POLLED = 2 * SET_CAPACITY;

// Fills entries of the poll array from one set; returns the next free index.
int add_to_poll(pollfd* polled, int next, const sockset* set, short events)
{
    for (int i = 0; i < set->count; ++i) {
        polled[next].fd = set->fds[i];
        polled[next].events = events;
        polled[next].revents = 0;
        ++next;
    }
    return next;
}

// Marks the entries of one set from the poll's answers; returns how many are ready.
int mark_from_poll(const pollfd* polled, int first, sockset* set, short wanted)
{
    int ready = 0;
    for (int i = 0; i < set->count; ++i) {
        set->ready[i] = (polled[first + i].revents & wanted) != 0;
        if (set->ready[i]) ++ready;
    }
    return ready;
}

void mark_none(sockset* set)
{
    for (int i = 0; i < set->count; ++i) set->ready[i] = false;
}

void fill_address(sockaddr_in* address, in_addr_t host, unsigned short port)
{
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    address->sin_addr.s_addr = host;
}

// Every text is a small frame sent once per tick. With Nagle's algorithm the kernel would hold
// such a frame back while the previous one waits for its acknowledgement, and the peer delays
// that acknowledgement by up to 40 ms: on loopback, texts then arrived tens of milliseconds late,
// several ticks. The game does its own batching (one send per tick of all that is queued), so
// frames leave at once; the bytes on the wire are the same.
void send_at_once(sock_t s)
{
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A connect interrupted by a signal goes on in the background; wait for it to settle.
bool finish_interrupted_connect(sock_t s)
{
    pollfd p;
    p.fd = s;
    p.events = POLLOUT;
    p.revents = 0;
    int r;
    do {
        r = poll(&p, 1, -1);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
    return error == 0;
}

}  // namespace

void net_startup() {}
void net_cleanup() {}

void set_clear(sockset* set)
{
    set->count = 0;
}

void set_add(sockset* set, sock_t s)
{
    for (int i = 0; i < set->count; ++i)
        if (set->fds[i] == s) return;
    if (set->count >= SET_CAPACITY) return;
    set->fds[set->count] = s;
    set->ready[set->count] = false;
    ++set->count;
}

bool set_isset(const sockset* set, sock_t s)
{
    for (int i = 0; i < set->count; ++i)
        if (set->fds[i] == s) return set->ready[i];
    return false;
}

int net_select(sockset* readset, sockset* writeset)
{
    pollfd polled[MAX_POLLED];
    int count = add_to_poll(polled, 0, readset, POLLIN);
    count = add_to_poll(polled, count, writeset, POLLOUT);
    int r = poll(polled, static_cast<nfds_t>(count), 0);
    bool closed_descriptor = false;
    for (int i = 0; i < count && r > 0; ++i)
        if (polled[i].revents & POLLNVAL) closed_descriptor = true;
    if (r <= 0 || closed_descriptor) {
        mark_none(readset);
        mark_none(writeset);
        return r < 0 || closed_descriptor ? -1 : 0;
    }
    int ready = mark_from_poll(polled, 0, readset, READABLE_EVENTS);
    ready += mark_from_poll(polled, readset->count, writeset, WRITABLE_EVENTS);
    return ready;
}

sock_t net_socket()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    return s < 0 ? BAD_SOCKET : s;
}

void net_close(sock_t s)
{
    if (s != BAD_SOCKET) close(s);
}

bool net_connect(sock_t s, const char* address, unsigned short port)
{
    if (s == BAD_SOCKET || address == nullptr) return false;
    in_addr_t host = inet_addr(address);
    if (host == INADDR_NONE) return false;  // not an address the conversion accepts
    sockaddr_in to;
    fill_address(&to, host, port);
    bool made = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    if (!made && errno == EINTR) made = finish_interrupted_connect(s);
    if (made) send_at_once(s);
    return made;
}

bool net_listen(sock_t s, unsigned short port)
{
    if (s == BAD_SOCKET) return false;
    // Old connections of a match that just ended sit in TIME_WAIT for a minute; without this a
    // host that hosts again at once could not bind its port.
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local;
    fill_address(&local, htonl(INADDR_ANY), port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return false;
    return listen(s, SOMAXCONN) == 0;
}

sock_t net_accept(sock_t s)
{
    if (s == BAD_SOCKET) return BAD_SOCKET;
    int a;
    do {
        a = accept(s, nullptr, nullptr);
    } while (a < 0 && errno == EINTR);
    if (a < 0) return BAD_SOCKET;
    send_at_once(a);
    return a;
}

long net_send(sock_t s, const char* data, size_t len)
{
    // MSG_NOSIGNAL: a peer that has gone must not kill us with SIGPIPE. MSG_DONTWAIT: a peer that
    // stops reading must not freeze the game loop once its socket buffer is full; we take what
    // fits now and offer the rest next tick.
    ssize_t n;
    do {
        n = send(s, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long net_recv(sock_t s, char* data, size_t len)
{
    ssize_t n;
    do {
        n = recv(s, data, len, 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

unsigned short net_local_port(sock_t s)
{
    sockaddr_in local;
    socklen_t size = sizeof local;
    std::memset(&local, 0, sizeof local);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    if (local.sin_family != AF_INET) return 0;
    return ntohs(local.sin_port);
}
