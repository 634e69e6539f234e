// The compiled vertex records against the layout rule: members follow the letters of the code
// with no gap, each of a fixed width.

#include "engine/vertex/sVertex.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "tests/engine/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using _sSerial::sVertexFormatInfo;
using streamtest::Bytes;
using streamtest::makeOperator;
using streamtest::written;

namespace {

// Offsets and widths are indexed by the member numbers of sVertexFormatInfo. An absent member has
// offset -1 and width 0. The two arrays hold no values until layoutOf fills them.
struct Expected
{
    int offset[sVertexFormatInfo::MEMBER_COUNT];
    int width[sVertexFormatInfo::MEMBER_COUNT];
    int size = 0;
};

// Appends a member at the current end, so size is both the total so far and the next free offset.
// The order of the calls is the order in memory: for PnCT, 12, 8, 4 and 8 bytes land at 0, 12, 20
// and 24.
void add(Expected& e, int member, int width)
{
    e.offset[member] = e.size;
    e.width[member] = width;
    e.size += width;
}

// The layout of a vertex code from its letters alone; false for a text that is no vertex code.
bool layoutOf(const std::string& code, Expected& e)
{
    for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m)
        e.offset[m] = -1, e.width[m] = 0;
    e.size = 0;
    // The F4x codes stand outside the letter grammar: the digit is the number of 16-byte elements.
    // F4x3 puts them at 0, 16 and 32, for a size of 48.
    if (code.size() == 4 && code.compare(0, 3, "F4x") == 0 && code[3] >= '1' && code[3] <= '4') {
        for (int k = 0; k < code[3] - '0'; ++k)
            add(e, sVertexFormatInfo::ELEMENT0 + k, 16);
        return true;
    }
    size_t i = 0;
    // Consumes text if the code continues with it, and otherwise leaves the position alone so the
    // next alternative can be tried. At the end of the code the compare sees an empty rest, which
    // matches none of the texts.
    auto take = [&](const char* text) {
        const size_t n = std::strlen(text);
        if (code.compare(i, n, text) != 0)
            return false;
        i += n;
        return true;
    };
    if (!take("P"))
        return false;
    add(e, sVertexFormatInfo::POSITION, 12);
    bool tangent = false;
    if (take("N"))
        add(e, sVertexFormatInfo::NORMAL, 12);
    else if (take("n"))
        add(e, sVertexFormatInfo::NORMAL, 8);
    else if (take("B"))
        add(e, sVertexFormatInfo::NORMAL, 12), add(e, sVertexFormatInfo::TANGENT, 16),
            tangent = true;
    else if (take("b"))
        add(e, sVertexFormatInfo::NORMAL, 8), add(e, sVertexFormatInfo::TANGENT, 8), tangent = true;
    if (take("C"))
        add(e, sVertexFormatInfo::COLOR, 4);
    bool texture = false;
    // T2 has to be tried before T: a T taken first would leave the 2 behind, and the code would be
    // rejected at the end.
    if (take("T2"))
        add(e, sVertexFormatInfo::TEXCOORD0, 8), add(e, sVertexFormatInfo::TEXCOORD1, 8),
            texture = true;
    else if (take("T"))
        add(e, sVertexFormatInfo::TEXCOORD0, 8), texture = true;
    if (take("W2"))
        add(e, sVertexFormatInfo::WEIGHT0, 4);
    else if (take("W4"))
        add(e, sVertexFormatInfo::WEIGHT0, 4), add(e, sVertexFormatInfo::WEIGHT1, 4);
    // Leftover letters make the code invalid, as in PX, where only P is consumed. A tangent also
    // needs a texture coordinate: PB is refused, PBT accepted.
    return i == code.size() && (!tangent || texture);
}

// Every code the formation rule allows, built apart from the format list.
std::set<std::string> allCodes()
{
    std::set<std::string> codes;
    for (const char* normal : {"", "N", "n", "B", "b"})
        for (const char* colour : {"", "C"})
            for (const char* texture : {"", "T", "T2"})
                for (const char* weights : {"", "W2", "W4"}) {
                    // Leaves out tangent formats without texture coordinates. Indexing the empty
                    // strings is fine, as it reads their terminating zero.
                    if ((normal[0] == 'B' || normal[0] == 'b') && !texture[0])
                        continue;
                    codes.insert(std::string("P") + normal + colour + texture + weights);
                }
    for (const char* f : {"F4x1", "F4x2", "F4x3", "F4x4"})
        codes.insert(f);
    return codes;
}

TEST(VertexFormat, TheListHoldsExactlyTheCodesOfTheRule)
{
    const std::set<std::string> expected = allCodes();
    // Three normal choices without tangent times 2 colours, 3 textures and 3 weights give 54. The
    // two with tangent have only 2 textures left and give 24. With the four F4x codes that makes
    // 82.
    ASSERT_EQ(expected.size(), 82u);
    std::set<std::string> listed;
    for (int i = 0; i < _sSerial::VERTEX_FORMAT_COUNT; ++i) {
        const sVertexFormatInfo* info = _sSerial::getVertexFormatInfo(i);
        ASSERT_NE(info, nullptr);
        // The insert result is checked because a set would silently swallow a repeated code, and
        // the comparison below would still pass.
        EXPECT_TRUE(listed.insert(info->code).second) << "listed twice: " << info->code;
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(_sSerial::getVertexFormatInfo(-1), nullptr);
    EXPECT_EQ(_sSerial::getVertexFormatInfo(_sSerial::VERTEX_FORMAT_COUNT), nullptr);
    EXPECT_EQ(_sSerial::findVertexFormatInfo("PX"), nullptr);
    EXPECT_EQ(_sSerial::findVertexFormatInfo(nullptr), nullptr);
}

TEST(VertexFormat, EveryRecordFollowsTheLayoutRule)
{
    // The start values lie outside the possible sizes. The ends are P with 12 bytes and PBCT2W4
    // with 12 + 12 + 16 + 4 + 16 + 8 = 68, above F4x4 with 64.
    int smallest = 1000, largest = 0;
    for (int i = 0; i < _sSerial::VERTEX_FORMAT_COUNT; ++i) {
        const sVertexFormatInfo& info = *_sSerial::getVertexFormatInfo(i);
        SCOPED_TRACE(info.code);
        Expected e;
        ASSERT_TRUE(layoutOf(info.code, e));
        EXPECT_EQ(info.recordSize, e.size);
        // A multiple of 4 keeps the 32-bit values of every following record aligned when records
        // lie back to back.
        EXPECT_EQ(info.recordSize % 4, 0);
        for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
            EXPECT_EQ(info.offset[m], e.offset[m]) << "member " << m;
            EXPECT_EQ(info.width[m], e.width[m]) << "member " << m;
        }
        smallest = std::min(smallest, info.recordSize);
        largest = std::max(largest, info.recordSize);
    }
    EXPECT_EQ(smallest, 12);
    EXPECT_EQ(largest, 68);
}

// A few rows as the format documents them, against the rule's own arithmetic.
TEST(VertexFormat, DocumentedRows)
{
    struct Row
    {
        const char* code;
        int position, normal, tangent, color, tex0, tex1, weight0, weight1, size;
    };
    const Row rows[] = {
        {"P", 0, -1, -1, -1, -1, -1, -1, -1, 12},
        {"PnCT", 0, 12, -1, 20, 24, -1, -1, -1, 32},
        {"PBT", 0, 12, 24, -1, 40, -1, -1, -1, 48},
        {"PbCT2W4", 0, 12, 20, 28, 32, 40, 48, 52, 56},
        {"PBCT2W4", 0, 12, 24, 40, 44, 52, 60, 64, 68},
        {"PCW2", 0, -1, -1, 12, -1, -1, 16, -1, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const sVertexFormatInfo* info = _sSerial::findVertexFormatInfo(row.code);
        ASSERT_NE(info, nullptr);
        // The order here must match the first eight member numbers of sVertexFormatInfo, since the
        // loop uses one index for both arrays.
        const int want[] = {row.position, row.normal, row.tangent, row.color,
                            row.tex0,     row.tex1,   row.weight0, row.weight1};
        for (int m = 0; m < 8; ++m)
            EXPECT_EQ(info->offset[m], want[m]) << "member " << m;
        EXPECT_EQ(info->recordSize, row.size);
    }
    // The sizes of the structs themselves are checked too, so padding added between or after
    // members would be noticed.
    EXPECT_EQ(sizeof(_sSerial::_sVertexPnCT), 32u);
    EXPECT_EQ(sizeof(_sSerial::_sVertexF4x3), 48u);
    EXPECT_EQ(_sSerial::findVertexFormatInfo("F4x3")->offset[sVertexFormatInfo::ELEMENT2], 32);
}

// The scalar widths that a block of records is read by: every scalar of every member in memory
// order, 16 bits for the packed normals and tangents and 32 bits for everything else.
TEST(VertexFormat, ScalarWidthsFollowTheMembers)
{
    for (int i = 0; i < _sSerial::VERTEX_FORMAT_COUNT; ++i) {
        const sVertexFormatInfo& info = *_sSerial::getVertexFormatInfo(i);
        SCOPED_TRACE(info.code);
        Expected e;
        ASSERT_TRUE(layoutOf(info.code, e));
        const std::string code = info.code;
        const bool packed = code.find_first_of("nb") != std::string::npos;
        std::vector<int> want;
        // The loop steps from member to member by width and has no increment of its own. The
        // assertion on member must stay ahead of the width lookup: it stops at a gap before -1 is
        // used as an index.
        for (int at = 0; at < e.size;) {
            int member = -1;
            for (int m = 0; m < sVertexFormatInfo::MEMBER_COUNT; ++m) {
                if (e.width[m] > 0 && e.offset[m] == at)
                    member = m;
            }
            ASSERT_GE(member, 0) << "gap at byte " << at;
            const bool shortMember =
                packed
                && (member == sVertexFormatInfo::NORMAL || member == sVertexFormatInfo::TANGENT);
            const int unit = shortMember ? 2 : 4;
            // A member contributes one entry per scalar: in PnCT the 12-byte position gives three
            // 4s and the packed 8-byte normal four 2s.
            want.insert(want.end(), static_cast<size_t>(e.width[member] / unit), unit);
            at += e.width[member];
        }
        ASSERT_TRUE(info.streamIsLayout);
        const std::vector<int> got(info.scalarWidth, info.scalarWidth + info.scalarCount);
        EXPECT_EQ(got, want);
    }
    const sVertexFormatInfo& pnct = *_sSerial::findVertexFormatInfo("PnCT");
    EXPECT_EQ(std::vector<int>(pnct.scalarWidth, pnct.scalarWidth + pnct.scalarCount),
              (std::vector<int>{4, 4, 4, 2, 2, 2, 2, 4, 4, 4}));
}

// Since 7 is odd, the bytes repeat only after 256 steps, so within a record of at most 68 bytes no
// two are equal and any misplaced byte is found.
template <class R>
R patterned(unsigned char seed)
{
    R record;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + 7 * i); // no float in it is a signalling NaN
    return record;
}

template <class R>
void checkRoundTrip(const char* code)
{
    SCOPED_TRACE(code);
    const R source = patterned<R>(0x21);
    for (bool big : {false, true}) {
        auto out = makeOperator(big);
        *out << source;
        const Bytes bytes = written(*out);
        ASSERT_EQ(bytes.size(), sizeof(R));
        if (!big) { // little-endian stream image = memory image on this host
            EXPECT_EQ(std::memcmp(bytes.data(), &source, sizeof(R)), 0);
        }
        // The target starts with a different pattern: each of its bytes is 0x6F above the
        // source's, modulo 256, so a byte the reader skips cannot match by chance.
        R target = patterned<R>(0x90);
        morvane::MemoryStream stream;
        stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        auto in = makeOperator(big);
        in->setInputStream(&stream);
        *in >> target;
        EXPECT_EQ(std::memcmp(&target, &source, sizeof(R)), 0) << (big ? "big" : "little");
    }
}

TEST(VertexFormat, EveryRecordRoundTripsInBothByteOrders)
{
// Both macros must be defined before the list is included, as each of its entries expands to one
// checkRoundTrip call. Only the code is used; a format added to the list is tested without a
// change here.
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    checkRoundTrip<_sSerial::_sVertex##CODE>(#CODE);
#define SVERTEX_FORMAT_F4(CODE, COUNT) checkRoundTrip<_sSerial::_sVertex##CODE>(#CODE);
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
}

TEST(VertexFormat, BigEndianStreamReversesEachValueByItself)
{
    _sSerial::_sVertexPnCT v;
    v.position = {1.0f, 2.0f, 3.0f};
    // 0x0102 has two different bytes, so a swap inside the last component would show; -2 is FF FE
    // in big-endian order.
    v.normal = {1, -2, 3, 0x0102};
    v.color = 0x11223344u;
    v.texCoord0 = {0.5f, -1.0f};
    auto out = makeOperator(true);
    *out << v;
    const Bytes bytes = written(*out);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    // The normal is four 16-bit values, each reversed alone. Reversing the 8 bytes as one or two
    // larger units would also change the order of the components.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20),
              (Bytes{0x00, 0x01, 0xFF, 0xFE, 0x00, 0x03, 0x01, 0x02}));
    // The colour goes out as one 32-bit number, high byte first, and not as four separate bytes in
    // memory order.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 24), (Bytes{0x11, 0x22, 0x33, 0x44}));
    // Bytes 28 to 31 are the second texture coordinate, -1.0f, whose bits are BF800000.
    EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.begin() + 32), (Bytes{0xBF, 0x80, 0x00, 0x00}));
}

} // namespace
