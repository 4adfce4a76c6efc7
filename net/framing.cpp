#include "framing.h"

#include <cstdint>
#include <cstring>

namespace {

// Drops the first n characters of a NUL-terminated buffer of length len; the rest, with its
// terminator, moves to the front.
void remove_front(char* buffer, size_t len, size_t n)
{
    if (n > len) n = len;
    std::memmove(buffer, buffer + n, len - n + 1);
}

}  // namespace

bool frame_append(char* sb, const char* text)
{
    size_t len = std::strlen(sb);
    size_t k = std::strlen(text);
    // A length byte cannot carry more; such a text would stall the peer's stream for good.
    if (k > static_cast<size_t>(MAX_FRAME_TEXT)) return true;
    if (len + k + 1 > static_cast<size_t>(BUFFER_LIMIT)) return false;
    if (k == 0) return true;
    sb[len] = static_cast<char>(k);
    std::memcpy(sb + len + 1, text, k);
    sb[len + 1 + k] = '\0';
    return true;
}

void frame_sent(char* sb, long n)
{
    if (n <= 0) return;
    remove_front(sb, std::strlen(sb), static_cast<size_t>(n));
}

long frame_send(sock_t s, char* sb)
{
    long n = net_send(s, sb, std::strlen(sb));
    frame_sent(sb, n);
    return n;
}

bool frame_take_chunk(char* rb, const char* chunk, long n)
{
    if (n <= 0) return false;
    size_t len = std::strlen(rb);
    if (len + static_cast<size_t>(n) > static_cast<size_t>(BUFFER_LIMIT)) return false;
    // Appended as a string: a zero byte in the chunk ends what is taken of it.
    size_t appended = strnlen(chunk, static_cast<size_t>(n));
    std::memcpy(rb + len, chunk, appended);
    rb[len + appended] = '\0';
    return true;
}

bool frame_receive(sock_t s, char* rb)
{
    char chunk[RECEIVE_CHUNK + 1];
    long n = net_recv(s, chunk, RECEIVE_CHUNK);
    return frame_take_chunk(rb, chunk, n);
}

bool frame_extract(char* rb, char* text)
{
    size_t len = std::strlen(rb);
    if (len < 2) return false;
    int32_t frame = static_cast<signed char>(rb[0]);
    // Compared as unsigned 32-bit numbers: a negative length byte widens to a huge number, so
    // such a frame never completes.
    if (static_cast<uint32_t>(len) <= static_cast<uint32_t>(frame)) return false;
    size_t k = static_cast<size_t>(frame);
    std::memcpy(text, rb + 1, k);
    text[k] = '\0';
    remove_front(rb, len, k + 1);
    return true;
}
