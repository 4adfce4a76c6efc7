#ifndef VOSKAR_PACKET_TEXT_H
#define VOSKAR_PACKET_TEXT_H

// The pieces every packet text shares, for the network manager that reads them and for the
// figure and the shotgun that write and apply them. A text is a run of signed decimal integers,
// each with an explicit sign: the packet type, the player id, then the type's own fields.

// Every packet text is written into a buffer of this size.
const int PACKET_BUFFER = 256;

// Player ids: -1 is a free slot or a client not yet told its id, 1 the host's own player.
const int FREE_ID = -1;
const int HOST_ID = 1;

// What a received packet may put into a figure or a shot. Genuine play keeps positions inside the
// largest map the grid holds (2048 x 2048) or just below it, and the fastest fall reaches about
// 25 pixels per tick; anything far outside comes from a broken or hostile peer and would keep the
// stepped movement busy for a very long time, so such a packet is dropped whole.
const int PACKET_POSITION_MIN = -4096;
const int PACKET_POSITION_MAX = 8192;
const int PACKET_SPEED_MAX = 1000;

inline bool packet_position_ok(int p) { return p >= PACKET_POSITION_MIN && p <= PACKET_POSITION_MAX; }
inline bool packet_speed_ok(int v) { return v >= -PACKET_SPEED_MAX && v <= PACKET_SPEED_MAX; }

// Reads one field the way "%i" does (white space skipped, an optional sign, the base from the
// prefix) and moves past it. False when there is none or it does not fit an int: formatted
// scanning leaves such a value undefined, and in practice wraps it into a small number that the
// text never held, so a text with such a field must not be applied.
bool read_packet_int(const char*& text, int* value);

// Reads a text's type and player id, its first two fields. Returns how many of the two it read.
int read_packet_head(const char* text, int* type, int* id);

// Reads up to `count` fields after passing over the first `skip`. Returns how many were read;
// reading stops at the first field that is missing or is no int.
int read_packet_fields(const char* text, int skip, int* values, int count);

// A float as a field: truncated toward zero. Values beyond the int range (which the game never
// produces) are held at its ends, and a value that is not a number becomes 0, rather than an
// undefined conversion.
int packet_field(double v);

// An angle as a field: the exact product with 100, formed in double, then truncated.
int angle_field(float angle);

// The float nearest to a received angle field divided by 100.
float angle_of_field(int field);

#endif
