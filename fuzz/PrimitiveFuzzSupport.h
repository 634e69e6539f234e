#pragma once
// Shared frame of the primitive-operator fuzz targets: the first input byte picks the operator's
// byte order (bit 0: big-endian) and the target's own options (the other bits); the remaining bytes
// are the stream that the target reads.
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Calls read(op, stream, flags) with an operator of the chosen byte order over the stream.
template <class Read>
int readWithOperator(const uint8_t* data, size_t size, Read read)
{
    if (size == 0)
        return 0;
    morvane::MemoryStream stream;
    stream.initializeReadBuffer(data + 1, static_cast<unsigned>(size - 1));
    const uint8_t flags = data[0];
    if (flags & 1) {
        morvane::PrimitiveOperatorBE op;
        op.setInputStream(&stream);
        read(op, stream, flags);
    } else {
        morvane::PrimitiveOperatorLE op;
        op.setInputStream(&stream);
        read(op, stream, flags);
    }
    return 0;
}

} // namespace fuzzsupport
