// The field templates of the 82 vertex records, instantiated together.

#include "engine/vertex/sVertexFields.h"

#include "core/morvane/ValueFieldTemplates.h"
#include "engine/serial/Lib_sSerial.h"

#define SVERTEX_VALUE_TYPE_(CODE)                                                                  \
    MORVANE_VALUE_TYPE_SIZED(_sSerial::_sVertex##CODE, "_sSerial::_sVertex" #CODE, _sSerial::Lib_sSerial, \
                             static_cast<int>(sizeof(_sSerial::_sVertex##CODE)),                   \
                             static_cast<int>(sizeof(_sSerial::_sVertex##CODE)))
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) SVERTEX_VALUE_TYPE_(CODE)
#define SVERTEX_FORMAT_F4(CODE, COUNT) SVERTEX_VALUE_TYPE_(CODE)
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_VALUE_TYPE_
