// Fuzz target: the primitive operators' String reader over a memory stream.
// Input: one flag byte (bit 0: big-endian operator), then the stream's bytes, read as strings
// until the data ends or the operator reports an error.
#include "core/morvane/String.h"
#include "fuzz/PrimitiveFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

void readAll(morvane::PrimitiveOperator& op, morvane::MemoryStream& stream)
{
    for (int i = 0; i < 4096 && !stream.isTerminated(); ++i) {
        const uint64_t before = stream.getRemainingSize();
        morvane::String text("previous");
        op >> text;
        if (op.getError() != 0) {
            check(text.isEmpty());
            return;
        }
        // A good string holds its text and zero, and no more bytes than were there.
        check(text.isEmpty() || text.getPtr(0)[text.getSize() - 1] == '\0');
        check(before - stream.getRemainingSize() == 2u + text.getSize());
        check(std::strlen(text.getText()) <= text.getLength());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto read = [](morvane::PrimitiveOperator& op, morvane::MemoryStream& stream, uint8_t) {
        readAll(op, stream);
    };
    return fuzzsupport::readWithOperator(data, size, read);
}
