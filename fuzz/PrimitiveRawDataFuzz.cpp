// Fuzz target: the primitive operators' raw-data and image readers over a memory stream.
// Input: one flag byte (bit 0: big-endian operator, bit 1: read images instead of raw blocks),
// then the stream's bytes, read until the data ends or the operator reports an error.
#include "core/morvane/Image.h"
#include "fuzz/PrimitiveFuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzsupport::check;

void readAll(morvane::PrimitiveOperator& op, morvane::MemoryStream& stream, bool images)
{
    for (int i = 0; i < 4096 && !stream.isTerminated(); ++i) {
        const uint64_t before = stream.getRemainingSize();
        unsigned size = 12345;
        if (images) {
            morvane::Image image;
            image.set("previous", 8);
            op >> image;
            size = image.getSize();
            check((size == 0) == (image.getData() == nullptr));
        } else {
            unsigned char* block = static_cast<unsigned char*>(op.readRawData(size));
            check((size == 0) == (block == nullptr));
            // Touch every byte, so that the sanitizer sees a block shorter than its size.
            unsigned sum = 0;
            for (unsigned k = 0; k < size; ++k)
                sum += block[k];
            check(sum <= 255u * size);
            nuvo::Platform::raw_free(block);
        }
        if (op.getError() != 0) {
            check(size == 0);
            return;
        }
        check(before - stream.getRemainingSize() == 4u + size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto read = [](morvane::PrimitiveOperator& op, morvane::MemoryStream& stream, uint8_t flags) {
        readAll(op, stream, (flags & 2) != 0);
    };
    return fuzzsupport::readWithOperator(data, size, read);
}
