#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/nuvoset/Platform.h"
#include "core/morvane/PrimitiveOperatorBinary.h"
#include "core/morvane/Stream.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/vertex/sVertex.h"

#include <bit>
#include <cstring>

namespace _sSerial {

namespace {

// The byte order of an operator whose transfers are known to be plain ordered scalars.
bool orderOf(const morvane::PrimitiveOperator& op, bool& big)
{
    if (dynamic_cast<const morvane::PrimitiveOperatorOrdered<true>*>(&op)) {
        big = true;
        return true;
    }
    if (dynamic_cast<const morvane::PrimitiveOperatorOrdered<false>*>(&op)) {
        big = false;
        return true;
    }
    return false;
}

// Reverses every scalar of every member of count records in place.
void swapRecords(unsigned char* data, int32_t count, const sVertexFormatInfo& format)
{
    struct Run
    {
        int offset, unit, scalars;
    };
    Run runs[sVertexFormatInfo::MEMBER_COUNT];
    int runCount = 0;
    for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
        if (format.width[m] > 0 && format.unit[m] > 1)
            runs[runCount++] = {format.offset[m], format.unit[m], format.width[m] / format.unit[m]};
    }
    const size_t stride = static_cast<size_t>(format.recordSize);
    for (int32_t r = 0; r < count; ++r) {
        unsigned char* record = data + static_cast<size_t>(r) * stride;
        for (int k = 0; k < runCount; ++k) {
            unsigned char* p = record + runs[k].offset;
            for (int i = 0; i < runs[k].scalars; ++i, p += runs[k].unit) {
                if (runs[k].unit == 4) {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    v = __builtin_bswap32(v);
                    std::memcpy(p, &v, 4);
                } else if (runs[k].unit == 2) {
                    uint16_t v;
                    std::memcpy(&v, p, 2);
                    v = __builtin_bswap16(v);
                    std::memcpy(p, &v, 2);
                }
            }
        }
    }
}

} // namespace

bool sVertexBlock::resize(long long count, unsigned recordSize)
{
    release();
    if (count <= 0)
        return count == 0;
    if (static_cast<unsigned long long>(count) * recordSize > morvane::ArrayFieldAbstract::ARRAY_BYTES_LIMIT)
        return false;
    void* data = nuvo::Platform::raw_malloc(static_cast<size_t>(count) * recordSize);
    if (!data)
        return false;
    _pData = data;
    _nCount = static_cast<int32_t>(count);
    _bUnread = true;
    return true;
}

void sVertexBlock::release()
{
    if (_pData)
        nuvo::Platform::raw_free(_pData);
    _pData = nullptr;
    _nCount = 0;
    _bUnread = false;
    _nBulkNext = 0;
    _pBulkOperator = nullptr;
}

bool sVertexBlock::restore(int index, morvane::PrimitiveOperator& op, const sVertexFormatInfo& format,
                           void (*readOne)(morvane::PrimitiveOperator& op, void* record))
{
    const bool fresh = _bUnread;
    _bUnread = false;
    if (index < 0 || index >= _nCount) {
        _pBulkOperator = nullptr;
        return false;
    }
    if (takeReadRecord(index, op))
        return op.getError() == 0;
    _pBulkOperator = nullptr;
    if (index == 0 && fresh) {
        switch (readAll(op, format)) {
        case BULK_DONE:
            if (_nCount > 1) {
                _nBulkNext = 1;
                _pBulkOperator = &op;
            }
            return true;
        case BULK_FAILED:
            return false;
        case BULK_NOT_TAKEN:
            break;
        }
    }
    const size_t at = static_cast<size_t>(index) * static_cast<size_t>(format.recordSize);
    readOne(op, static_cast<unsigned char*>(_pData) + at);
    return op.getError() == 0;
}

bool sVertexBlock::restoreAll(morvane::PrimitiveOperator& op, const sVertexFormatInfo& format,
                             void (*readOne)(morvane::PrimitiveOperator& op, void* record))
{
    const bool fresh = _bUnread;
    _bUnread = false;
    _pBulkOperator = nullptr;
    if (_nCount <= 0)
        return true;
    if (fresh) {
        switch (readAll(op, format)) {
        case BULK_DONE:
            return true;
        case BULK_FAILED:
            return false;
        case BULK_NOT_TAKEN:
            break;
        }
    }
    unsigned char* record = static_cast<unsigned char*>(_pData);
    const size_t stride = static_cast<size_t>(format.recordSize);
    for (int32_t i = 0; i < _nCount; ++i, record += stride) {
        readOne(op, record);
        if (op.getError() != 0)
            return false;
    }
    return true;
}

// The whole block straight from the input stream, then each scalar put into host order. A block
// the input cannot hold is left to the record-by-record path, which fails at the record the
// data ends in, exactly as before.
sVertexBlock::BulkResult sVertexBlock::readAll(morvane::PrimitiveOperator& op, const sVertexFormatInfo& format)
{
    morvane::Stream* stream = op.getInputStream();
    bool big = false;
    if (!stream || op.getError() != 0 || !format.streamIsLayout || !orderOf(op, big))
        return BULK_NOT_TAKEN;
    // resize keeps count * recordSize within 31 bits.
    const uint64_t size = static_cast<uint64_t>(_nCount) * static_cast<uint64_t>(format.recordSize);
    const uint64_t remaining = stream->getRemainingSize();
    if (remaining != morvane::Stream::SIZE_UNKNOWN && remaining < size)
        return BULK_NOT_TAKEN;
    unsigned char* out = static_cast<unsigned char*>(_pData);
    const unsigned total = static_cast<unsigned>(size);
    unsigned done = 0;
    while (done < total) {
        const unsigned n = stream->read(out + done, total - done);
        if (n == 0)
            break;
        done += n;
    }
    if (done < total) {
        std::memset(out, 0, total);
        op.setError(morvane::PrimitiveOperator::ERROR_SHORT_READ);
        return BULK_FAILED;
    }
    if (big != (std::endian::native == std::endian::big))
        swapRecords(out, _nCount, format);
    return BULK_DONE;
}

MORVANE_CLASS_IMPLEMENT(_sVertexArray)

// The field "array" reads and sizes the block of the object it is handed; a refused size leaves
// the array empty, which the stream reader sees as a field of the wrong size.
#define SVERTEX_ARRAY_IMPLEMENT_(CODE)                                                             \
    MORVANE_CLASS_IMPLEMENT_FIELDS(_sVertexArray##CODE, SVERTEX_ARRAY_FIELDS)                      \
    int _sVertexArray##CODE::Fields::arrayField::getArraySize(const morvane::Object* object) const \
    {                                                                                              \
        return object ? static_cast<const Owner*>(object)->array.getCount() : 0;                   \
    }                                                                                              \
    void _sVertexArray##CODE::Fields::arrayField::setArraySize(morvane::Object* object, int count) const \
    {                                                                                              \
        if (!object)                                                                               \
            return;                                                                                \
        if (!checkArraySize(count, sizeof(Record), "array"))                                       \
            count = 0;                                                                             \
        static_cast<Owner*>(object)->array.resize(count, sizeof(Record));                          \
    }                                                                                              \
    const _sVertex##CODE* _sVertexArray##CODE::Fields::arrayField::getByIndex(const morvane::Object* object, \
                                                                             int index) const      \
    {                                                                                              \
        if (!object)                                                                               \
            return nullptr;                                                                        \
        const sVertexBlock& block = static_cast<const Owner*>(object)->array;                      \
        if (index < 0 || index >= block.getCount())                                                \
            return nullptr;                                                                        \
        return static_cast<const _sVertex##CODE*>(block.getData()) + index;                        \
    }                                                                                              \
    }                                                                                              \
    namespace {                                                                                    \
    void readVertexRecord##CODE(morvane::PrimitiveOperator& in, void* record)                      \
    {                                                                                              \
        in >> *static_cast<_sSerial::_sVertex##CODE*>(record);                                     \
    }                                                                                              \
    const _sSerial::sVertexFormatInfo* vertexFormat##CODE()                                        \
    {                                                                                              \
        static const _sSerial::sVertexFormatInfo* const format = _sSerial::findVertexFormatInfo(#CODE);\
        return format;                                                                             \
    }                                                                                              \
    /* Everything but a record already in place: kept out of line so that the per-record call */   \
    /* stays short. */                                                                             \
    [[gnu::noinline]] bool restoreVertexRecord##CODE(const morvane::ArrayField<_sSerial::_sVertex##CODE>& field,\
                                                   morvane::Object* object, int index,             \
                                                   morvane::PrimitiveOperator& op)                 \
    {                                                                                              \
        const _sSerial::sVertexFormatInfo* const format = vertexFormat##CODE();                    \
        _sSerial::_sVertexArray##CODE* owner = _sSerial::_sVertexArray##CODE::dynamicCast(object); \
        if (owner && format)                                                                       \
            return owner->array.restore(index, op, *format, readVertexRecord##CODE);               \
        _sSerial::_sVertex##CODE* value = field.getByIndex(object, index);                         \
        if (!value)                                                                                \
            return false;                                                                          \
        readVertexRecord##CODE(op, value);                                                         \
        return op.getError() == 0;                                                                 \
    }                                                                                              \
    }                                                                                              \
    template <>                                                                                    \
    bool morvane::ArrayField<_sSerial::_sVertex##CODE>::restoreByIndex(morvane::Object* object, int index,\
                                                                      morvane::PrimitiveOperator& op) const\
    {                                                                                              \
        /* Called once per record: the exact class is recognised without walking the hierarchy. */ \
        using Array = _sSerial::_sVertexArray##CODE;                                               \
        if (object && Array::__pClassObject && object->getRTTI() == Array::__pClassObject &&       \
            static_cast<Array*>(object)->array.takeReadRecord(index, op))                          \
            return op.getError() == 0;                                                             \
        return restoreVertexRecord##CODE(*this, object, index, op);                                \
    }                                                                                              \
    /* The reader sizes the block to the count before restoring it; any other count, or a field */  \
    /* over another object, goes record by record. */                                              \
    template <>                                                                                    \
    bool morvane::ArrayField<_sSerial::_sVertex##CODE>::restoreAll(morvane::Object* object, int count,\
                                                                  morvane::PrimitiveOperator& op) const\
    {                                                                                              \
        const _sSerial::sVertexFormatInfo* const format = vertexFormat##CODE();                    \
        _sSerial::_sVertexArray##CODE* owner = _sSerial::_sVertexArray##CODE::dynamicCast(object); \
        if (!owner || !format || count != owner->array.getCount())                                 \
            return ArrayFieldAbstract::restoreAll(object, count, op);                              \
        return owner->array.restoreAll(op, *format, readVertexRecord##CODE);                       \
    }                                                                                              \
    namespace _sSerial {

#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_ARRAY_IMPLEMENT_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_ARRAY_IMPLEMENT_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4

} // namespace _sSerial
