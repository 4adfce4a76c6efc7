#ifndef VOSKAR_PACKET_FIELDS_H
#define VOSKAR_PACKET_FIELDS_H

// Reads the integer fields of a received packet text the way "%i" does (white space skipped, an
// optional sign, the base from the prefix), after passing over the first `skip` fields. Returns
// how many of the `count` fields behind them were read into values; reading stops at the first
// field that is missing, is no integer, or does not fit an int. Formatted scanning leaves such
// a value undefined, and in practice wraps it into a small number that the text never held, so a
// text with such a field must not be applied.
int read_packet_fields(const char* text, int skip, int* values, int count);

#endif
