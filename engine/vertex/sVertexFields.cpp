// The field templates of the 82 vertex records, instantiated together, and the block read of
// their array field types.

#include "engine/vertex/sVertexFields.h"

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "engine/serial/Lib_sSerial.h"

#define SVERTEX_VALUE_TYPE_(CODE)                                                                  \
    MORVANE_VALUE_TYPE_SIZED(_sSerial::_sVertex##CODE, "_sSerial::_sVertex" #CODE,                 \
                             _sSerial::Lib_sSerial,                                                \
                             static_cast<int>(sizeof(_sSerial::_sVertex##CODE)),                   \
                             static_cast<int>(sizeof(_sSerial::_sVertex##CODE)))
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_VALUE_TYPE_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_VALUE_TYPE_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_VALUE_TYPE_

namespace {

// Records 0 to count-1 of an array just sized to count. Where the records lie side by side and
// their stream form is their layout, the operator reads the block in one piece, each scalar
// through the width the format gives it; otherwise (no block form, an unknown layout, records
// apart) one record at a time through its stream operator.
template <class Record>
bool restoreRecords(const morvane::ArrayField<Record>& field,
                    const _sSerial::sVertexFormatInfo* format, morvane::Object* object, int count,
                    morvane::PrimitiveOperator& op)
{
    const bool block = count > 0 && format && format->streamIsLayout
                       && format->recordSize == static_cast<int>(sizeof(Record))
                       && op.canReadScalarBlock();
    if (block && field.getArraySize(object) >= count) {
        Record* first = field.getByIndex(object, 0);
        if (first && field.getByIndex(object, count - 1) == first + (count - 1)) {
            return op.readScalarRecords(first, static_cast<unsigned>(count), format->scalarWidth,
                                        static_cast<unsigned>(format->scalarCount))
                   && op.getError() == 0;
        }
    }
    return field.morvane::ArrayFieldAbstract::restoreAll(object, count, op);
}

} // namespace

#define SVERTEX_RESTORE_ALL_(CODE)                                                                 \
    template <>                                                                                    \
    bool morvane::ArrayField<_sSerial::_sVertex##CODE>::restoreAll(                                \
        morvane::Object* object, int count, morvane::PrimitiveOperator& op) const                  \
    {                                                                                              \
        static const _sSerial::sVertexFormatInfo* const format =                                   \
            _sSerial::findVertexFormatInfo(#CODE);                                                 \
        return restoreRecords(*this, format, object, count, op);                                   \
    }
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_RESTORE_ALL_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_RESTORE_ALL_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_RESTORE_ALL_
