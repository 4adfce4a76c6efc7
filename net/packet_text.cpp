/*
 * Turns packet text into ints and back. read_packet_int parses one strtol field and advances the
 * shared cursor, and the head and field readers call it in turn. packet_field and the angle pair
 * convert floats, clamping to the int range and scaling angles by 100.
 */
#include "packet_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const double ANGLE_SCALE = 100.0;  // packets carry hundredths of a radian

}  // namespace

bool read_packet_int(const char*& text, int* value)
{
    char* end = nullptr;
    // strtol sets errno only on overflow, so errno is cleared first; otherwise a stale ERANGE
    // could not be told from a fresh one.
    errno = 0;
    long read = std::strtol(text, &end, 0);
    if (end == text || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
    text = end;
    *value = static_cast<int>(read);
    return true;
}

int read_packet_head(const char* text, int* type, int* id)
{
    if (!read_packet_int(text, type)) return 0;
    return read_packet_int(text, id) ? 2 : 1;
}

int read_packet_fields(const char* text, int skip, int* values, int count)
{
    int ignored = 0;
    for (int i = 0; i < skip; ++i)
        if (!read_packet_int(text, &ignored)) return 0;
    int read = 0;
    while (read < count && read_packet_int(text, &values[read])) ++read;
    return read;
}

int packet_field(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= (double)INT_MAX) return INT_MAX;
    if (v <= (double)INT_MIN) return INT_MIN;
    return (int)v;
}

int angle_field(float angle) { return packet_field((double)angle * ANGLE_SCALE); }

float angle_of_field(int field) { return (float)(field / ANGLE_SCALE); }
