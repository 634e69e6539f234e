#pragma once
// The vertex records as value types of the object system: per vertex code a single-value field
// type morvane::PrimitiveField<_sSerial::_sVertex<code>> and an array field type
// morvane::ArrayField<_sSerial::_sVertex<code>>, owned by the library "_sSerial" and instantiated
// once, in engine/vertex/sVertexFields.cpp. Their stored size is the record size and they stream a
// record in its stream form.

#include "core/morvane/Reflection.h"
#include "engine/vertex/sVertex.h"

// The array field types read a block of records in one piece where the operator can
// (engine/vertex/sVertexFields.cpp); declared before the templates are instantiated so that this
// member is not generated from the general template.
#define SVERTEX_RESTORE_ALL_(CODE)                                                                 \
    template <>                                                                                    \
    bool morvane::ArrayField<_sSerial::_sVertex##CODE>::restoreAll(                                \
        morvane::Object* object, int count, morvane::PrimitiveOperator& op) const;
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    SVERTEX_RESTORE_ALL_(CODE) MORVANE_VALUE_TYPE_EXTERN(_sSerial::_sVertex##CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT)                                                             \
    SVERTEX_RESTORE_ALL_(CODE) MORVANE_VALUE_TYPE_EXTERN(_sSerial::_sVertex##CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_RESTORE_ALL_
