#pragma once
// Stream helpers shared by the engine's tests: operators of either byte order and the bytes they
// wrote, and objects written to memory as an object stream.

#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace streamtest {

using Bytes = std::vector<unsigned char>;

inline std::unique_ptr<morvane::PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

// What the operator has written so far.
inline Bytes written(const morvane::PrimitiveOperator& op)
{
    const auto& buffer = op.getOutputBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// The object stream the serializer writes for `root` under the handler of fileName's extension.
inline Bytes writeToMemory(morvane::Object* root, const char* fileName)
{
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    morvane::Serializer serializer;
    EXPECT_TRUE(serializer.serialize(root, fileName, nullptr, &stream)) << fileName;
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

} // namespace streamtest
