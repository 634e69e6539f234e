#pragma once
// Shared helpers of the embedded-file, parameter, texture-image and texture tests: stream
// operators of either byte order, their written bytes, a reader over a byte vector, and scene
// objects that release themselves.

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"
#include "tests/engine/StreamTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace textest {

using streamtest::Bytes;
using streamtest::makeOperator;
using streamtest::writeToMemory;
using streamtest::written;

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

// One owned link on a scene object, dropped at the end of the scope.
template <class T>
struct Owned
{
    Owned() : object(T::_create()) {}
    explicit Owned(T* taken) : object(taken) {}
    ~Owned()
    {
        if (object)
            object->unlink();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object; }
    T* object;
};

template <class T>
const morvane::PrimitiveFieldAbstract* valueField(const char* name)
{
    const morvane::FieldObject* found = T::getClassObject()->getFieldByName(name);
    return morvane::PrimitiveFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(found));
}

// The root object of a stream with one link, or null; T is the expected class.
template <class T>
T* readFromMemory(const Bytes& bytes)
{
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                                            morvane::Serializer::BUFFER_TYPE_AUTO);
    T* typed = T::dynamicCast(root);
    if (!typed && root)
        root->unlink();
    return typed;
}

} // namespace textest
