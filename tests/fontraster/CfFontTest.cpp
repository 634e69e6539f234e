// The generic font: encoding runs, lookups, code lists, recording and glyph data.
#include "fontraster/CfAccessor.h"
#include "fontraster/CfEncodingRun.h"
#include "fontraster/CfFont.h"
#include "fontraster/CfGlyphData.h"
#include "fontraster/CfHint.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CsScaler.h"
#include "tests/fontraster/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A run in readable form: first code, first glyph and the true number of codes, which the tests
// compare with the table's contents.
struct RunRow
{
    uint16_t first, glyph, count;
};

// Reads the runs in table order through the array's at. The table stores each length less one, so
// 1 is added to get the number of codes.
std::vector<RunRow> runsOf(tagCfEncodingRun* table)
{
    std::vector<RunRow> out;
    for (uint32_t i = 0; i < ffEncRunCount(table); ++i) {
        tagSfEncodingRange r;
        table->runs.base.base.vt->at(&table->runs.base.base, i, &r);
        out.push_back({r.firstCode, r.firstGlyph, static_cast<uint16_t>(r.countMinusOne + 1)});
    }
    return out;
}

// Needed to compare whole vectors of runs in a single check.
bool operator==(const RunRow& a, const RunRow& b)
{
    return a.first == b.first && a.glyph == b.glyph && a.count == b.count;
}

// GoogleTest finds this by its name when a comparison fails and prints codes in hexadecimal, as
// the rows below write them.
void PrintTo(const RunRow& r, std::ostream* os)
{
    *os << "(" << std::hex << r.first << ", " << std::dec << r.glyph << ", " << r.count << ")";
}

TEST(EncodingRun, AddsJoinAndSplitRuns)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> adds;
        std::vector<RunRow> runs;
    };
    // A run goes on while code and glyph both rise by one. In joins_two_runs, 0x42 with glyph 6
    // closes the gap between 0x40-0x41 and 0x43, leaving one run of 4. In code_gap, 0x47 joins
    // 0x48 from below, but the missing 0x46 keeps 0x45 apart.
    const Case cases[] = {
        {"grows_at_both_ends", {{0x41, 5}, {0x42, 6}, {0x40, 4}}, {{0x40, 4, 3}}},
        {"glyph_gap_splits", {{0x41, 5}, {0x42, 9}}, {{0x41, 5, 1}, {0x42, 9, 1}}},
        {"mapped_code_unchanged", {{0x40, 4}, {0x40, 99}}, {{0x40, 4, 1}}},
        {"code_gap", {{0x45, 10}, {0x48, 13}, {0x47, 12}}, {{0x45, 10, 1}, {0x47, 12, 2}}},
        {"joins_two_runs", {{0x40, 4}, {0x41, 5}, {0x43, 7}, {0x42, 6}}, {{0x40, 4, 4}}},
        {"descending", {{0x43, 7}, {0x42, 6}, {0x41, 5}, {0x40, 4}}, {{0x40, 4, 4}}},
        {"below_everything", {{0x50, 1}, {0x10, 2}}, {{0x10, 2, 1}, {0x50, 1, 1}}},
        {"top_code", {{0xFFFE, 1}, {0xFFFF, 2}}, {{0xFFFE, 1, 2}}},
    };
    for (const Case& c : cases) {
        tagCfEncodingRun table;
        ASSERT_EQ(ffEncRun_ct(&table), 0);
        // Adding a code that is already mapped also returns 0; the first glyph stays.
        for (const auto& [code, glyph] : c.adds)
            EXPECT_EQ(ffEncRunAdd(&table, code, glyph), 0) << c.name;
        EXPECT_EQ(runsOf(&table), c.runs) << c.name;
        ffEncRun_dt(&table);
    }
}

TEST(EncodingRun, LookupsBothWays)
{
    tagCfEncodingRun table;
    ffEncRun_ct(&table);
    // This gives three runs: 0x45 alone, 0x47-0x48 and 0x90 alone. Glyph 12 is reached from two
    // codes, and the missing codes below lie before, between and after the runs.
    for (const auto& [code, glyph] :
         std::vector<std::pair<uint16_t, uint16_t>>{{0x45, 10}, {0x47, 12}, {0x48, 13}, {0x90, 12}})
        ffEncRunAdd(&table, code, glyph);
    EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&table, 0x45), 10);
    EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&table, 0x47), 12);
    EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&table, 0x48), 13);
    for (uint16_t missing : {uint16_t(0x10), uint16_t(0x46), uint16_t(0x49), uint16_t(0xFFFF)})
        EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&table, missing), kNoGlyph) << missing;
    uint16_t codes[4] = {};
    // The result is the number of codes found, and they are written in rising code order.
    EXPECT_EQ(ffEncRunGetCodeFromGlyphIndex(&table, 12, codes), 2u);
    EXPECT_EQ(codes[0], 0x47);
    EXPECT_EQ(codes[1], 0x90);
    // Glyph 11 falls into the gap between 10 and 12. With no match nothing is written, so the null
    // buffer is never used.
    EXPECT_EQ(ffEncRunGetCodeFromGlyphIndex(&table, 11, nullptr), 0u);
    ffEncRun_dt(&table);

    // A table without runs must answer "no glyph" and not look at a first run.
    tagCfEncodingRun empty;
    ffEncRun_ct(&empty);
    EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&empty, 0), kNoGlyph);
    ffEncRun_dt(&empty);
}

TEST(EncodingRun, OutOfMemoryKeepsTheEarlierRuns)
{
    tagCfEncodingRun table;
    ffEncRun_ct(&table);
    // The codes 0, 2, 4 up to 14 leave gaps, so none of them join and each takes a run of its own.
    // Eight runs fill the first block, and the next one needs more memory.
    for (uint16_t i = 0; i < 8; ++i)
        ASSERT_EQ(ffEncRunAdd(&table, uint16_t(2 * i), i), 0);
    fonttest::FailingAllocator failing(1);
    EXPECT_EQ(ffEncRunAdd(&table, 100, 50), kFgErrNoMemory);
    EXPECT_EQ(ffEncRunCount(&table), 8u);
    // Code 14 was added last, with glyph 7, so even the newest run survives the failed growth.
    EXPECT_EQ(ffEncRunGetGlyphIndexFromCode(&table, 14), 7);
    ffEncRun_dt(&table);
}

// A generic font over 64 zero bytes. The tests fill its tables through RecordEncoding, so the data
// behind the accessor plays no part in the lookups.
class GenericFont : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ffMemAc_ct(&accessor_, image_, sizeof image_);
        ASSERT_EQ(ffFont_ct(&font_, &accessor_.base), 0);
        // Fatal, so that no test runs on a font without an accessor.
        ASSERT_NE(font_.accessor, nullptr);
    }
    void TearDown() override { font_.vt->dt(&font_); }

    uint8_t image_[64] = {};
    tagCfMemoryAccessor accessor_{};
    tagCfFont font_{};
};

TEST_F(GenericFont, NameAndNoticeLimits)
{
    // 63 characters and the terminator still fit, 64 do not. A name that is too long is refused
    // whole, and the earlier one must stay.
    EXPECT_EQ(ffFontSetFontName(&font_, std::string(63, 'n').c_str()), 0);
    EXPECT_EQ(ffFontSetFontName(&font_, std::string(64, 'x').c_str()), -1);
    char name[kFontNameSize];
    font_.vt->GetFontName(&font_, name);
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
    // The same rule for the notice, with 1023 characters as the longest one accepted.
    EXPECT_EQ(ffFontSetNotice(&font_, std::string(1023, 'c').c_str()), 0);
    EXPECT_EQ(ffFontSetNotice(&font_, std::string(1024, 'd').c_str()), -1);
    EXPECT_EQ(font_.notice[0], 'c');
    EXPECT_EQ(font_.nativeEncoding, -1);
}

TEST_F(GenericFont, CodeListsAndLookupsThroughTheTable)
{
    // Glyph 7 gets 65 codes, 0x0001, 0x0101 and so on up to 0x4001. That is more than a code list
    // takes, so GetCodes fails below and leaves the count at 0 instead of returning part of them.
    for (uint16_t i = 0; i < 65; ++i)
        ASSERT_EQ(font_.vt->RecordEncoding(&font_, kEncodingUnicode, uint16_t(0x100 * i + 1), 7),
                  0);
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 0x30, 8);
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 0x31, 9);
    tagSfCodeList list{};
    EXPECT_EQ(font_.vt->GetCodes(&font_, 7, kEncodingUnicode, &list), -1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(font_.vt->GetCodes(&font_, 9, kEncodingUnicode, &list), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.codes[0], 0x31);
    // An encoding with no entries is not an error: the call succeeds with an empty list, unlike
    // the overfull one above.
    EXPECT_EQ(font_.vt->GetCodes(&font_, 9, kEncodingSjis, &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 0x30, kEncodingUnicode), 8);
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 0x30, kEncodingSjis), kNoGlyph);
    EXPECT_EQ(font_.vt->HasEncoding(&font_, kEncodingUnicode), 1);
    EXPECT_EQ(font_.vt->HasEncoding(&font_, 0), 0);
    // No table belongs to this encoding number, so the answer is null and not a pointer beyond the
    // tables.
    EXPECT_EQ(font_.vt->GetEncodingRun(&font_, 4), nullptr);
    // No glyph data yet: fetches find nothing; an unmapped code is -1.
    tagCgOutline outline;
    fgOut_ct(&outline, 1000, nullptr);
    EXPECT_EQ(font_.vt->Get_2(&font_, kEncodingUnicode, 0x30, nullptr, &outline), 0);
    EXPECT_EQ(font_.vt->Get_2(&font_, kEncodingUnicode, 0x32, nullptr, &outline), -1);
    fgOut_dt(&outline);
}

TEST_F(GenericFont, EndRecordDerivesTheMissingTable)
{
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 'A', 3);
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 'B', 4);
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 0xFF71, 5); // half-width katakana
    font_.vt->RecordEncoding(&font_, kEncodingUnicode, 0x4E00, 6); // no mapping without tables
    // Taken before EndRecord to show that deriving one table leaves the recorded one as it was.
    const std::vector<RunRow> unicodeBefore = runsOf(&font_.runs[kEncodingUnicode]);
    EXPECT_EQ(ffFontEndRecord(&font_), 0);
    EXPECT_EQ(runsOf(&font_.runs[kEncodingUnicode]), unicodeBefore);
    // The flag marks a table that was filled by conversion; the recorded one keeps 0.
    EXPECT_EQ(font_.derived[kEncodingUnicode], 0);
    EXPECT_EQ(font_.derived[kEncodingSjis], 1);
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 'B', kEncodingSjis), 4);
    // The half-width katakana 0xFF71 is the single byte 0xB1 in Shift-JIS, and glyph 5 follows it
    // there.
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 0xB1, kEncodingSjis), 5);
    tagSfCodeList list{};
    font_.vt->GetCodes(&font_, 4, kEncodingSjis, &list);
    // The list passes the table's flag on, so callers can tell converted codes from recorded ones.
    EXPECT_EQ(list.derived, 1);
    // Both tables filled: nothing more happens.
    EXPECT_EQ(ffFontEndRecord(&font_), 0);
}

// The opposite direction: only Shift-JIS is recorded, and 0xB1 must come back as the Unicode
// character 0xFF71.
TEST_F(GenericFont, EndRecordFromShiftJis)
{
    font_.vt->RecordEncoding(&font_, kEncodingSjis, 'x', 1);
    font_.vt->RecordEncoding(&font_, kEncodingSjis, 0xB1, 2);
    EXPECT_EQ(ffFontEndRecord(&font_), 0);
    EXPECT_EQ(font_.derived[kEncodingUnicode], 1);
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 'x', kEncodingUnicode), 1);
    EXPECT_EQ(font_.vt->GetGlyphIndex(&font_, 0xFF71, kEncodingUnicode), 2);
}

TEST(GlyphData, RecordLoadAndGet)
{
    uint8_t image[64];
    // Each byte holds its own offset, so a loaded byte shows where the glyph was read.
    for (int i = 0; i < 64; ++i)
        image[i] = static_cast<uint8_t>(i);
    tagCfMemoryAccessor accessor;
    ffMemAc_ct(&accessor, image, sizeof image);
    tagCfOutlineGlyphData gd;
    ASSERT_EQ(ffOutGlDat_ct(&gd, &accessor.base), 0);
    EXPECT_EQ(gd.unitsPerEm, 1000);
    EXPECT_EQ(gd.base.vt->StartRecord(&gd.base, &accessor.base), 0);
    EXPECT_STREQ(gd.base.name, "");
    // The arguments are glyph, offset and size. Recording does not check them against the data: 60
    // + 8 = 68 passes the end at 64 and is still accepted, and the shortage shows up at loading.
    EXPECT_EQ(gd.base.vt->Record(&gd.base, 3, 10, 5), 0);
    EXPECT_EQ(gd.base.vt->Record(&gd.base, 700, 60, 8), 0);  // runs past the end
    EXPECT_EQ(gd.base.vt->Record(&gd.base, 800, 100, 4), 0); // starts past the end
    EXPECT_EQ(gd.base.glyphCount, 3);
    // The largest size recorded, 8, counts even though the data holds just 4 bytes of that glyph.
    EXPECT_EQ(gd.base.largestSize, 8);
    // 0xFFFF answers 1 without allocating the glyph buffer.
    EXPECT_EQ(gd.ovt->Get(&gd, 0xFFFF, nullptr, nullptr), 1);
    EXPECT_EQ(gd.base.buffer, nullptr);
    uint8_t out[8] = {};
    // Without a buffer Load just answers the size, so a caller can ask first and allocate
    // afterwards.
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 3, nullptr), 5);
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 3, out), 5);
    EXPECT_EQ(out[0], 10);
    // A glyph never recorded has size 0, whether its number lies between recorded ones, as 4 does,
    // or beyond them, as 2000 does.
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 4, out), 0);
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 2000, out), 0);
    // The glyph starts at 60, so 64 - 60 = 4 bytes are delivered and returned as a short count.
    // Glyph 800 starts at 100, where there is nothing to read, and gives the error.
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 700, out), 4);
    EXPECT_EQ(gd.base.vt->Load(&gd.base, 800, out), kFgErrEndOfData);
    EXPECT_EQ(gd.base.vt->EndRecord(&gd.base), 0);
    // The glyph buffer has to exist once EndRecord is done, before the calls to Get that load a
    // glyph.
    ASSERT_NE(gd.base.buffer, nullptr);
    // The generic Translate builds nothing.
    EXPECT_EQ(gd.ovt->Get(&gd, 3, nullptr, nullptr), 0);
    EXPECT_EQ(gd.ovt->Get(&gd, 800, nullptr, nullptr), kFgErrEndOfData);
    EXPECT_EQ(gd.ovt->new_Hint(&gd), nullptr);
    EXPECT_EQ(gd.ovt->GetHintDescriptor(&gd), 0u);

    tagCgOutline* outline = gd.ovt->new_Outline(&gd, nullptr);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->unitsPerEm, 1000);
    // Objects made by the new_ functions are heap blocks: destroy first, then free.
    fgOut_dt(outline);
    PIFree(outline);
    tagCsScaler* scaler = gd.ovt->new_Scaler(&gd);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->unitsPerEm, 1000);
    scaler->vt->dt(scaler);
    PIFree(scaler);
    {
        fonttest::FailingAllocator failing(1);
        EXPECT_EQ(gd.ovt->new_Outline(&gd, nullptr), nullptr);
        EXPECT_EQ(gd.ovt->new_Scaler(&gd), nullptr);
        // Glyph 5000 is far above those recorded so far and needs more memory, so this failure is
        // reported by the recording itself.
        EXPECT_EQ(gd.base.vt->Record(&gd.base, 5000, 0, 1), kFgErrNoMemory);
    }
    gd.base.vt->dt(&gd.base);
}

TEST(HintBase, TagAndStatus)
{
    tagCfHint hint;
    ASSERT_EQ(ffHint_ct(&hint, kHintTagStem), 0);
    EXPECT_EQ(hint.tag, 0x5354454Du);
    EXPECT_EQ(hint.status, 0);
    // Clear must work on a hint that has had nothing added to it.
    hint.vt->Clear(&hint);
    hint.vt->dt(&hint);
}

} // namespace
