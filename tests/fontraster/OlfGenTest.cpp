// The font writer against the engine: what it encodes comes back point for point, and the fuzz
// seeds it writes are what their names say.
#include "fontraster/CgOutline.h"
#include "fontraster/fFcInterpreter.h"
#include "fontraster/fFcPort.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tools/olfgen/OlfGen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Interprets one glyph's charstring as the glyph fetch does and returns the outline's points.
std::vector<tagCgPoint> interpret(const olfgen::FontSpec& spec, const olfgen::Glyph& glyph,
                                  int32_t* result)
{
    std::vector<uint8_t> cs;
    std::string error;
    // A failed encoding is reported here but does not stop the helper, so the interpreter then
    // runs on whatever bytes were written.
    EXPECT_TRUE(olfgen::encodeCharstring(spec, glyph, &cs, &error)) << error;
    tagCgOutline outline;
    // The null stands where a hint store could go, so only outline points are gathered here and
    // stem hints are left out of the comparison.
    fgOut_ct(&outline, spec.unitsPerEm, nullptr);
    fFcPort port;
    if (spec.variant == olfgen::Variant::Normal) {
        // The two codings differ in where the vertical offset enters: the normal interpreter is
        // given unitsPerEm - ascender, the 1K one is given 0.
        fFcPort_ct(&port, &outline, nullptr);
        *result = fFcInterpreterShowChar(cs.data(), int32_t(cs.size()), &port,
                                         spec.unitsPerEm - spec.ascender, spec.stemWidths);
    } else {
        fF1cPort_ct(&port, &outline, nullptr);
        *result = fF1cInterpreterShowChar(cs.data(), int32_t(cs.size()), &port, 0, spec.stemWidths);
    }
    std::vector<tagCgPoint> points;
    const tagCgPoint* p = reinterpret_cast<const tagCgPoint*>(outline.points->storage);
    // The points are copied out before fgOut_dt because p refers to the outline's own storage.
    points.assign(p, p + outline.points->base.count);
    fgOut_dt(&outline);
    return points;
}

// Cubics whose shape selects each curve opcode of the normal coding: vertical start and
// horizontal end (9), horizontal start and vertical end (10), small deltas (packed 12 to 14),
// anything else (11).
TEST(OlfGen, EveryCurveFormComesBackExactly)
{
    struct Case
    {
        const char* name;
        // All three are absolute positions with y as a stored height. The curve starts at (20, 20)
        // in every case.
        olfgen::Point c1, c2, end;
    };
    // Taken from the previous point, the packed cases step by (10,10) (10,-5) (10,15), then
    // (10,10) (30,-20) (15,30), then (10,10) (60,40) (-50,50). These just need signed fields of
    // five, six and seven bits: -16..15, -32..31, -64..63. The general case opens with (-10,180),
    // which fits none of them and is neither vertical nor horizontal. Changing a coordinate can
    // move a case to another opcode without failing the test.
    const Case cases[] = {
        {"vertical_then_horizontal", {20, 60}, {40, 80}, {90, 80}},
        {"horizontal_then_vertical", {60, 20}, {90, 40}, {90, 90}},
        {"packed_five_bits", {30, 30}, {40, 25}, {50, 40}},
        {"packed_six_bits", {30, 30}, {60, 10}, {75, 40}},
        {"packed_seven_bits", {30, 30}, {90, 70}, {40, 120}},
        {"general", {10, 200}, {200, 5}, {150, 180}},
    };
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        olfgen::FontSpec spec =
            variant == olfgen::Variant::Normal ? olfgen::normalSpec() : olfgen::oneKSpec();
        // The distance between a stored height and a font-unit y. The glyph is built with it
        // subtracted, and the expected y values below subtract it too.
        const int32_t vOff = spec.unitsPerEm - spec.ascender;
        for (const Case& c : cases) {
            olfgen::Glyph g;
            g.advance = 100;
            olfgen::Contour contour;
            // y values are given as stored heights above the em's bottom.
            auto at = [&](olfgen::Point p, bool on) { return olfgen::Point{p.x, p.y - vOff, on}; };
            contour.points = {at({20, 20}, true), at(c.c1, false), at(c.c2, false),
                              at(c.end, true)};
            g.contours.push_back(contour);
            int32_t result = -1;
            const std::vector<tagCgPoint> points = interpret(spec, g, &result);
            EXPECT_EQ(result, 0) << c.name;
            // This has to be an ASSERT, since points[1] and points[2] are read below.
            ASSERT_EQ(points.size(), 3u) << c.name; // move, the curve, the closing line
            EXPECT_EQ(points[1].type, kGlPtCubic) << c.name;
            // Outline coordinates have 6 fraction bits: a font-unit x of 60 comes back as 60 * 64
            // = 3840.
            EXPECT_EQ(points[1].c1x, c.c1.x * 64) << c.name;
            EXPECT_EQ(points[1].c1y, (c.c1.y - vOff) * 64) << c.name;
            EXPECT_EQ(points[1].c2x, c.c2.x * 64) << c.name;
            EXPECT_EQ(points[1].c2y, (c.c2.y - vOff) * 64) << c.name;
            EXPECT_EQ(points[1].x, c.end.x * 64) << c.name;
            EXPECT_EQ(points[1].y, (c.end.y - vOff) * 64) << c.name;
            EXPECT_EQ(points[2].type, kGlPtLine) << c.name;
            EXPECT_EQ(points[2].x, 20 * 64) << c.name;
        }
    }
}

TEST(OlfGen, OneKLinesLongerThanANumberAreSplitAndMovesRefused)
{
    olfgen::FontSpec spec = olfgen::oneKSpec();
    // A 1K number ends at 1023, while the sides here are 2400 and 1900 units long, so they need at
    // least three and two pieces. The start at -900 still fits in one number.
    olfgen::Glyph g = olfgen::squareGlyph('A', -900, -900, 1500, 1000);
    int32_t result = -1;
    const std::vector<tagCgPoint> points = interpret(spec, g, &result);
    EXPECT_EQ(result, 0);
    ASSERT_GE(points.size(), 5u);
    EXPECT_EQ(points[0].x, -900 * 64);
    // The contour must end exactly where it began, so the pieces of the split sides have to add up
    // without a lost unit.
    EXPECT_EQ(points.back().x, -900 * 64);
    EXPECT_EQ(points.back().y, -900 * 64);
    // The far corner is searched for rather than indexed, because its position in the list depends
    // on how many pieces the sides were cut into.
    bool reachesCorner = false;
    for (const tagCgPoint& p : points)
        reachesCorner = reachesCorner || (p.x == 1500 * 64 && p.y == 1000 * 64);
    EXPECT_TRUE(reachesCorner);
    // The start x of 1100 is past 1023. A line can be cut into shorter lines, but the opening move
    // is not, so the encoder has to refuse and name the move in its message.
    olfgen::Glyph far = olfgen::squareGlyph('B', 1100, 0, 1200, 100);
    std::vector<uint8_t> cs;
    std::string error;
    EXPECT_FALSE(olfgen::encodeCharstring(spec, far, &cs, &error));
    EXPECT_NE(error.find("move"), std::string::npos);
}

TEST(OlfGen, NumbersOfTheOneKCoding)
{
    struct Row
    {
        int32_t value;
        std::vector<uint8_t> bytes;
    };
    // The rows sit on the limits of both forms. Two nibbles hold -64..63 in seven bits under a
    // clear top bit. Three nibbles have the top bit set and eleven bits of value: 64 is 0x840,
    // -1024 is 0xC00 and 1023 is 0xBFF. finish() fills the odd last nibble with zero, which gives
    // 0x84 0x00 for 64.
    const Row rows[] = {{-64, {0x40}},
                        {63, {0x3F}},
                        {64, {0x84, 0x00}},
                        {-1024, {0xC0, 0x00}},
                        {1023, {0xBF, 0xF0}}};
    for (const Row& r : rows) {
        olfgen::NibbleWriter w;
        w.number1K(r.value);
        EXPECT_EQ(w.finish(), r.bytes) << r.value;
    }
}

TEST(OlfGen, RefusesDuplicateCodesAndBadHintClasses)
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.glyphs.push_back(olfgen::squareGlyph('A', 1, 1, 5, 5));
    spec.glyphs.push_back(olfgen::squareGlyph('A', 1, 1, 6, 6));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(olfgen::build(spec, &bytes, &error));
    // With the second 'A' gone the codes are unique again, so the next refusal tests the hint
    // class alone. 16 is the first value past the normal coding's classes 0 to 15.
    spec.glyphs.pop_back();
    spec.glyphs[0].hintClass = 16;
    EXPECT_FALSE(olfgen::build(spec, &bytes, &error));
}

#ifdef RC_OLF_CORPUS
// The seeds written by olfgen --corpus: intact fonts parse, damaged headers and tables are
// refused, damaged glyph data parses and fails per glyph.
TEST(OlfGen, FuzzSeedsAreWhatTheirNamesSay)
{
    struct Expect
    {
        const char* prefix;
        bool parses;
    };
    // No prefix begins another one, so a file name matches at most one row and the order of rows
    // does not matter.
    const Expect expects[] = {
        {"shapes_", true},
        {"dejavu_", true},
        {"truncated_", false},
        {"header_cut_", false},
        {"page_count_", false},
        {"page_offset_", false},
        {"entry_offset_", true},
        {"buffer_size_", true},
        {"units_per_em_", false},
        {"encoding_", false},
        {"name_unterminated_", true},
    };
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RC_OLF_CORPUS)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const Expect* expect = nullptr;
        for (const Expect& e : expects)
            expect = name.rfind(e.prefix, 0) == 0 ? &e : expect;
        // A seed of a new kind stops the test until it gets a row in the table.
        ASSERT_NE(expect, nullptr) << "unknown seed " << name;
        fonttest::OpenFont font(image);
        // The font object must exist even for a refused image; the refusal shows only in
        // font.result.
        ASSERT_NE(font.font, nullptr) << name;
        EXPECT_EQ(font.result == kFgErrNone, expect->parses) << name << ": " << font.result;
        ++seen;
    }
    // The exact count catches an empty or partly written directory, which the loop alone would
    // pass. It has to change along with the set of seeds.
    EXPECT_EQ(seen, 22u);
}
#endif

} // namespace
