/*
 * Expands the format list twice: first into a pair of stream operators for each vertex record,
 * then into a table that says where each member lies and how its bytes split into scalars. A table
 * entry is blanked, filled member by member and then settled, and the order matters because
 * settling reads what the earlier steps wrote. Both lookups return pointers into that one table,
 * which is built on first use and lasts until the program ends, so callers must not free them.
 */
#include "engine/vertex/sVertex.h"

#include "core/morvane/PrimitiveOperator.h"

#include <cstddef>
#include <cstring>

namespace _sSerial {

// Straight-line transfer, one operator call per member, in member order.
#define SVERTEX_WRITE_MEMBER_(T, NAME) op << v.NAME;
#define SVERTEX_READ_MEMBER_(T, NAME) op >> v.NAME;
#define SVERTEX_STREAM_(CODE, WRITES, READS)                                                       \
    morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,                         \
                                           const _sVertex##CODE& v)                                \
    {                                                                                              \
        WRITES return op;                                                                          \
    }                                                                                              \
    morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVertex##CODE& v)      \
    {                                                                                              \
        READS return op;                                                                           \
    }
// An empty NORMAL, COLOR, TEX or WEIGHT argument pastes to a macro that expands to nothing, so the
// member drops out of both operators alike and reading stays in step with writing.
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    SVERTEX_STREAM_(CODE, SVERTEX_MEMBERS(SVERTEX_WRITE_MEMBER_, NORMAL, COLOR, TEX, WEIGHT),      \
                    SVERTEX_MEMBERS(SVERTEX_READ_MEMBER_, NORMAL, COLOR, TEX, WEIGHT))
#define SVERTEX_FORMAT_F4(CODE, COUNT)                                                             \
    SVERTEX_STREAM_(CODE, SVERTEX_F4_MEMBERS(SVERTEX_WRITE_MEMBER_, COUNT),                        \
                    SVERTEX_F4_MEMBERS(SVERTEX_READ_MEMBER_, COUNT))
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4

namespace {

// The null pointer is never dereferenced; its type alone picks the unitOf overload. The member's
// name becomes the string that describe looks up, so it must be spelled as in kMemberNames.
#define SVERTEX_DESCRIBE_MEMBER_(T, NAME)                                                          \
    describe(info, #NAME, offsetof(Record, NAME), sizeof(T),                                       \
             unitOf(static_cast<const T*>(nullptr)));

// The scalar each member type streams as, one operator call per scalar; a member type without
// an overload here does not compile, so a new one must state its unit.
constexpr int unitOf(const uint32_t*)
{
    // A packed colour or weight word counts as one 32-bit scalar, so byte order applies to the
    // whole word and not to its single bytes.
    return 4;
}
constexpr int unitOf(const _sVectorStruct2d*)
{
    return static_cast<int>(sizeof(float));
}
constexpr int unitOf(const _sVectorStruct3d*)
{
    return static_cast<int>(sizeof(float));
}
constexpr int unitOf(const _sVectorStruct4d*)
{
    return static_cast<int>(sizeof(float));
}
constexpr int unitOf(const _sShortVectorStruct3d*)
{
    return static_cast<int>(sizeof(int16_t));
}
constexpr int unitOf(const _sShortVectorStruct4d*)
{
    return static_cast<int>(sizeof(int16_t));
}

// Indexed by sVertexFormatInfo::Member, so the two orders must match. A record member whose name
// is absent here stays undescribed, and settle then stops at its offset and reports no plain
// layout.
const char* const kMemberNames[sVertexFormatInfo::MEMBER_COUNT] = {
    "position", "normal",  "tangent",  "color",    "texCoord0", "texCoord1",
    "weight0",  "weight1", "element0", "element1", "element2",  "element3"};

void describe(sVertexFormatInfo& info, const char* name, size_t offset, size_t width, int unit)
{
    for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
        if (std::strcmp(kMemberNames[m], name) == 0) {
            info.offset[m] = static_cast<int>(offset);
            info.width[m] = static_cast<int>(width);
            info.unit[m] = unit;
        }
    }
}

// The member that starts at byte `at` of the record; -1 where none does.
int memberAt(const sVertexFormatInfo& info, int at)
{
    // Absent members have width 0 and are passed over. Members of a struct do not overlap, so at
    // most one can start at a given byte.
    for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
        if (info.width[m] > 0 && info.offset[m] == at)
            return m;
    }
    return -1;
}

// Checked after the members are described: walking the record from byte 0, each member starts
// where the one before it ends and splits into whole units of a width the operators' block
// reads take (1, 2 or 4 bytes), and the last one ends the record.
void settle(sVertexFormatInfo& info)
{
    int at = 0;
    int scalars = 0;
    while (at < info.recordSize) {
        const int m = memberAt(info, at);
        // No member starts here, so this byte is padding. If a 6-byte member at 12 were followed
        // by one aligned to 20, the walk would stop at 18.
        if (m < 0)
            break;
        const int unit = info.unit[m];
        if ((unit != 1 && unit != 2 && unit != 4) || info.width[m] % unit != 0)
            break;
        const int count = info.width[m] / unit;
        // Tested before the loop writes, so scalarWidth is never overrun: with 30 scalars listed,
        // a member of 4 more would make 34 and ends the walk.
        if (scalars + count > sVertexFormatInfo::MAX_SCALARS)
            break;
        // A 12-byte member of unit 4 adds three entries of 4.
        for (int i = 0; i < count; ++i)
            info.scalarWidth[scalars++] = static_cast<unsigned char>(unit);
        at += info.width[m];
    }
    // Each break leaves at short of recordSize, so this one comparison covers padding, an
    // unsuitable unit and too many scalars.
    info.streamIsLayout = at == info.recordSize && info.recordSize > 0;
    // After an early stop scalarWidth may still hold the leading entries, so readers must go by
    // scalarCount.
    info.scalarCount = info.streamIsLayout ? scalars : 0;
}

sVertexFormatInfo blank(const char* code, size_t size)
{
    sVertexFormatInfo info{};
    info.code = code;
    info.recordSize = static_cast<int>(size);
    for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
        // Zero is a real offset, that of the first member, so absence needs -1.
        info.offset[m] = -1;
        info.width[m] = 0;
        info.unit[m] = 0;
    }
    info.streamIsLayout = false;
    info.scalarCount = 0;
    return info;
}

struct FormatTable
{
    // VERTEX_FORMAT_COUNT must equal the number of lines in the list, because the constructor
    // fills one entry per line; change both together.
    sVertexFormatInfo entries[VERTEX_FORMAT_COUNT];

    FormatTable()
    {
        int index = 0;
// The braces give each format its own Record and info, the two names that the describe macro
// relies on.
#define SVERTEX_ENTRY_(CODE, MEMBERS)                                                              \
    {                                                                                              \
        using Record = _sVertex##CODE;                                                             \
        sVertexFormatInfo& info = entries[index++];                                                \
        info = blank(#CODE, sizeof(Record));                                                       \
        MEMBERS                                                                                    \
        settle(info);                                                                              \
    }
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    SVERTEX_ENTRY_(CODE, SVERTEX_MEMBERS(SVERTEX_DESCRIBE_MEMBER_, NORMAL, COLOR, TEX, WEIGHT))
#define SVERTEX_FORMAT_F4(CODE, COUNT)                                                             \
    SVERTEX_ENTRY_(CODE, SVERTEX_F4_MEMBERS(SVERTEX_DESCRIBE_MEMBER_, COUNT))
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
#undef SVERTEX_ENTRY_
    }
};

const FormatTable& table()
{
    // Being local to the function, the table is built when first asked for, so lookups made during
    // static initialisation elsewhere also find it complete.
    static const FormatTable formats;
    return formats;
}

} // namespace

const sVertexFormatInfo* getVertexFormatInfo(int index)
{
    if (index < 0 || index >= VERTEX_FORMAT_COUNT)
        return nullptr;
    return &table().entries[index];
}

// Compares whole codes with case, which matters because n and N stand for different normal types.
// It scans the list from the start, so keep the result when a format is needed often.
const sVertexFormatInfo* findVertexFormatInfo(const char* code)
{
    if (!code)
        return nullptr;
    for (const sVertexFormatInfo& info : table().entries) {
        if (std::strcmp(info.code, code) == 0)
            return &info;
    }
    return nullptr;
}

} // namespace _sSerial
