// Fuzz target: the primitive operators' raw-string reader over a memory stream.
// Input: one flag byte (bit 0: big-endian operator, bit 1: 8-bit length form), then the stream's
// bytes, read as raw strings until the data ends or the operator reports an error.
#include "core/morvane/String.h"
#include "fuzz/PrimitiveFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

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
    auto read = [](morvane::PrimitiveOperatorBinary& op, morvane::MemoryStream& stream,
                   uint8_t flags) { readAll(op, stream, (flags & 2) != 0); };
    return fuzzsupport::readWithOperator(data, size, read);
}
