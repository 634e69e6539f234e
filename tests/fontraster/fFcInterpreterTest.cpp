/*
 * Runs the normal and the 1K charstring interpreter over small charstrings and checks the outline,
 * stem hints, stem masks and width that come out. Charstrings are written nibble by nibble with
 * NibbleWriter, or by the olfgen encoder, and handed to an Interpretation, whose constructor does
 * the whole run. Tests then read its result, its port, and the outline and stem store it owns.
 * Coordinates and stems are stored as font units x 64, so expected values are either multiplied by
 * 64 or compared after a division. The truncation tests depend on the charstring block having no
 * spare bytes at its end.
 */
#include "fontraster/fFcInterpreter.h"

#include "fontraster/fFcPort.h"
#include "tests/fontraster/ScalerTestSupport.h"
#include "tools/olfgen/OlfGen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Named, so that the helpers of each test file stay apart in a unity build.
namespace charstringtest {

using olfgen::NibbleWriter;
using scalertest::Outline;
using scalertest::Stems;

namespace {

// Stem width table entries in font units; entry 1 makes edge hints.
const int32_t kWidths[kStemWidthTableSize] = {30,  -21, 50,  60,  70,  80,  90, 100,
                                              110, 120, 130, 140, 150, 160, 170};

// One interpretation into a fresh outline and store. The charstring is copied into a block of
// exactly its size, so that any read beyond it is caught by the address sanitizer.
struct Interpretation
{
    Outline outline;
    Stems stems;
    fFcPort port{};
    // Return value of the interpreter: 0 for a charstring that reached its end opcode, -1 for one
    // that was cut short.
    int32_t result = 0;

    // verticalOffset is in font units and is subtracted from the stated y values. Without stores
    // the port gets null for both the outline and the stem store.
    Interpretation(const std::vector<uint8_t>& bytes, bool oneK, int32_t verticalOffset = 0,
                   bool withStores = true, const int32_t* widths = kWidths)
    {
        // An empty charstring still gets a block of one byte, while the length passed on stays 0.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        tagCgOutline* o = withStores ? &outline.o : nullptr;
        ffSH* h = withStores ? &stems.s : nullptr;
        // Each coding has its own port constructor and its own interpreter, and the two have to be
        // chosen together. Both fill the same port type, so the tests read either run in the same
        // way.
        if (oneK) {
            fF1cPort_ct(&port, o, h);
            result = fF1cInterpreterShowChar(exact.get(), int32_t(bytes.size()), &port,
                                             verticalOffset, widths);
        } else {
            fFcPort_ct(&port, o, h);
            result = fFcInterpreterShowChar(exact.get(), int32_t(bytes.size()), &port,
                                            verticalOffset, widths);
        }
    }

    // Points of a contour as (type, x, y) in font units.
    std::vector<std::vector<int32_t>> contour(uint32_t c)
    {
        // Control points of curves are left out here; tests that need them read the points of the
        // outline directly.
        std::vector<std::vector<int32_t>> out;
        for (const tagCgPoint& p : outline.points(c))
            out.push_back({p.type, p.x / 64, p.y / 64});
        return out;
    }
    fStemGroup group(uint32_t i)
    {
        // Zeroed first, so that a failed read leaves an empty group to compare and not stray
        // values.
        fStemGroup g{};
        tagCArray* a = &stems.s.groups.base.base;
        EXPECT_EQ(a->vt->at(a, i, &g), 0);
        return g;
    }
};

// The start of a 1K charstring: hint class, 12-bit width, first opcode.
NibbleWriter oneKStart(uint32_t width, unsigned firstOp, unsigned hintClass = 0)
{
    // The shifts rely on nibble() writing only the low four bits: width 600 is 0x258, passed as
    // 0x2, 0x25 and 0x258 and written as 2, 5, 8. With the two nibbles of the hint class, the
    // first opcode then completes the third byte.
    NibbleWriter w;
    w.byte(hintClass);
    w.nibble(width >> 8);
    w.nibble(width >> 4);
    w.nibble(width);
    w.nibble(firstOp);
    return w;
}

// A normal charstring with `count` horizontal stems (width entry 0), a move, a mask of
// `maskNibbles` nibbles 0xA, 0xB, ..., a line and the end.
std::vector<uint8_t> stemsAndMask(unsigned count, unsigned maskNibbles)
{
    NibbleWriter w;
    w.byte(100);
    w.nibble(0);
    w.byte(count);
    // Each stem is a position byte followed by a width nibble that indexes the stem width table.
    for (unsigned i = 0; i < count; ++i) {
        w.byte(i * 2);
        w.nibble(0);
    }
    w.nibble(7);
    w.byte(10);
    w.byte(20);
    w.nibble(15);
    // The nibbles all differ, so the stored mask shows how many were taken and in which half of a
    // byte each one landed.
    for (unsigned i = 0; i < maskNibbles; ++i)
        w.nibble(0xA + i);
    w.nibble(5);
    w.byte(90);
    w.nibble(2);
    return w.finish();
}

} // namespace

TEST(NormalCharstring, OneByteReportsTheWidthAndFails)
{
    // The width is the first byte and is set before the missing opcode makes the call fail.
    Interpretation r({77}, false);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.port.width, 77);
    Interpretation empty({}, false);
    EXPECT_EQ(empty.result, -1);
    EXPECT_EQ(empty.port.width, 1000) << "nothing read, the default width stays";
}

TEST(NormalCharstring, DrawsMovesLinesAndClosesTheContour)
{
    NibbleWriter w;
    w.byte(50);
    w.nibble(7); // move to (10, 20')
    w.byte(10);
    w.byte(20);
    w.nibble(5); // line to (100, cy)
    w.byte(100);
    w.nibble(6); // line to (cx, 90')
    w.byte(90);
    w.nibble(15); // no stems: a mask of one nibble
    w.nibble(0xA);
    w.nibble(3); // move to (40, cy): closes the first contour with a line to its start
    w.byte(40);
    w.nibble(4); // move to (cx, 5'): a contour of its single move
    w.byte(5);
    w.nibble(8); // line to (60, 30')
    w.byte(60);
    w.byte(30);
    w.nibble(2);
    // The offset of 4 is taken from stated y values only: 20 becomes 16 and 90 becomes 86. An
    // opcode that states just x keeps the current y, which has already been shifted and is not
    // shifted again.
    Interpretation r(w.finish(), false, 4);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.port.width, 50);
    ASSERT_EQ(r.outline.o.contourCount, 3u);
    using P = std::vector<std::vector<int32_t>>;
    // The last point is the closing line, added by the move that follows and not by an opcode of
    // its own.
    EXPECT_EQ(r.contour(0), (P{{0, 10, 16}, {1, 100, 16}, {1, 100, 86}, {1, 10, 16}}));
    EXPECT_EQ(r.contour(1), (P{{0, 40, 86}})) << "a move after a move leaves one point";
    // The end opcode closes the open contour in the same way, with a line back to (40, 1).
    EXPECT_EQ(r.contour(2), (P{{0, 40, 1}, {1, 60, 26}, {1, 40, 1}}));
    ASSERT_EQ(r.stems.s.groups.base.base.count, 1u);
    const fStemGroup g = r.group(0);
    EXPECT_EQ(g.contour, 0);
    // The mask came after points 0 to 2, so its group starts at index 3, which the closing line
    // takes.
    EXPECT_EQ(g.point, 3) << "the mask applies from the next point on";
    // The single nibble fills the high half of the first mask byte.
    EXPECT_EQ(g.mask[0], 0xA0);
}

// A mask holds one bit per declared stem, rounded up to whole nibbles: 5 and 8 stems take 2, 9
// stems take 3. A wrong size would also shift every opcode after the mask by a nibble.
TEST(NormalCharstring, MaskSizeFollowsTheDeclaredStems)
{
    struct Case
    {
        const char* name;
        unsigned stems, nibbles;
        uint8_t byte0, byte1;
    } cases[] = {
        {"5 stems: 2 nibbles", 5, 2, 0xAB, 0x00},
        {"8 stems: 2 nibbles", 8, 2, 0xAB, 0x00},
        {"9 stems: 3 nibbles, the last in a high half", 9, 3, 0xAB, 0xC0},
    };
    for (const Case& c : cases) {
        Interpretation r(stemsAndMask(c.stems, c.nibbles), false);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.stems.s.horizontalCount, int32_t(c.stems)) << c.name;
        const fStemGroup g = r.group(0);
        EXPECT_EQ(g.mask[0], c.byte0) << c.name;
        EXPECT_EQ(g.mask[1], c.byte1) << c.name;
        // The line after the mask was read from the right nibble.
        EXPECT_EQ(r.contour(0)[1], (std::vector<int32_t>{1, 90, 20})) << c.name;
    }
}

TEST(NormalCharstring, StemsTakeTheTableTheExplicitWidthAndTheOffset)
{
    // Width nibble 15 means that an explicit width byte follows; other values pick a table entry.
    NibbleWriter w;
    w.byte(0);
    w.nibble(0); // horizontal block: stored 0 with table entry 2 (50), 40 explicit 7
    w.byte(2);
    w.byte(0);
    w.nibble(2);
    w.byte(40);
    w.nibble(15);
    w.byte(7);
    w.nibble(1); // vertical block: 12 with the edge entry (-21)
    w.byte(1);
    w.byte(12);
    w.nibble(1);
    w.nibble(2);
    // Units per em 256 and ascender 220: the vertical offset is 36.
    Interpretation r(w.finish(), false, 36);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.stems.s.horizontalCount, 2);
    ASSERT_EQ(r.stems.s.verticalCount, 1);
    // The offset moves horizontal stems only: 0 - 36 = -36 and 40 - 36 = 4, while the vertical
    // stem keeps its stated 12.
    EXPECT_EQ(r.stems.s.stems[0].position, -36 * 64) << "stored 0 lies at y = -36";
    EXPECT_EQ(r.stems.s.stems[0].width, 50 * 64);
    EXPECT_EQ(r.stems.s.stems[1].position, 4 * 64);
    EXPECT_EQ(r.stems.s.stems[1].width, 7 * 64);
    // Vertical stems are stored after the horizontal ones, hence index 2. The edge entry's
    // negative width is added to the position: 768 - 1344 = -576, which is -9 units.
    EXPECT_EQ(r.stems.s.stems[2].position, 12 * 64 - 1344) << "an edge hint lies 21 units lower";
    EXPECT_EQ(r.stems.s.stems[2].width, -1344);
}

TEST(NormalCharstring, PackedAndShortCurves)
{
    NibbleWriter w;
    w.byte(0);
    w.nibble(7);
    w.byte(100);
    w.byte(100);
    // A packed curve states its first control point in two bytes. Four biased fields follow, x and
    // y of the second control point and then of the end, each relative to the point before. Here
    // 32 stands for 0: (120, 110) plus (0, -32) gives (120, 78), and (-32, -32) more gives (88,
    // 46).
    w.nibble(13); // packed, 6-bit fields 32, 0, 0, 0: deltas 0, -32, -32, -32
    w.byte(120);
    w.byte(110);
    for (unsigned n : {8, 0, 0, 0, 0, 0})
        w.nibble(n);
    // The same layout with 7-bit fields and a bias of 64. The end at y = 59 - 64 = -5 shows that
    // deltas can reach below the range of a coordinate byte.
    w.nibble(12); // packed, 7-bit fields 65, 63, 64, 0: deltas 1, -1, 0, -64
    w.byte(50);
    w.byte(60);
    // 1000001 0111111 1000000 0000000 as 7 nibbles
    for (unsigned n : {0x8, 0x2, 0xF, 0xE, 0x0, 0x0, 0x0})
        w.nibble(n);
    // Short curves leave out the coordinates they share with a neighbouring point. Here the first
    // control point keeps the current x, and the end repeats y2.
    w.nibble(9); // y1 x2 y2 x3: (cx, y1), (x2, y2), (x3, y2)
    for (unsigned b : {10, 20, 30, 40})
        w.byte(b);
    // The counterpart of opcode 9: the first control point keeps the current y, and the end
    // repeats x2.
    w.nibble(10); // x1 x2 y2 y3: (x1, cy), (x2, y2), (x2, y3)
    for (unsigned b : {11, 21, 31, 41})
        w.byte(b);
    // The full form states all six coordinates as absolute bytes: both control points, then the
    // end.
    w.nibble(11);
    for (unsigned b : {1, 2, 3, 4, 5, 6})
        w.byte(b);
    w.nibble(2);
    Interpretation r(w.finish(), false);
    ASSERT_EQ(r.result, 0);
    const std::vector<tagCgPoint> p = r.outline.points(0);
    ASSERT_GE(p.size(), 6u);
    const int32_t expected[][6] = {
        {120, 110, 120, 78, 88, 46}, // c1, c2, end of the packed 6-bit curve
        {50, 60, 51, 59, 51, -5},    // the 7-bit one
        {51, 10, 20, 30, 40, 30},    // op 9 from (51, -5)
        {11, 30, 21, 31, 21, 41},    // op 10 from (40, 30)
        {1, 2, 3, 4, 5, 6},          // op 11
    };
    for (int32_t i = 0; i < 5; ++i) {
        // Point 0 is the opening move, so curve i is stored at index i + 1.
        const tagCgPoint& q = p[size_t(i) + 1];
        EXPECT_EQ(q.type, kGlPtCubic) << "curve " << i;
        const int32_t got[6] = {q.c1x / 64, q.c1y / 64, q.c2x / 64, q.c2y / 64, q.x / 64, q.y / 64};
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], expected[i][k]) << "curve " << i << " value " << k;
    }
}

TEST(NormalCharstring, IgnoresWhatFollowsTheEnd)
{
    std::vector<uint8_t> bytes = stemsAndMask(1, 1);
    // The run without the extra bytes gives the point count to compare with.
    const size_t points = Interpretation(bytes, false).outline.points(0).size();
    bytes.push_back(0x78);
    bytes.push_back(0x12);
    Interpretation r(bytes, false);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.outline.o.contourCount, 1u);
    EXPECT_EQ(r.outline.points(0).size(), points);
}

TEST(NormalCharstring, EveryTruncationFailsWithoutReadingBeyond)
{
    NibbleWriter w;
    w.byte(60);
    w.nibble(0);
    w.byte(2);
    w.byte(10);
    w.nibble(15);
    w.byte(30);
    w.byte(50);
    w.nibble(3);
    w.nibble(1);
    w.byte(1);
    w.byte(40);
    w.nibble(4);
    w.nibble(7);
    w.byte(1);
    w.byte(2);
    w.nibble(15);
    w.nibble(0xF);
    w.nibble(12);
    for (int32_t i = 0; i < 9; ++i)
        w.nibble(unsigned(i));
    w.nibble(11);
    for (int32_t i = 0; i < 6; ++i)
        w.byte(unsigned(i * 9));
    w.nibble(2);
    const std::vector<uint8_t> full = w.finish();
    ASSERT_EQ(Interpretation(full, false).result, 0);
    // The loop starts at 0, so an empty charstring is tried as well.
    for (size_t n = 0; n < full.size(); ++n) {
        Interpretation r(std::vector<uint8_t>(full.begin(), full.begin() + long(n)), false);
        EXPECT_EQ(r.result, -1) << "cut after " << n << " bytes";
    }
}

TEST(NormalCharstring, MoreThanSixtyFourStemsAreDroppedAndTheirMaskBitsSkipped)
{
    // 40 horizontal and 30 vertical stems: the store keeps 64, the mask has 18 nibbles, of
    // which the buffer keeps 16; the opcode after the mask is read where it lies.
    NibbleWriter w;
    w.byte(0);
    for (unsigned block = 0; block < 2; ++block) {
        // 40 + 30 = 70 stems need 70 / 4, rounded up to 18 mask nibbles. Of the vertical stems
        // only 64 - 40 = 24 still fit.
        const unsigned count = block == 0 ? 40 : 30;
        w.nibble(block);
        w.byte(count);
        for (unsigned i = 0; i < count; ++i) {
            w.byte(i);
            w.nibble(0);
        }
    }
    w.nibble(7);
    w.byte(1);
    w.byte(1);
    w.nibble(15);
    // The two surplus nibbles differ from the rest, so they would show if they reached the mask
    // buffer. 5 is also the line opcode: a mask that ended after 16 nibbles would draw a line to x
    // = 0x55 = 85 and not to 9.
    for (unsigned i = 0; i < 18; ++i)
        w.nibble(i < 16 ? 0xF : 0x5);
    w.nibble(5);
    w.byte(9);
    w.nibble(2);
    Interpretation r(w.finish(), false);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.stems.s.horizontalCount, 40);
    EXPECT_EQ(r.stems.s.verticalCount, 24);
    const fStemGroup g = r.group(0);
    for (int32_t i = 0; i < kStemMaskBytes; ++i)
        EXPECT_EQ(g.mask[i], 0xFF) << "byte " << i;
    EXPECT_EQ(r.contour(0)[1], (std::vector<int32_t>{1, 9, 1}));
}

TEST(NormalCharstring, PortWithoutStoresStillCounts)
{
    // Both stores are null here, yet the charstring is read to its end and the port keeps its own
    // counts.
    Interpretation r(stemsAndMask(3, 1), false, 0, false);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.port.contour, 1) << "one contour opened and closed";
    EXPECT_EQ(r.port.drawn, 1);
    EXPECT_EQ(r.port.open, 0);
}

TEST(OneKCharstring, ShortDataReportsWidthZero)
{
    // The hint class and the 12-bit width need five nibbles and two bytes hold only four. The
    // width becomes 0 here, where an empty normal charstring leaves the default of 1000.
    Interpretation r({1, 2}, true);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.port.width, 0);
}

TEST(OneKCharstring, WidthsOfTwelveBits)
{
    // Widths below 0x400 stand as they are. From 0x400 to 0x7FF, 0x800 is subtracted: 0x7FF gives
    // -1. From 0x800 on, 0x1000 is subtracted: 0xBFF is 3071 - 4096 = -1025. That gives -1024 two
    // codes, 0x400 and 0xC00.
    struct Case
    {
        uint32_t w;
        int32_t expected;
    } cases[] = {{0x000, 0},     {0x3FF, 1023},  {0x400, -1024}, {0x7FF, -1},
                 {0x800, -2048}, {0xBFF, -1025}, {0xC00, -1024}, {0x123, 0x123}};
    for (const Case& c : cases) {
        // Opcode 2 ends the charstring straight after the width, and the nibble after it is
        // ignored.
        NibbleWriter w = oneKStart(c.w, 2);
        w.nibble(0);
        Interpretation r(w.finish(), true);
        EXPECT_EQ(r.result, 0) << std::hex << c.w;
        EXPECT_EQ(r.port.width, c.expected) << std::hex << c.w;
    }
}

TEST(OneKCharstring, NumbersOfTwoAndThreeNibbles)
{
    // A first nibble below 8 starts a 7-bit two's complement number of two nibbles: 0x40 is 64 -
    // 128 = -64. Otherwise a third nibble follows and the low 11 bits count: 8 4 0 leaves 0x040 =
    // 64, and C 0 0 leaves 0x400, which is 1024 - 2048 = -1024.
    struct Case
    {
        const char* name;
        std::vector<unsigned> nibbles;
        int32_t value;
    } cases[] = {
        {"0x40", {4, 0}, -64},         {"0x3F", {3, 0xF}, 63},           {"8 4 0", {8, 4, 0}, 64},
        {"C 0 0", {0xC, 0, 0}, -1024}, {"B F F", {0xB, 0xF, 0xF}, 1023}, {"7F", {7, 0xF}, -1},
    };
    for (const Case& c : cases) {
        // The first move starts from the origin, so the x of the point is the decoded number
        // itself.
        NibbleWriter w = oneKStart(500, 3); // move by (n, 0)
        for (unsigned n : c.nibbles)
            w.nibble(n);
        w.nibble(2);
        Interpretation r(w.finish(), true);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.outline.at(0, 0).x, c.value * 64) << c.name;
    }
}

TEST(OneKCharstring, DrawsRelativeToTheCurrentPoint)
{
    // In this coding every operand is a step from the current point, and stem positions and
    // explicit widths are signed numbers of two or three nibbles.
    NibbleWriter w = oneKStart(600, 1, 9); // vertical stems first
    w.byte(1);
    w.number1K(100);
    w.nibble(15);
    w.number1K(-300);
    w.nibble(7); // move by (100, 200)
    w.number1K(100);
    w.number1K(200);
    w.nibble(5); // line by (50, 0)
    w.number1K(50);
    w.nibble(6); // line by (0, -20)
    w.number1K(-20);
    w.nibble(8);
    w.number1K(-5);
    w.number1K(7);
    w.nibble(9); // curve by (0, a), (b, c), (d, 0)
    for (int32_t v : {10, 20, 30, 40})
        w.number1K(v);
    w.nibble(10); // curve by (a, 0), (b, c), (0, d)
    for (int32_t v : {1, 2, 3, 4})
        w.number1K(v);
    w.nibble(11);
    for (int32_t v : {-1, -2, -3, -4, -5, -6})
        w.number1K(v);
    w.nibble(4); // move by (0, 1000): closes the first contour back to (100, 200)
    w.number1K(1000);
    w.nibble(2);
    Interpretation r(w.finish(), true);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.port.width, 600);
    ASSERT_EQ(r.stems.s.verticalCount, 1);
    // An explicit negative width leaves the position where it was stated, unlike the edge entry of
    // the table in the normal coding.
    EXPECT_EQ(r.stems.s.stems[0].position, 100 * 64);
    EXPECT_EQ(r.stems.s.stems[0].width, -300 * 64);
    using P = std::vector<std::vector<int32_t>>;
    EXPECT_EQ(r.contour(0), (P{{0, 100, 200},
                               {1, 150, 200},
                               {1, 150, 180},
                               {1, 145, 187},
                               {2, 205, 227},
                               {2, 208, 234},
                               {2, 199, 222},
                               {1, 100, 200}}));
    // The steps of a curve build on each other: from (145, 187), (0, 10) gives (145, 197), (20,
    // 30) gives (165, 227), and (40, 0) gives the end (205, 227).
    const tagCgPoint& c = r.outline.at(0, 4);
    EXPECT_EQ(c.c1x / 64, 145);
    EXPECT_EQ(c.c1y / 64, 197);
    EXPECT_EQ(c.c2x / 64, 165);
    EXPECT_EQ(c.c2y / 64, 227);
    // The closing line back to (100, 200) does not become the current point: the move starts from
    // the curve's end, (199, 222), and 222 + 1000 = 1222.
    EXPECT_EQ(r.contour(1), (P{{0, 199, 1222}})) << "the move is from the last stated point";
}

TEST(OneKCharstring, TruncatedOperandsReadAsZeroAndFail)
{
    // A line whose three-nibble number is cut: the line is still drawn, by 0.
    NibbleWriter w = oneKStart(10, 7);
    w.number1K(5);
    w.number1K(6);
    w.nibble(5);
    // A nibble of 8 announces a three-nibble number, and the data stops there.
    w.nibble(8);
    Interpretation r(w.finish(), true);
    EXPECT_EQ(r.result, -1);
    using P = std::vector<std::vector<int32_t>>;
    EXPECT_EQ(r.contour(0), (P{{0, 5, 6}, {1, 5, 6}}));

    // A stem whose width nibble is missing: reported with table entry 0, then -1.
    NibbleWriter s = oneKStart(10, 0);
    // Three stems are declared but only two positions follow, and just those two are stored
    // although the call fails.
    s.byte(3);
    s.number1K(20);
    s.nibble(3);
    s.number1K(44);
    Interpretation t(s.finish(), true);
    EXPECT_EQ(t.result, -1);
    ASSERT_EQ(t.stems.s.horizontalCount, 2);
    EXPECT_EQ(t.stems.s.stems[0].width, 60 * 64);
    EXPECT_EQ(t.stems.s.stems[1].position, 44 * 64);
    EXPECT_EQ(t.stems.s.stems[1].width, 30 * 64);

    // A count cut off by the end fails at once.
    NibbleWriter c = oneKStart(10, 1);
    c.nibble(4);
    Interpretation u(c.finish(), true);
    EXPECT_EQ(u.result, -1);
    EXPECT_EQ(u.stems.s.verticalCount, 0);
}

TEST(OneKCharstring, TruncatedMaskKeepsItsEarlierBytes)
{
    NibbleWriter w = oneKStart(10, 0);
    w.byte(9); // 9 stems: masks of 3 nibbles
    for (int32_t i = 0; i < 9; ++i) {
        w.number1K(i * 10);
        w.nibble(0);
    }
    w.nibble(7);
    w.number1K(1);
    w.number1K(1);
    // 12 is the mask opcode of this coding; the normal coding uses 15 for it and 12 for a packed
    // curve.
    w.nibble(12);
    for (unsigned n : {1, 2, 3})
        w.nibble(n);
    w.nibble(5);
    w.number1K(4);
    w.nibble(12);
    w.nibble(0xE); // the second mask ends after one nibble
    std::vector<uint8_t> bytes = w.finish();
    Interpretation r(bytes, true);
    EXPECT_EQ(r.result, -1);
    ASSERT_EQ(r.stems.s.groups.base.base.count, 2u);
    // The nibbles 1, 2, 3 fill the mask from the high half of its first byte on: 0x12, then 0x30.
    EXPECT_EQ(r.group(0).mask[0], 0x12);
    EXPECT_EQ(r.group(0).mask[1], 0x30);
    // The mask buffer is carried over from one mask to the next. The cut mask replaces 0x12 by
    // 0xE0 and is still added as a group, with 0x30 left over from the first mask.
    EXPECT_EQ(r.group(1).mask[0], 0xE0) << "its first nibble is new";
    EXPECT_EQ(r.group(1).mask[1], 0x30) << "the byte it did not reach stays";
    // The move and the line before this mask are points 0 and 1.
    EXPECT_EQ(r.group(1).point, 2);
}

TEST(OneKCharstring, EveryTruncationFailsWithoutReadingBeyond)
{
    olfgen::FontSpec spec = olfgen::oneKSpec();
    olfgen::Glyph g = olfgen::stemsGlyph('H', {100, 500}, 80, 0, 700, true);
    g.contours.push_back(olfgen::curveGlyph('o', 300, 300, 150).contours[0]);
    std::vector<uint8_t> full;
    std::string error;
    ASSERT_TRUE(olfgen::encodeCharstring(spec, g, &full, &error)) << error;
    // The whole charstring has to succeed first; otherwise the cuts below would fail for some
    // other reason and prove nothing about truncation.
    ASSERT_EQ(Interpretation(full, true).result, 0);
    for (size_t n = 0; n < full.size(); ++n) {
        Interpretation r(std::vector<uint8_t>(full.begin(), full.begin() + long(n)), true);
        EXPECT_EQ(r.result, -1) << "cut after " << n << " bytes";
    }
}

TEST(Charstring, WriterGlyphsRoundTripInBothCodings)
{
    struct Case
    {
        const char* name;
        olfgen::FontSpec spec;
        int32_t verticalOffset;
    } cases[] = {
        {"normal", olfgen::normalSpec(), 256 - 220},
        {"1K", olfgen::oneKSpec(), 0},
    };
    for (const Case& c : cases) {
        olfgen::Glyph g = olfgen::counterGlyph('O', 20, 10, 200, 190, 30);
        // Each stem is a position and a width in font units. The outer ones match the glyph's far
        // edges less its stroke: 190 - 30 = 160 and 200 - 30 = 170.
        g.hstems = {{10, 30}, {160, 30}};
        g.vstems = {{20, 30}, {170, 30}};
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(olfgen::encodeCharstring(c.spec, g, &bytes, &error)) << c.name << error;
        // The width table must come from the same spec as the encoding, because a width nibble
        // means nothing without the table it indexes.
        Interpretation r(bytes, c.spec.variant == olfgen::Variant::OneK, c.verticalOffset, true,
                         c.spec.stemWidths);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.port.width, g.advance) << c.name;
        ASSERT_EQ(r.outline.o.contourCount, g.contours.size()) << c.name;
        for (uint32_t k = 0; k < g.contours.size(); ++k) {
            const std::vector<tagCgPoint> p = r.outline.points(k);
            const std::vector<olfgen::Point>& src = g.contours[k].points;
            ASSERT_EQ(p.size(), src.size() + 1) << c.name << ": a move, lines, the closing line";
            for (size_t i = 0; i <= src.size(); ++i) {
                // The index wraps at i == src.size(), so the last stored point, the closing line,
                // is compared with the first corner.
                const olfgen::Point& q = src[i % src.size()];
                EXPECT_EQ(p[i].type, i == 0 ? kGlPtMove : kGlPtLine) << c.name;
                EXPECT_EQ(p[i].x, q.x * 64) << c.name << " contour " << k << " point " << i;
                EXPECT_EQ(p[i].y, q.y * 64) << c.name << " contour " << k << " point " << i;
            }
        }
        ASSERT_EQ(r.stems.s.horizontalCount, 2) << c.name;
        ASSERT_EQ(r.stems.s.verticalCount, 2) << c.name;
        // With two stems in each direction, index 1 is the second horizontal stem and index 3 the
        // second vertical one.
        EXPECT_EQ(r.stems.s.stems[1].position, 160 * 64) << c.name;
        EXPECT_EQ(r.stems.s.stems[3].width, 30 * 64) << c.name;
    }
}

} // namespace charstringtest
