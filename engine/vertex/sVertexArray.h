#pragma once
// The vertex arrays: the abstract _sSerial::_sVertexArray and one concrete class per vertex code,
// _sSerial::_sVertexArray<code>, each owning a block of records of its format. The block is the
// class's one stored field, "array": a vertex count followed by the records.

#include "core/morvane/NonCopyable.h"
#include "core/morvane/Reflection.h"
#include "engine/vertex/sVertexFields.h"

#include <cstdint>

namespace _sSerial {

class Lib_sSerial;

// The vertex count and block of one vertex array. The block comes from the platform allocator,
// belongs to its array alone and exists exactly while the count is above 0.
class sVertexBlock
{
public:
    sVertexBlock() = default;
    ~sVertexBlock() { release(); }
    sVertexBlock(const sVertexBlock&) = delete;
    sVertexBlock& operator=(const sVertexBlock&) = delete;

    // Drops the old records and makes room for count records of recordSize bytes, not cleared.
    // A count whose block would not fit in 31 bits, or a failed allocation, leaves the block
    // empty (count 0) and returns false.
    bool resize(long long count, unsigned recordSize);
    void release();

    int32_t getCount() const { return _nCount; }
    void* getData() const { return _pData; }

private:
    int32_t _nCount = 0;
    void* _pData = nullptr;
};

#define _sVertexArray_FIELDS(F)

class _sVertexArray : public morvane::Object
{
    MORVANE_ABSTRACT_CLASS(_sSerial, _sVertexArray, morvane::Object, Lib_sSerial)
public:
    // The first record, null while there is none.
    virtual void* getBuffer() = 0;
    // Drops the records and makes room for n new ones (not cleared); a count that cannot be held
    // leaves the array empty.
    virtual void setVertexNumber(unsigned long n) = 0;
    virtual unsigned long getVertexNumber() = 0;
};

// Every concrete class stores one field, "array", over the records of its format (Record); the
// classes share this list, so a format is added by its line in VertexFormats.def alone.
#define SVERTEX_ARRAY_FIELDS(F) F(CUSTOM_ARRAY, Record, array, kRecordName, 0)

#define SVERTEX_ARRAY_CLASS_(CODE)                                                                 \
    class _sVertexArray##CODE : public _sVertexArray                                               \
    {                                                                                              \
    public:                                                                                        \
        using Record = _sVertex##CODE;                                                             \
        static constexpr const char* kRecordName = "_sVertex" #CODE;                               \
        MORVANE_CLASS_FIELDS(_sSerial, _sVertexArray##CODE, _sVertexArray, Lib_sSerial,            \
                             SVERTEX_ARRAY_FIELDS)                                                 \
    public:                                                                                        \
        void* getBuffer() override { return array.getData(); }                                     \
        void setVertexNumber(unsigned long n) override                                             \
        {                                                                                          \
            array.resize(static_cast<long long>(n), sizeof(Record));                               \
        }                                                                                          \
        unsigned long getVertexNumber() override                                                   \
        {                                                                                          \
            return static_cast<unsigned long>(array.getCount());                                   \
        }                                                                                          \
        Record* getRecords() { return static_cast<Record*>(array.getData()); }                     \
        sVertexBlock array;                                                                        \
    };

#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_ARRAY_CLASS_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_ARRAY_CLASS_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4

} // namespace _sSerial
