#pragma once
// Stream helpers shared by the engine's tests: operators of either byte order and the bytes they
// wrote, and objects written to and read from memory as an object stream.

#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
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

// An operator reading from bytes, which must outlive it.
struct Reader
{
    Reader(const Bytes& bytes, bool big) : op(makeOperator(big))
    {
        stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        op->setInputStream(&stream);
    }
    morvane::MemoryStream stream;
    std::unique_ptr<morvane::PrimitiveOperator> op;
};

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

// The root object of a stream with its one link, or null when the stream holds none or one of
// another class than T (then released).
template <class T>
T* readFromMemory(const Bytes& bytes)
{
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(
        bytes.data(), static_cast<unsigned>(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO);
    T* typed = T::dynamicCast(root);
    if (!typed && root)
        root->unlink();
    return typed;
}

} // namespace streamtest
