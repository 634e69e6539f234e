#pragma once
// Helpers of the embedded-file, parameter, texture-image and texture tests: the shared engine
// and stream helpers under the names these tests use, and words and float bits as streams hold them.

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace textest {

using streamtest::Bytes;
using streamtest::makeOperator;
using streamtest::Reader;
using streamtest::writeToMemory;
using streamtest::written;

// A 32-bit word in the given byte order.
inline void putWord(Bytes& out, uint32_t value, bool big)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = big ? 8 * (3 - i) : 8 * i;
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

inline uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}

using enginetest::Owned;
using enginetest::valueField;
using streamtest::readFromMemory;

} // namespace textest
