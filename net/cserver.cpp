#include "cserver.h"

#include <cstring>

#include "framing.h"

cserver::cserver(unsigned short port)
{
    // Nothing is reported when the port cannot be had: the host then plays alone.
    net_listen(s, port);
    events[0] = '\0';
}

cserver::~cserver()
{
    for (cconnection& slot : slots)
        if (slot.in_use()) slot.destroy();
}

bool cserver::connected()
{
    return true;
}

unsigned short cserver::get_port() const
{
    return net_local_port(s);
}

void cserver::queue_event(int id)
{
    // The queue is drained every tick and never holds more than 65 ids; the test only guards the
    // array.
    size_t len = std::strlen(events);
    if (len + 1 >= sizeof events) return;
    events[len] = static_cast<char>(id);
    events[len + 1] = '\0';
}

void cserver::drop(int i)
{
    int id = slots[i].get_id();
    slots[i].reset();
    queue_event(id);
}

void cserver::write_packet(int target, const char* text)
{
    for (int i = 0; i < MAX_CONNECTIONS; ++i) {
        cconnection& slot = slots[i];
        if (!slot.in_use()) continue;
        if (target != EVERYBODY && slot.get_id() != target) continue;
        if (!frame_append(slot.get_sb(), text)) drop(i);
        if (slot.get_id() == target) return;
    }
}

void cserver::refuse(int id)
{
    for (cconnection& slot : slots) {
        if (slot.in_use() && slot.get_id() == id) {
            slot.reset();
            return;
        }
    }
}

int cserver::slots_in_use() const
{
    int used = 0;
    for (const cconnection& slot : slots)
        if (slot.in_use()) ++used;
    return used;
}

int cserver::free_id() const
{
    int n = FIRST_CONNECTION_ID;
    int i = 0;
    while (i < MAX_CONNECTIONS) {
        if (slots[i].get_id() == n) {
            ++n;
            i = 0;  // the candidate is taken: look at every slot again
        } else {
            ++i;
        }
    }
    return n;
}

int cserver::free_slot() const
{
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
        if (!slots[i].in_use()) return i;
    return -1;
}

void cserver::receive_pass()
{
    for (int i = 0; i < MAX_CONNECTIONS; ++i) {
        cconnection& slot = slots[i];
        if (!slot.in_use() || !set_isset(&readset, slot.get_s())) continue;
        if (!frame_receive(slot.get_s(), slot.get_rb())) drop(i);
    }
}

void cserver::send_pass()
{
    for (cconnection& slot : slots) {
        if (!slot.in_use() || !set_isset(&writeset, slot.get_s())) continue;
        // An empty buffer would be a send of nothing: it puts nothing on the wire and its result
        // is not looked at, but it is a system call per slot per tick.
        if (slot.get_sb()[0] == '\0') continue;
        frame_send(slot.get_s(), slot.get_sb());
    }
}

void cserver::accept_one()
{
    if (slots_in_use() == MAX_CONNECTIONS) {
        // No room: the peer sees its connection closed, and nobody hears of it.
        net_close(net_accept(s));
        return;
    }
    int id = free_id();
    int i = free_slot();
    sock_t accepted = net_accept(s);
    // A failed accept sets up no slot: a bad socket in the sets would fail every later poll.
    if (accepted == BAD_SOCKET) return;
    slots[i].create(accepted, id);
    queue_event(id);
}

void cserver::update()
{
    set_clear(&readset);
    set_clear(&writeset);
    set_add(&readset, s);
    for (const cconnection& slot : slots) {
        if (!slot.in_use()) continue;
        set_add(&readset, slot.get_s());
        set_add(&writeset, slot.get_s());
    }
    if (net_select(&readset, &writeset) <= 0) return;
    receive_pass();
    send_pass();
    if (set_isset(&readset, s)) accept_one();
}

int cserver::read_packet(char* buffer)
{
    if (events[0] != '\0') {
        int id = static_cast<unsigned char>(events[0]);
        std::memmove(events, events + 1, std::strlen(events));
        buffer[0] = '\0';
        return id;
    }
    for (cconnection& slot : slots)
        if (slot.in_use() && frame_extract(slot.get_rb(), buffer)) return slot.get_id();
    return 0;
}
