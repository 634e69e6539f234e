// Fuzz target: the primitive operators' raw-string reader over a memory stream.
// Input: one flag byte (bit 0: big-endian operator, bit 1: 8-bit length form), then the stream's
// bytes, read as raw strings until the data ends or the operator reports an error.
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void readAll(morvane::PrimitiveOperatorBinary& op, morvane::MemoryStream& stream, bool byteLength)
{
    for (int i = 0; i < 4096 && !stream.isTerminated(); ++i) {
        const uint64_t before = stream.getRemainingSize();
        morvane::String text("previous");
        const int length = op.readRawString(text, byteLength);
        if (op.getError() != 0) {
            check(length == 0 && text.isEmpty());
            return;
        }
        check(length >= 0 && static_cast<unsigned>(length) == text.getSize());
        check(length <= (byteLength ? 127 : 32767));
        check(before - stream.getRemainingSize() == (byteLength ? 1u : 2u) + text.getSize());
        check(std::strlen(text.getText()) <= text.getLength());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    morvane::MemoryStream stream;
    stream.initializeReadBuffer(data + 1, static_cast<unsigned>(size - 1));
    const bool byteLength = (data[0] & 2) != 0;
    if (data[0] & 1) {
        morvane::PrimitiveOperatorBE op;
        op.setInputStream(&stream);
        readAll(op, stream, byteLength);
    } else {
        morvane::PrimitiveOperatorLE op;
        op.setInputStream(&stream);
        readAll(op, stream, byteLength);
    }
    return 0;
}
