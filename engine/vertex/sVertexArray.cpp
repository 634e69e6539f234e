/*
 * Allocates and frees the record block behind the vertex arrays, and expands the format list into
 * the field code through which reflection sizes and reads that block. setArraySize turns a refused
 * count into 0 and still calls resize, so the old records go either way. Every resize starts by
 * releasing the block, so a pointer obtained earlier from getData or getByIndex must not be used
 * after it.
 */
#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/nuvoset/Platform.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/vertex/sVertex.h"

namespace _sSerial {

// The old block is freed before the new size is looked at, so a failed call does not keep the
// previous records. New records hold whatever the allocator returns, and the caller has to fill
// them.
bool sVertexBlock::resize(long long count, unsigned recordSize)
{
    release();
    // Zero is a valid request that ends with an empty block and true; a negative count also ends
    // empty but returns false.
    if (count <= 0)
        return count == 0;
    // The limit applies to the bytes of the whole block, not to the count: 1000 records of 32
    // bytes are measured as 32000.
    if (static_cast<unsigned long long>(count) * recordSize
        > morvane::ArrayFieldAbstract::ARRAY_BYTES_LIMIT)
        return false;
    void* data = nuvo::Platform::raw_malloc(static_cast<size_t>(count) * recordSize);
    // Neither member has been set yet, so a failed allocation leaves the null pointer and zero
    // count from release.
    if (!data)
        return false;
    _pData = data;
    _nCount = static_cast<int32_t>(count);
    return true;
}

// Clearing both members lets this run again on an empty block, as happens when the destructor
// follows an explicit release. Memory from raw_malloc has to go back through raw_free.
void sVertexBlock::release()
{
    if (_pData)
        nuvo::Platform::raw_free(_pData);
    _pData = nullptr;
    _nCount = 0;
}

MORVANE_CLASS_IMPLEMENT(_sVertexArray)

// The field "array" reads and sizes the block of the object it is handed; a refused size leaves
// the array empty, which the stream reader sees as a field of the wrong size. The records lie
// side by side, so the array field type of the record reads a whole block in one piece.
#define SVERTEX_ARRAY_IMPLEMENT_(CODE)                                                             \
    MORVANE_CLASS_IMPLEMENT_FIELDS(_sVertexArray##CODE, SVERTEX_ARRAY_FIELDS)                      \
    int _sVertexArray##CODE::Fields::arrayField::getArraySize(const morvane::Object* object) const \
    {                                                                                              \
        return object ? static_cast<const Owner*>(object)->array.getCount() : 0;                   \
    }                                                                                              \
    void _sVertexArray##CODE::Fields::arrayField::setArraySize(morvane::Object* object, int count) \
        const                                                                                      \
    {                                                                                              \
        if (!object)                                                                               \
            return;                                                                                \
        if (!checkArraySize(count, sizeof(Record), "array"))                                       \
            count = 0;                                                                             \
        static_cast<Owner*>(object)->array.resize(count, sizeof(Record));                          \
    }                                                                                              \
    const _sVertex##CODE* _sVertexArray##CODE::Fields::arrayField::getByIndex(                     \
        const morvane::Object* object, int index) const                                            \
    {                                                                                              \
        if (!object)                                                                               \
            return nullptr;                                                                        \
        const sVertexBlock& block = static_cast<const Owner*>(object)->array;                      \
        if (index < 0 || index >= block.getCount())                                                \
            return nullptr;                                                                        \
        return static_cast<const _sVertex##CODE*>(block.getData()) + index;                        \
    }

#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_ARRAY_IMPLEMENT_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_ARRAY_IMPLEMENT_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_ARRAY_IMPLEMENT_

} // namespace _sSerial
