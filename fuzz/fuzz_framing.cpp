// A byte stream from a peer, fed into a connection's receive buffer the way a tick receives it
// (chunks of at most 1024 bytes) and drained frame by frame after every chunk, as the match does.
// Every step is checked against a plain model of the receive and extract rules, and the buffer's
// own invariants are checked after each one. Each extracted text is framed again into a send
// buffer, which is checked and partly sent away.
//
// Input: byte 0 and 1 give the largest chunk (1 to 1024), byte 2 how many times the rest of the
// input is sent (1 to 16, so that a stalled buffer can reach its limit), byte 3 the chunk sizes:
// 0 keeps every chunk at the largest size, anything else seeds random sizes up to it. The rest is
// the stream.

#include <cstdint>
#include <cstring>
#include <string>

#include "framing.h"
#include "fuzz_support.h"

namespace {

const size_t HEADER = 4;
const int MAX_REPEATS = 16;

// The buffers are allocated at their exact sizes so that any access beyond them is reported.
struct buffers {
    char* rb = new char[BUFFER_SIZE];
    char* sb = new char[BUFFER_SIZE];
    char* text = new char[MAX_FRAME_TEXT + 1];  // read_packet's smallest allowed buffer
};

buffers& the_buffers()
{
    static buffers b;
    return b;
}

// Sizes of the chunks: fixed, or from a small generator of our own so that runs repeat exactly.
struct chunker {
    size_t largest;
    uint32_t state;
    size_t next()
    {
        if (state == 0) return largest;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return 1 + state % largest;
    }
};

// The receive rule as a plain model: whole chunk or nothing, cut at its first zero byte.
bool model_take(std::string& model, const uint8_t* chunk, size_t n)
{
    if (model.size() + n > static_cast<size_t>(BUFFER_LIMIT)) return false;
    size_t appended = 0;
    while (appended < n && chunk[appended] != 0) ++appended;
    model.append(reinterpret_cast<const char*>(chunk), appended);
    return true;
}

// The extract rule as a plain model: the frame at the front, when its length byte is 1 to 127
// and all of it has come.
bool model_extract(std::string& model, std::string& text)
{
    if (model.size() < 2) return false;
    int length = static_cast<signed char>(model[0]);
    if (length <= 0 || model.size() <= static_cast<size_t>(length)) return false;
    text = model.substr(1, static_cast<size_t>(length));
    model.erase(0, static_cast<size_t>(length) + 1);
    return true;
}

void check_buffer(const char* buffer, const std::string& model)
{
    // NUL-terminated inside its 32768 bytes, at most 32767 characters, and what the model holds.
    const void* end = std::memchr(buffer, 0, BUFFER_SIZE);
    FUZZ_CHECK(end != nullptr);
    size_t length = static_cast<const char*>(end) - buffer;
    FUZZ_CHECK(length <= static_cast<size_t>(BUFFER_LIMIT));
    FUZZ_CHECK(length == model.size());
    FUZZ_CHECK(std::memcmp(buffer, model.data(), length) == 0);
}

// Frames a received text again for sending, as the host's relay does, and sends part of it.
void resend(char* sb, std::string& sent_model, const std::string& text, chunker& sizes)
{
    bool fits = sent_model.size() + text.size() + 1 <= static_cast<size_t>(BUFFER_LIMIT);
    FUZZ_CHECK(frame_append(sb, text.c_str()) == fits);
    if (fits) {
        sent_model.push_back(static_cast<char>(text.size()));
        sent_model += text;
    } else {
        // An overflowing connection is closed; a new one starts empty.
        sb[0] = '\0';
        sent_model.clear();
    }
    check_buffer(sb, sent_model);
    long taken = static_cast<long>(sizes.next() % (sent_model.size() + 1));
    frame_sent(sb, taken);
    sent_model.erase(0, static_cast<size_t>(taken));
    check_buffer(sb, sent_model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < HEADER) return 0;
    buffers& b = the_buffers();
    chunker sizes{static_cast<size_t>(((data[0] << 8) | data[1]) % RECEIVE_CHUNK) + 1, data[3]};
    const int repeats = data[2] % MAX_REPEATS + 1;
    const uint8_t* stream = data + HEADER;
    const size_t stream_size = size - HEADER;
    const size_t total = stream_size * static_cast<size_t>(repeats);

    b.rb[0] = '\0';
    b.sb[0] = '\0';
    std::string model;
    std::string sent_model;
    std::string expected;

    size_t offset = 0;
    while (offset < total) {
        size_t n = sizes.next();
        if (n > total - offset) n = total - offset;
        // A chunk in an allocation of its exact size: the receive path must read no further.
        uint8_t* chunk = new uint8_t[n];
        for (size_t i = 0; i < n; ++i) chunk[i] = stream[(offset + i) % stream_size];
        offset += n;

        bool kept = model_take(model, chunk, n);
        bool appended = frame_take_chunk(b.rb, reinterpret_cast<const char*>(chunk), static_cast<long>(n));
        FUZZ_CHECK(appended == kept);
        delete[] chunk;
        // A lost connection is closed: nothing more is read from it. Its buffer is as it was.
        check_buffer(b.rb, model);
        if (!kept) break;

        for (;;) {
            bool complete = model_extract(model, expected);
            std::memset(b.text, '#', MAX_FRAME_TEXT + 1);
            bool taken = frame_extract(b.rb, b.text);
            FUZZ_CHECK(taken == complete);
            check_buffer(b.rb, model);
            if (!taken) break;
            size_t length = std::strlen(b.text);
            FUZZ_CHECK(length >= 1 && length <= static_cast<size_t>(MAX_FRAME_TEXT));
            FUZZ_CHECK(expected == b.text);
            resend(b.sb, sent_model, expected, sizes);
        }
    }
    return 0;
}
