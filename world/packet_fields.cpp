#include "packet_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// One field, moving past it; false when there is none or it does not fit an int.
bool read_field(const char*& text, int* value)
{
    char* end = nullptr;
    errno = 0;
    long read = std::strtol(text, &end, 0);
    if (end == text || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
    text = end;
    *value = static_cast<int>(read);
    return true;
}

}  // namespace

int read_packet_fields(const char* text, int skip, int* values, int count)
{
    int ignored = 0;
    for (int i = 0; i < skip; ++i)
        if (!read_field(text, &ignored)) return 0;
    int read = 0;
    while (read < count && read_field(text, &values[read])) ++read;
    return read;
}
