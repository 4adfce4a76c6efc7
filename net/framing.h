#ifndef VOSKAR_FRAMING_H
#define VOSKAR_FRAMING_H

// The frame every packet text travels in (one length byte, 1 to 127, then the text) and the rules
// of the receive and send buffers that the client and every server slot share. A buffer is a
// NUL-terminated string of at most BUFFER_LIMIT characters in BUFFER_SIZE bytes.

#include "cbase.h"

// The longest text a frame carries: the reader takes the length byte as a signed char.
const int MAX_FRAME_TEXT = 127;
// At most this many bytes are received per connection per tick.
const int RECEIVE_CHUNK = 1024;

// Appends text (0 to 127 characters) to a send buffer as one frame. Returns false when it would
// take the buffer past BUFFER_LIMIT characters: then nothing is appended and the caller treats
// the connection as overflowing. An empty text appends nothing, as does a text longer than a
// frame can carry (no caller writes one).
bool frame_append(char* sb, const char* text);

// Removes the first n bytes that a send took from the front of a send buffer; the rest moves to
// the front. n of 0 or below removes nothing.
void frame_sent(char* sb, long n);

// One send of the whole send buffer on s; what was taken leaves the buffer, a failed send
// removes nothing. Returns the send's result.
long frame_send(sock_t s, char* sb);

// Takes a received chunk of n bytes into a receive buffer. Returns false when the connection is
// lost: n of 0 (the peer closed) or below (an error), or a chunk that would take the buffer past
// BUFFER_LIMIT characters (nothing appended). Otherwise the chunk is appended as a string: a zero
// byte in it ends what is appended.
bool frame_take_chunk(char* rb, const char* chunk, long n);

// One receive of at most RECEIVE_CHUNK bytes on s into a receive buffer, by frame_take_chunk's
// rules. Returns false when the connection is lost.
bool frame_receive(sock_t s, char* rb);

// Takes the frame at the front of a receive buffer, if it is complete, into text (at least 128
// bytes), NUL-terminated, and removes it from the buffer. Returns false, leaving both untouched,
// when there is no complete frame; a length byte of 0x80 or above never completes.
bool frame_extract(char* rb, char* text);

#endif
