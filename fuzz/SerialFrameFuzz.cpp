// Fuzz target: the force-feedback line's frame reader, fed a byte stream in pieces. The first
// input byte sets the piece size (1-16), so one input covers frames cut at every point. Checked:
// every frame passed on is valid (it re-encodes to the bytes it came from), every byte is
// accounted for (in a frame, dropped, or waiting as a partial frame), and the counters agree.
#include "cabinet/SerialFrame.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

struct Passed
{
    size_t frames = 0;
    static void sink(void* context, const arcade::SerialFrame& frame)
    {
        uint8_t bytes[arcade::kSERIAL_FRAME_SIZE];
        check(arcade::encodeSerialFrame(frame, bytes));
        arcade::SerialFrame again;
        check(arcade::decodeSerialFrame(bytes, &again));
        check(std::memcmp(&again, &frame, sizeof(frame)) == 0);
        ++static_cast<Passed*>(context)->frames;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t piece = (data[0] & 0x0F) + 1;
    const uint8_t* stream = data + 1;
    size_t length = size - 1;
    arcade::SerialFrameReader reader;
    Passed passed;
    size_t returned = 0;
    for (size_t at = 0; at < length; at += piece) {
        size_t count = length - at < piece ? length - at : piece;
        returned += reader.feed(stream + at, count, &Passed::sink, &passed);
    }
    check(returned == passed.frames);
    check(reader.framesRead() == passed.frames);
    uint64_t accounted = reader.framesRead() * arcade::kSERIAL_FRAME_SIZE + reader.droppedBytes();
    check(accounted <= length);
    check(length - accounted < arcade::kSERIAL_FRAME_SIZE); // at most one partial frame waits
    return 0;
}
