#pragma once
// One draw call of a display list: a primitive type and a range of the display list's 16-bit
// indices, with the lowest and highest vertex index the range uses. Drawn as
// glDrawRangeElements(mode of primitiveType, startNumber, endNumber, indexNumber,
// GL_UNSIGNED_SHORT, indexStart * 2) on the index buffer the display list draws from.

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"

namespace _sSerial {

class Lib_sSerial;

// endNumber 0 stands for a value the display list's initialisation computes.
#define _sPrimitiveList_FIELDS(F)                                                                  \
    F(VALUE, uint32_t, primitiveType, "u32", 0, 0)                                                 \
    F(VALUE, uint32_t, primitiveNumber, "u32", 0, 0)                                               \
    F(VALUE, uint32_t, indexStart, "u32", 0, 0)                                                    \
    F(VALUE, uint32_t, indexNumber, "u32", 0, 0)                                                   \
    F(VALUE, uint32_t, startNumber, "u32", 0, 0)                                                   \
    F(VALUE, uint32_t, endNumber, "u32", 0, 0)                                                     \
    F(VALUE, uint32_t, vertexNumber, "u32", 0, 0)

class _sPrimitiveList : public _sResource
{
    MORVANE_CLASS(_sSerial, _sPrimitiveList, _sResource, Lib_sSerial)

public:
    // Values of primitiveType, in the order of the renderer's mode table (g_PrimitiveTypeList):
    // not the order of the GL mode values.
    enum PRIMITIVE_TYPE : uint32_t {
        kPOINTS = 0,
        kLINES = 1,
        kLINE_STRIP = 2,
        kTRIANGLES = 3,
        kTRIANGLE_STRIP = 4,
        kTRIANGLE_FAN = 5,
        kQUADS = 6,
        kLINE_LOOP = 7,
        kQUAD_STRIP = 8,
        kPRIMITIVE_TYPE_COUNT = 9,
    };

    // The GL mode of a primitive type; false (mode untouched) for a value the table lacks.
    static bool getGLMode(uint32_t type, uint32_t* mode);
};

} // namespace _sSerial
