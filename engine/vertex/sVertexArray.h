#pragma once
// The vertex arrays: the abstract _sSerial::_sVertexArray and one concrete class per vertex code,
// _sSerial::_sVertexArray<code>, each owning a block of records of its format. The block is the
// class's one stored field, "array": a vertex count followed by the records.

#include "core/morvane/NonCopyable.h"
#include "core/morvane/Reflection.h"
#include "engine/vertex/sVertexFields.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

namespace _sSerial {

class Lib_sSerial;
struct sVertexFormatInfo;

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

    // Restores record index (of format's size) through op; false for an index outside the block
    // or an operator error. Restoring record 0 of a block just sized reads every record at once
    // when format's stream form is its memory layout, op's byte order is known and the input
    // can hold the block; the next records, restored in order through the same operator, are
    // then already in place. Anything else reads the one record with readOne.
    bool restore(int index, morvane::PrimitiveOperator& op, const sVertexFormatInfo& format,
                 void (*readOne)(morvane::PrimitiveOperator& op, void* record));
    // The cheap part of restore: true when record index is already in place from a whole-block
    // read through op (and it is accounted as restored).
    bool takeReadRecord(int index, const morvane::PrimitiveOperator& op)
    {
        if (_pBulkOperator != &op || index != _nBulkNext)
            return false;
        if (++_nBulkNext >= _nCount)
            _pBulkOperator = nullptr;
        return true;
    }

private:
    enum BulkResult { BULK_NOT_TAKEN, BULK_DONE, BULK_FAILED };
    BulkResult readAll(morvane::PrimitiveOperator& op, const sVertexFormatInfo& format);

    int32_t _nCount = 0;
    void* _pData = nullptr;
    bool _bUnread = false;  // sized, and no record restored since
    // After a whole-block read: the next record the reader will ask for, and through whom.
    int32_t _nBulkNext = 0;
    const morvane::PrimitiveOperator* _pBulkOperator = nullptr;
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

// Every concrete class stores one field, "array", over the records of its format (Record).
#define SVERTEX_ARRAY_FIELDS(F) F(CUSTOM_ARRAY, Record, array, kRecordName, 0)

#define SVERTEX_ARRAY_CLASS_(CODE)                                                                 \
    class _sVertexArray##CODE : public _sVertexArray                                               \
    {                                                                                              \
    public:                                                                                        \
        using Record = _sVertex##CODE;                                                             \
        static constexpr const char* kRecordName = "_sVertex" #CODE;                               \
        MORVANE_CLASS(_sSerial, _sVertexArray##CODE, _sVertexArray, Lib_sSerial)                   \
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

// The reflection macros find the field list of a class under its own name.
#define _sVertexArrayP_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPN_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPn_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPC_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNC_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnC_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCT_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCT2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCTW2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCT2W2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCTW4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPCT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPNCT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPnCT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPBCT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayPbCT2W4_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayF4x1_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayF4x2_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayF4x3_FIELDS SVERTEX_ARRAY_FIELDS
#define _sVertexArrayF4x4_FIELDS SVERTEX_ARRAY_FIELDS

#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_ARRAY_CLASS_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_ARRAY_CLASS_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4

} // namespace _sSerial
