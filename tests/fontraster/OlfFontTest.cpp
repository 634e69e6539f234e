// Olf font files of both variants, written by tools/olfgen, read as the text layer reads them.
#include "fontraster/CfGlyphData.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CsScaler.h"
#include "fontraster/FcChar.h"
#include "fontraster/OlfFont.h"
#include "fontraster/ffSH.h"
#include "tests/fontraster/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fonttest::buildFont;
using fonttest::FailingAllocator;
using fonttest::OpenFont;

// Glyphs over three pages, so that indices run across pages in code order.
olfgen::FontSpec threePageSpec(olfgen::Variant variant)
{
    olfgen::FontSpec spec =
        variant == olfgen::Variant::Normal ? olfgen::normalSpec() : olfgen::oneKSpec();
    spec.headerValue = 0x12345678;
    spec.name = "Test Face";
    spec.notice = "notice text";
    // A sixteenth of the em, rounded down: 16 for the 256-unit em, 62 for the 1000-unit em. Tests
    // that check coordinates derive the same u from the spec.
    const int32_t u = spec.unitsPerEm / 16;
    olfgen::Glyph a = olfgen::squareGlyph('A', 2 * u, 0, 12 * u, 10 * u, 14 * u);
    a.hintClass = 5;
    // O is added before H on purpose of order: the index test expects H at 2 and O at 3, so
    // indices must follow the codes and not the order of insertion.
    spec.glyphs.push_back(a);
    spec.glyphs.push_back(olfgen::counterGlyph('B', 2 * u, 0, 12 * u, 10 * u, 2 * u));
    spec.glyphs.push_back(olfgen::curveGlyph('O', 7 * u, 5 * u, 5 * u));
    olfgen::Glyph h = olfgen::stemsGlyph('H', {2 * u, 10 * u}, 2 * u, 0, 10 * u, true);
    h.hintClass = 9;
    spec.glyphs.push_back(h);
    // These three codes lie on pages 0x30 and 0x82 (the high byte of the code). Page 0 holds
    // indices 0 to 3, page 0x30 index 4 and page 0x82 indices 5 and 6.
    spec.glyphs.push_back(olfgen::squareGlyph(0x3042, u, 0, 14 * u, 12 * u));
    spec.glyphs.push_back(olfgen::squareGlyph(0x8201, u, 0, 4 * u, 4 * u));
    spec.glyphs.push_back(olfgen::squareGlyph(0x8205, u, 0, 5 * u, 5 * u));
    return spec;
}

// One row per variant: the suffix of the test's name, the variant to write, and the encoding index
// under which a Unicode font of that variant answers. The two variants use different indices, so
// tests take it from here.
struct VariantCase
{
    const char* name;
    olfgen::Variant variant;
    int32_t unicodeIndex;
};

const VariantCase kVariants[] = {
    {"normal", olfgen::Variant::Normal, kEncodingUnicode},
    {"oneK", olfgen::Variant::OneK, kEncodingUnicode1K},
};

class OlfVariant : public ::testing::TestWithParam<VariantCase>
{};

TEST_P(OlfVariant, ParsesHeaderNameAndNativeEncoding)
{
    const std::vector<uint8_t> image = buildFont(threePageSpec(GetParam().variant));
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    char name[kFontNameSize];
    EXPECT_EQ(font->vt->GetFontName(&font.font->base, name), 0);
    EXPECT_STREQ(name, "Test Face");
    EXPECT_STREQ(font->notice, "notice text");
    EXPECT_EQ(font->headerValue, 0x12345678u);
    EXPECT_EQ(font->nativeEncoding, GetParam().unicodeIndex);
    EXPECT_EQ(font->scriptCode, 0);
    ASSERT_NE(font->glyphData, nullptr);
    // The count covers the whole font: four glyphs on page 0, one on page 0x30 and two on page
    // 0x82.
    EXPECT_EQ(font->glyphData->base.glyphCount, 7);
    EXPECT_EQ(font->glyphData->unitsPerEm,
              GetParam().variant == olfgen::Variant::Normal ? 256 : 1000);
    // Only the font's own encoding is answered.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(font->vt->HasEncoding(&font.font->base, index),
                  index == GetParam().unicodeIndex ? 1 : 0)
            << "index " << index;
}

TEST_P(OlfVariant, GlyphIndicesRunOverThePagesInCodeOrder)
{
    const std::vector<uint8_t> image = buildFont(threePageSpec(GetParam().variant));
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    const int32_t enc = GetParam().unicodeIndex;
    struct Row
    {
        uint16_t code;
        uint16_t index;
    };
    // The missing codes cover the different ways to miss: 'C' and 0x8203 fall between two glyphs
    // of a page, 0x3041 lies before the first of its page, 0x8206 after the last, and 0x0100 is on
    // a page with no glyphs.
    const Row rows[] = {
        {'A', 0},           {'B', 1},           {'H', 2},           {'O', 3},
        {0x3042, 4},        {0x8201, 5},        {0x8205, 6},        {'C', kNoGlyph},
        {0x3041, kNoGlyph}, {0x8203, kNoGlyph}, {0x8206, kNoGlyph}, {0x0100, kNoGlyph},
    };
    for (const Row& row : rows)
        EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, row.code, enc), row.index)
            << std::hex << row.code;
    // Another encoding index has no glyphs at all.
    EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, 'A', kEncodingSjis), kNoGlyph);

    // The run table built on demand maps the same codes.
    tagCfEncodingRun* run = font->vt->GetEncodingRun(&font.font->base, enc);
    ASSERT_NE(run, nullptr);
    for (const Row& row : rows)
        EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(run, row.code), row.index) << std::hex << row.code;

    // The reverse direction: index 5 is the first glyph of page 0x82, so it gives back the full
    // code 0x8201 and not just its low byte.
    tagSfCodeList list{};
    EXPECT_EQ(font->vt->GetCodes(&font.font->base, 5, enc, &list), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.codes[0], 0x8201);
    EXPECT_EQ(font->vt->GetCodes(&font.font->base, 5, kEncodingSjis, &list), -1);
    // The call before left a count of 1, so this shows that a refused call also empties the list.
    EXPECT_EQ(list.count, 0);
}

// The square 'A' comes back as a move, three lines and the closing line, in font units x 64.
void expectSquareA(const tagCgOutline& outline, int32_t u)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. The two counts are
    // checked first because the loop below reads five points.
    ASSERT_EQ(outline.contourCount, 1u);
    ASSERT_EQ(outline.contourPoints[0], 5u);
    const tagCgPoint* p = reinterpret_cast<const tagCgPoint*>(outline.points->storage);
    // With u = 16 the third point is (192, 160) in font units and is expected as (12288, 10240)
    // after the factor of 64.
    const int32_t want[5][3] = {
        {kGlPtMove, 2 * u, 0},  {kGlPtLine, 2 * u, 10 * u}, {kGlPtLine, 12 * u, 10 * u},
        {kGlPtLine, 12 * u, 0}, {kGlPtLine, 2 * u, 0},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p[i].type, want[i][0]) << "point " << i;
        EXPECT_EQ(p[i].x, want[i][1] * 64) << "point " << i;
        EXPECT_EQ(p[i].y, want[i][2] * 64) << "point " << i;
    }
    EXPECT_EQ(outline.advanceWidth, 14 * u * 64);
}

TEST_P(OlfVariant, GlyphByIndexAndByCodeGiveTheSameOutline)
{
    const olfgen::FontSpec spec = threePageSpec(GetParam().variant);
    const std::vector<uint8_t> image = buildFont(spec);
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    const int32_t u = spec.unitsPerEm / 16;

    tagCgOutline byIndex;
    // Both variants pass 1000 here, yet the points are expected in the font's own units, so a
    // normal font's square still starts at x = 32 and not at a value scaled to 1000.
    fgOut_ct(&byIndex, 1000, nullptr);
    EXPECT_EQ(font->vt->Get(&font.font->base, 0, nullptr, &byIndex), 0);
    expectSquareA(byIndex, u);

    tagCgOutline byCode;
    fgOut_ct(&byCode, 1000, nullptr);
    EXPECT_EQ(font->vt->Get_2(&font.font->base, GetParam().unicodeIndex, 'A', nullptr, &byCode), 0);
    expectSquareA(byCode, u);

    // The counter glyph has its two contours; every glyph of the font interprets cleanly.
    for (uint16_t glyph = 0; glyph < 7; ++glyph) {
        // The outline still holds the glyph fetched before; without clearing it, the contour count
        // would not speak for this glyph.
        fgOutClear(&byIndex);
        EXPECT_EQ(font->vt->Get(&font.font->base, glyph, nullptr, &byIndex), 0)
            << "glyph " << glyph;
        EXPECT_GE(byIndex.contourCount, 1u) << "glyph " << glyph;
    }
    fgOutClear(&byIndex);
    font->vt->Get(&font.font->base, 1, nullptr, &byIndex);
    EXPECT_EQ(byIndex.contourCount, 2u);

    // No glyph, a glyph beyond the last one, a code the page lacks.
    EXPECT_EQ(font->vt->Get(&font.font->base, kNoGlyph, nullptr, &byIndex), 1);
    EXPECT_EQ(font->vt->Get(&font.font->base, 7, nullptr, &byIndex), -1);
    // Unlike an index out of range, a code without a glyph is no error: the fetch returns 0 and
    // leaves the outline empty, so a caller has to look at the contour count to tell.
    fgOutClear(&byCode);
    EXPECT_EQ(font->vt->Get_2(&font.font->base, GetParam().unicodeIndex, 0x8203, nullptr, &byCode),
              0);
    EXPECT_EQ(byCode.contourCount, 0u);
    fgOut_dt(&byIndex);
    fgOut_dt(&byCode);
}

TEST_P(OlfVariant, HintClassAndStemsReachTheStemHintStore)
{
    const olfgen::FontSpec spec = threePageSpec(GetParam().variant);
    const std::vector<uint8_t> image = buildFont(spec);
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    // The glyph data creates the hint object, but the caller owns it: the end of the test runs its
    // dt and then frees the block with PIFree.
    tagCfHint* hint = font->glyphData->ovt->new_Hint(font->glyphData);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(font->glyphData->ovt->GetHintDescriptor(font->glyphData), kHintTagStem);
    ffSH* store = ffSHFromHint(hint);
    ASSERT_NE(store, nullptr);
    // The info is how a fetch reaches the hint object; the stems and the hint class are read from
    // the store behind it.
    tagSfOutGlDatGlyphInfo info{hint};
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);

    EXPECT_EQ(font->vt->Get(&font.font->base, 0, &info, &outline), 0);
    EXPECT_EQ(store->hintClass, 5);
    // Empties the store between glyphs, so that the counts of one and two below are those of 'H'
    // alone.
    hint->vt->Clear(hint);
    fgOutClear(&outline);
    EXPECT_EQ(font->vt->Get_2(&font.font->base, GetParam().unicodeIndex, 'H', &info, &outline), 0);
    EXPECT_EQ(store->hintClass, 9);
    const int32_t u = spec.unitsPerEm / 16;
    ASSERT_EQ(store->horizontalCount, 1);
    ASSERT_EQ(store->verticalCount, 2);
    // Horizontal stems come first in the array and vertical ones follow: entry 0 is the bar,
    // entries 1 and 2 are the uprights. Values are font units x 64, so with u = 16 the uprights
    // stand at 2048 and 10240.
    EXPECT_EQ(store->stems[0].width, 2 * u * 64);
    EXPECT_EQ(store->stems[1].position, 2 * u * 64);
    EXPECT_EQ(store->stems[2].position, 10 * u * 64);

    // The scaler is only created and released here; as with the hint, dt and PIFree are two
    // separate steps for the caller.
    tagCsScaler* scaler = font->glyphData->ovt->new_Scaler(font->glyphData);
    ASSERT_NE(scaler, nullptr);
    scaler->vt->dt(scaler);
    PIFree(scaler);
    fgOut_dt(&outline);
    hint->vt->dt(hint);
    PIFree(hint);
}

INSTANTIATE_TEST_SUITE_P(Variants, OlfVariant, ::testing::ValuesIn(kVariants),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OlfFont, ShiftJisFontsAnswerIndexTwoInBothVariants)
{
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        olfgen::FontSpec spec = threePageSpec(variant);
        // Only the encoding changes. The glyph codes stay as they were, which is why 0x8205 still
        // has index 6 below.
        spec.encoding = olfgen::TextEncoding::ShiftJis;
        const std::vector<uint8_t> image = buildFont(spec);
        OpenFont font(image);
        ASSERT_EQ(font.result, kFgErrNone);
        EXPECT_EQ(font->nativeEncoding, kEncodingSjis);
        EXPECT_EQ(font->scriptCode, 3);
        EXPECT_EQ(font->vt->HasEncoding(&font.font->base, kEncodingSjis), 1);
        EXPECT_EQ(font->vt->HasEncoding(&font.font->base, kEncodingUnicode), 0);
        EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, 0x8205, kEncodingSjis), 6);
        tagCgOutline outline;
        fgOut_ct(&outline, 1000, nullptr);
        // Unicode index on a Shift-JIS font is refused; index 0 skips the check.
        const int32_t unicodeIndex =
            variant == olfgen::Variant::Normal ? kEncodingUnicode : kEncodingUnicode1K;
        EXPECT_EQ(font->vt->Get_2(&font.font->base, unicodeIndex, 'A', nullptr, &outline), -1);
        EXPECT_EQ(font->vt->Get_2(&font.font->base, kEncodingSjis, 'A', nullptr, &outline), 0);
        // Drops the square of the fetch before, so that the single contour counted below comes
        // from the fetch with index 0.
        fgOutClear(&outline);
        EXPECT_EQ(font->vt->Get_2(&font.font->base, 0, 'A', nullptr, &outline), 0);
        EXPECT_EQ(outline.contourCount, 1u);
        fgOut_dt(&outline);
    }
}

TEST(OlfFont, UnicodeIndexOnShiftJisCheckIsPerVariant)
{
    // A normal Unicode font refuses index 2; index 3 (the 1K Unicode index) passes unchecked.
    const std::vector<uint8_t> image = buildFont(threePageSpec(olfgen::Variant::Normal));
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);
    EXPECT_EQ(font->vt->Get_2(&font.font->base, kEncodingSjis, 'A', nullptr, &outline), -1);
    // HasEncoding answers 0 for this index on a normal Unicode font, so a fetch that succeeds does
    // not prove that the font has the encoding.
    EXPECT_EQ(font->vt->Get_2(&font.font->base, kEncodingUnicode1K, 'A', nullptr, &outline), 0);
    fgOut_dt(&outline);
}

TEST(OlfFont, NameOfSixtyThreeBytesIsKeptSixtyFourLeavesItEmpty)
{
    // With its terminator the shorter name takes 64 bytes. One byte more and the name is dropped
    // whole, not cut, while the parse still succeeds.
    for (size_t length : {size_t(63), size_t(64)}) {
        olfgen::FontSpec spec = threePageSpec(olfgen::Variant::Normal);
        spec.encoding = olfgen::TextEncoding::ShiftJis;
        spec.name.assign(length, 'n');
        const std::vector<uint8_t> image = buildFont(spec);
        OpenFont font(image);
        ASSERT_EQ(font.result, kFgErrNone);
        EXPECT_EQ(std::strlen(font->name), length == 63 ? 63u : 0u) << length;
    }
}

// Damaged images: each is refused with its error or parses with what is sound, never read past.
struct DamageCase
{
    const char* name;
    // Changes the image in place and may shorten it. The layout supplies the offsets, which differ
    // with the font that was built.
    void (*damage)(std::vector<uint8_t>& image, const olfgen::Layout& layout);
    // What OpenFont must report; when it is an error, the fetch result below is not looked at.
    int32_t parse;
    int32_t get; // result of fetching glyph 0 when the parse succeeds
};

// Overwrites four bytes, highest byte first: 0x12345678 becomes 12 34 56 78. There is no range
// check, so at + 4 must not exceed the size of the image.
void putBE(std::vector<uint8_t>& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The rows fall in two groups: first those the parse refuses, then four that parse and show their
// damage, if at all, when glyph 0 is fetched. sectionOffset counts from the start of the file,
// while directoryOffset and pageOffsets count from the start of the section and need it added.
const DamageCase kDamage[] = {
    // The last bytes are the closing word of page 0xFF's empty entry table.
    {"truncated_in_the_last_entry_table",
     [](std::vector<uint8_t>& image, const olfgen::Layout&) { image.resize(image.size() - 3); },
     kFgErrEndOfData, 0},
    {"header_cut", [](std::vector<uint8_t>& image, const olfgen::Layout&) { image.resize(1000); },
     kFgErrEndOfData, 0},
    {"section_header_cut",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // Leaves 40 bytes of a section header that has fields at least up to offset 80, as the
         // rows below use.
         image.resize(l.sectionOffset + 40);
     },
     kFgErrEndOfData, 0},
    {"section_beyond_the_file",
     [](std::vector<uint8_t>& image, const olfgen::Layout&) { putBE(image, 8, 0x7FFFFFFF); },
     kFgErrEndOfData, 0},
    {"section_offset_above_32_bits_signed",
     [](std::vector<uint8_t>& image, const olfgen::Layout&) { putBE(image, 8, 0xFFFFFFF0); },
     kFgErrEndOfData, 0},
    {"unknown_text_encoding",
     [](std::vector<uint8_t>& image, const olfgen::Layout&) { putBE(image, 12, 2); }, kFgErrGeneral,
     0},
    {"units_per_em_zero",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         putBE(image, l.sectionOffset + 8, 0);
     },
     kFgErrGeneral, 0},
    {"glyph_buffer_beyond_the_offsets",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         putBE(image, l.sectionOffset + 80, 0x200000);
     },
     kFgErrGeneral, 0},
    {"page_with_257_glyphs",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // The directory has 8 bytes per page, the offset of its entry table and then its glyph
         // count, so + 4 is the count of page 0. 257 is one more than a page has codes.
         putBE(image, l.sectionOffset + l.directoryOffset + 4, 257);
     },
     kFgErrGeneral, 0},
    {"page_table_beyond_the_file",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // Page 0x30 holds one glyph; its directory entry starts at 8 * 0x30 = 384, and the first
         // word there is the table's offset.
         putBE(image, l.sectionOffset + l.directoryOffset + 8 * 0x30, 0x7FFFFF00);
     },
     kFgErrEndOfData, 0},
    {"zone_block_beyond_the_file",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         putBE(image, l.sectionOffset, 0x00FFFFFF);
     },
     kFgErrEndOfData, 0},
    {"charstring_end_before_its_start",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // The second entry word of page 0 belongs to 'B' (0x42 in the top byte), and its offset
         // is also where the charstring of 'A' ends. Setting it to 1 puts that end before the
         // start, which only the fetch notices.
         putBE(image, l.sectionOffset + l.pageOffsets[0] + 4, 0x42000001);
     },
     0, kFgErrGeneral},
    {"charstring_longer_than_the_glyph_buffer",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // A buffer of two bytes passes the parse, but the charstring of 'A' does not fit in it.
         putBE(image, l.sectionOffset + 80, 2);
     },
     0, kFgErrGeneral},
    {"charstring_past_the_end_of_the_file",
     [](std::vector<uint8_t>& image, const olfgen::Layout& l) {
         // Both words have to change: with the original buffer size the long charstring would be
         // refused for its length, as in the row above, and the read past the end of the file
         // would not be reached.
         putBE(image, l.sectionOffset + 80, 0xFFFFF);
         putBE(image, l.sectionOffset + l.pageOffsets[0] + 4, 0x420FFFFF);
     },
     0, kFgErrEndOfData},
    {"name_without_terminator",
     [](std::vector<uint8_t>& image, const olfgen::Layout&) {
         // No zero byte is left in the 512 bytes from offset 20, yet the font must open and glyph
         // 0 must be fetched without an error.
         std::memset(image.data() + 20, 'x', 512);
     },
     0, 0},
};

class OlfDamage : public ::testing::TestWithParam<DamageCase>
{};

TEST_P(OlfDamage, IsRefusedOrReadWithinItsBytes)
{
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        olfgen::Layout layout;
        // Built anew for each variant, because the damage changes the image and the offsets belong
        // to this one build.
        std::vector<uint8_t> image = buildFont(threePageSpec(variant), &layout);
        GetParam().damage(image, layout);
        // An exact-size copy, so that the sanitizer sees any read past the image.
        std::vector<uint8_t> exact(image);
        OpenFont font(exact);
        EXPECT_EQ(font.result, GetParam().parse);
        // A font whose parse failed is still a valid object: it has no glyph data, a lookup
        // answers kNoGlyph, and OpenFont's destructor runs dt on it. Fetches are left out for it.
        if (font.result != kFgErrNone) {
            EXPECT_EQ(font->glyphData, nullptr);
            EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, 'A', 1), kNoGlyph);
            continue;
        }
        tagCgOutline outline;
        fgOut_ct(&outline, 1000, nullptr);
        EXPECT_EQ(font->vt->Get(&font.font->base, 0, nullptr, &outline), GetParam().get);
        // Visits all seven glyphs and index 7, one past the last. The results are ignored since
        // the damage can reach neighbouring glyphs too; what counts is that no read leaves the
        // image.
        for (uint16_t glyph = 0; glyph < 8; ++glyph) {
            fgOutClear(&outline);
            font->vt->Get(&font.font->base, glyph, nullptr, &outline);
        }
        fgOut_dt(&outline);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OlfDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OlfFont, PageWithNoGlyphsStillNeedsItsClosingWord)
{
    olfgen::Layout layout;
    std::vector<uint8_t> image = buildFont(threePageSpec(olfgen::Variant::Normal), &layout);
    // Page 0xFF is empty; its one closing word is put past the end of the file.
    putBE(image, layout.sectionOffset + layout.directoryOffset + 8 * 0xFF,
          static_cast<uint32_t>(image.size() - layout.sectionOffset - 2));
    // The offset was set so that the word starts two bytes before the end of the file. Only half
    // of it can be read, which must fail the parse although the page has no glyph to look up.
    OpenFont font(image);
    EXPECT_EQ(font.result, kFgErrEndOfData);
}

TEST(OlfFont, EveryAllocationFailureIsACleanError)
{
    const std::vector<uint8_t> image = buildFont(threePageSpec(olfgen::Variant::OneK));
    // Count the allocations of a whole road: open, look up, fetch with hints.
    uint32_t total = 0;
    {
        // Declared before the font so that it is destroyed after it: the font's blocks must be
        // released through the same hooks that allocated them. With no arguments it only counts.
        FailingAllocator counting;
        OpenFont font(image);
        ASSERT_EQ(font.result, kFgErrNone);
        tagCgOutline outline;
        fgOut_ct(&outline, 1000, nullptr);
        EXPECT_EQ(font->vt->Get_2(&font.font->base, kEncodingUnicode1K, 'B', nullptr, &outline), 0);
        fgOut_dt(&outline);
        // Read while the font is still open. Allocations and reallocations are counted, frees are
        // not.
        total = counting.calls();
    }
    ASSERT_GT(total, 3u);
    // From the n-th call on nothing succeeds, so n = 1 fails the font object itself and n = total
    // only the last request of the run.
    for (uint32_t n = 1; n <= total; ++n) {
        FailingAllocator failing(n);
        {
            // The inner block closes the font before live() is read; otherwise blocks still in use
            // would count as leaks.
            OpenFont font(image);
            // Success is possible too: the failure may come only after the parse, or hit a table
            // the reader can do without, as the cache mode test shows.
            EXPECT_TRUE(font.result == kFgErrNone || font.result == kFgErrNoMemory)
                << "allocation " << n;
            if (font.font && font.result == kFgErrNone) {
                tagCgOutline outline;
                fgOut_ct(&outline, 1000, nullptr);
                const int32_t got =
                    font->vt->Get_2(&font.font->base, kEncodingUnicode1K, 'B', nullptr, &outline);
                EXPECT_TRUE(got == kFgErrNone || got == kFgErrNoMemory)
                    << "allocation " << n << ": " << got;
                // A fetch that reports success must be complete: 'B' has its outer and inner
                // contour, and a shorter outline would mean a swallowed failure.
                if (got == kFgErrNone) {
                    EXPECT_EQ(outline.contourCount, 2u);
                }
                // Runs after a failed fetch as well, since the outline may already own blocks by
                // then.
                fgOut_dt(&outline);
            }
        }
        EXPECT_EQ(failing.live(), 0) << "allocation " << n << " leaks";
    }
}

TEST(OlfFont, CacheModeWhenTheEntryTablesDoNotFitInMemory)
{
    const olfgen::FontSpec spec = threePageSpec(olfgen::Variant::Normal);
    const std::vector<uint8_t> image = buildFont(spec);
    // Opened before the failing allocator is installed, so it keeps its tables in memory and
    // serves as the model. Declared first, it is also destroyed last, after the default hooks are
    // back.
    OpenFont reference(image);
    ASSERT_EQ(reference.result, kFgErrNone);
    // The entry words of every page: (glyphs + 256) words.
    FailingAllocator failing(0, (spec.glyphs.size() + 256) * 4);
    // Seven glyphs and one closing word for each of the 256 pages make 263 words, 1052 bytes. Only
    // a request of exactly that size fails, so the rest of the parse has its memory.
    OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    // Looks behind the interface at the state of the glyph data, which has no accessor for the
    // cache.
    const fFcChar* gd = reinterpret_cast<const fFcChar*>(font->glyphData);
    // Proves that the fallback is in use; with the words in memory the comparison below would say
    // nothing about the cache.
    ASSERT_EQ(gd->entryWords, nullptr);
    EXPECT_EQ(gd->cachedPage, 0);
    // Lookups and fetches over all three pages, in an order that replaces the cache each time.
    const uint16_t codes[] = {'A', 0x8205, 'H', 0x3042, 0x8201, 'O', 'B'};
    tagCgOutline want;
    tagCgOutline got;
    fgOut_ct(&want, 1000, nullptr);
    fgOut_ct(&got, 1000, nullptr);
    for (uint16_t code : codes) {
        EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, code, kEncodingUnicode),
                  reference->vt->GetGlyphIndex(&reference.font->base, code, kEncodingUnicode));
        fgOutClear(&want);
        fgOutClear(&got);
        ASSERT_EQ(
            reference->vt->Get_2(&reference.font->base, kEncodingUnicode, code, nullptr, &want), 0);
        ASSERT_EQ(font->vt->Get_2(&font.font->base, kEncodingUnicode, code, nullptr, &got), 0);
        // The high byte of the code names the page: after 0x8205 the cache must hold page 0x82.
        EXPECT_EQ(gd->cachedPage, code >> 8);
        ASSERT_EQ(got.contourCount, want.contourCount) << std::hex << code;
        // The counts have to match before the memory is compared, because one length is used for
        // both buffers.
        const uint32_t points = got.points->base.count;
        ASSERT_EQ(points, want.points->base.count);
        EXPECT_EQ(
            std::memcmp(got.points->storage, want.points->storage, points * sizeof(tagCgPoint)), 0);
    }
    fgOut_dt(&want);
    fgOut_dt(&got);
}

TEST(OlfFont, CacheModeRefusesAPageOfTwoHundredFiftySixGlyphs)
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    // Fills page 0 completely, so that each code is also its glyph's index.
    for (uint32_t code = 0; code < 256; ++code)
        spec.glyphs.push_back(olfgen::squareGlyph(static_cast<uint16_t>(code), 10, 10, 20, 20));
    const std::vector<uint8_t> image = buildFont(spec);
    {
        // With its table in memory the full page is fine. The braces close this font before the
        // hooks change, so its blocks go back the way they came.
        OpenFont font(image);
        ASSERT_EQ(font.result, kFgErrNone);
        EXPECT_EQ(font->vt->GetGlyphIndex(&font.font->base, 0xFF, kEncodingUnicode), 0xFF);
    }
    // 257 words do not fit the 256-word cache.
    FailingAllocator failing(0, (256 + 256) * 4);
    OpenFont font(image);
    // The fallback can hold at most 255 glyphs of a page and their closing word. A fuller page
    // ends in the general error, not in the one for lack of memory.
    EXPECT_EQ(font.result, kFgErrGeneral);
}

} // namespace
