#pragma once
// The vertex records: one plain record per vertex code (engine/vertex/VertexFormats.def), named
// _sSerial::_sVertex<code>. The members follow the letters of the code with no gap, so a block of
// records goes to a GL vertex buffer as it lies in memory; the stream form writes the same members
// in the same order, each value through the primitive operator's byte order.

#include "engine/scene/math/sShortVectorStruct.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

// The members of one record, in order, as M(type, name) per member.
#define SVERTEX_NORMAL_(M)
#define SVERTEX_NORMAL_N(M) M(_sSerial::_sVectorStruct3d, normal)
#define SVERTEX_NORMAL_n(M) M(_sSerial::_sShortVectorStruct3d, normal)
#define SVERTEX_NORMAL_B(M)                                                                        \
    M(_sSerial::_sVectorStruct3d, normal) M(_sSerial::_sVectorStruct4d, tangent)
#define SVERTEX_NORMAL_b(M)                                                                        \
    M(_sSerial::_sShortVectorStruct3d, normal) M(_sSerial::_sShortVectorStruct4d, tangent)
#define SVERTEX_COLOR_(M)
#define SVERTEX_COLOR_C(M) M(uint32_t, color)
#define SVERTEX_TEX_(M)
#define SVERTEX_TEX_T(M) M(_sSerial::_sVectorStruct2d, texCoord0)
#define SVERTEX_TEX_T2(M)                                                                          \
    M(_sSerial::_sVectorStruct2d, texCoord0) M(_sSerial::_sVectorStruct2d, texCoord1)
#define SVERTEX_WEIGHT_(M)
#define SVERTEX_WEIGHT_W2(M) M(uint32_t, weight0)
#define SVERTEX_WEIGHT_W4(M) M(uint32_t, weight0) M(uint32_t, weight1)
#define SVERTEX_MEMBERS(M, NORMAL, COLOR, TEX, WEIGHT)                                             \
    M(_sSerial::_sVectorStruct3d, position)                                                        \
    SVERTEX_NORMAL_##NORMAL(M) SVERTEX_COLOR_##COLOR(M) SVERTEX_TEX_##TEX(M)                       \
        SVERTEX_WEIGHT_##WEIGHT(M)

#define SVERTEX_F4_1(M) M(_sSerial::_sVectorStruct4d, element0)
#define SVERTEX_F4_2(M) SVERTEX_F4_1(M) M(_sSerial::_sVectorStruct4d, element1)
#define SVERTEX_F4_3(M) SVERTEX_F4_2(M) M(_sSerial::_sVectorStruct4d, element2)
#define SVERTEX_F4_4(M) SVERTEX_F4_3(M) M(_sSerial::_sVectorStruct4d, element3)
#define SVERTEX_F4_MEMBERS(M, COUNT) SVERTEX_F4_##COUNT(M)

namespace _sSerial {

#define SVERTEX_DECLARE_MEMBER_(T, NAME) T NAME;
#define SVERTEX_DECLARE_(CODE, MEMBERS)                                                            \
    struct _sVertex##CODE                                                                          \
    {                                                                                              \
        MEMBERS                                                                                    \
    };                                                                                             \
    morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,                         \
                                           const _sVertex##CODE& v);                               \
    morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVertex##CODE& v);
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    SVERTEX_DECLARE_(CODE, SVERTEX_MEMBERS(SVERTEX_DECLARE_MEMBER_, NORMAL, COLOR, TEX, WEIGHT))
#define SVERTEX_FORMAT_F4(CODE, COUNT)                                                             \
    SVERTEX_DECLARE_(CODE, SVERTEX_F4_MEMBERS(SVERTEX_DECLARE_MEMBER_, COUNT))
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_DECLARE_
#undef SVERTEX_DECLARE_MEMBER_

// What the compiled records look like, for binding them to GL and for checking the layout.
struct sVertexFormatInfo
{
    enum Member {
        POSITION,
        NORMAL,
        TANGENT,
        COLOR,
        TEXCOORD0,
        TEXCOORD1,
        WEIGHT0,
        WEIGHT1,
        ELEMENT0,
        ELEMENT1,
        ELEMENT2,
        ELEMENT3,
        MEMBER_COUNT
    };

    const char* code;         // "PnCT"
    int recordSize;           // bytes, the stride in a vertex block
    int offset[MEMBER_COUNT]; // byte offset of each member, -1 where the record has none
    int width[MEMBER_COUNT];  // bytes of each member, 0 where the record has none
    // Bytes of each scalar of a member (the unit the stream byte order applies to), 0 where none.
    int unit[MEMBER_COUNT];
    // True when the stream form of a record is its bytes in memory up to byte order: the members
    // lie side by side from byte 0 and fill the record, so there is no padding between or after
    // them.
    bool streamIsLayout;
    // Where streamIsLayout holds, the widths of a record's scalars in memory order, so that a
    // block of records reads in one piece with each scalar put into host order; otherwise
    // scalarCount is 0. A record of more scalars than the list holds is not taken as its layout
    // and is read record by record.
    enum { MAX_SCALARS = 32 };
    int scalarCount;
    unsigned char scalarWidth[MAX_SCALARS];
};

enum { VERTEX_FORMAT_COUNT = 82 };

// The formats in the order of their list; null outside 0 <= index < VERTEX_FORMAT_COUNT.
const sVertexFormatInfo* getVertexFormatInfo(int index);
// The format of a vertex code ("PnCT"); null for an unknown code.
const sVertexFormatInfo* findVertexFormatInfo(const char* code);

} // namespace _sSerial
