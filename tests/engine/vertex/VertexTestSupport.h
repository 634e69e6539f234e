#pragma once
// Helpers shared by the vertex-array tests: ownership of a created object, arrays created by
// format code, filled with a byte pattern, and objects written to memory as an object stream.

#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/Serializer.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vertextest {

using streamtest::Bytes;
using streamtest::writeToMemory;

// Unlinks the object it holds when the test leaves its scope.
using Owned = enginetest::Owned<>;

// A new, empty vertex array of the format with that code, or null for an unknown code.
inline _sSerial::_sVertexArray* createArray(const char* code)
{
    const std::string name = std::string("_sSerial::_sVertexArray") + code;
    morvane::ClassObject* classObject =
        morvane::Object::getObjectSystem()->getClassByName(name.c_str());
    return classObject ? _sSerial::_sVertexArray::dynamicCast(classObject->_create()) : nullptr;
}

// An array of `count` records whose bytes differ from record to record and from scalar to
// scalar, and make no signalling NaN among the floats.
inline _sSerial::_sVertexArray* createFilled(const char* code, unsigned count)
{
    _sSerial::_sVertexArray* array = createArray(code);
    if (!array)
        return nullptr;
    array->setVertexNumber(count);
    const unsigned size =
        count * static_cast<unsigned>(_sSerial::findVertexFormatInfo(code)->recordSize);
    unsigned char* bytes = static_cast<unsigned char*>(array->getBuffer());
    for (unsigned i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(0x41 + 11 * i + (i >> 9));
    return array;
}

} // namespace vertextest
