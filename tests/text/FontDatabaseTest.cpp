// Font database files written by tools/fontgen: both forms round-trip from memory and from
// files, the dense look-up finds records by UCS-2 and Shift-JIS code, kerning follows the flag
// and the pairs, and every malformed image is refused with null, never a crash.
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/System.h"
#include "text/Glyph.h"
#include "text/KerningInfo.h"
#include "text/Libsarith.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/text/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fonttest {

// A subclass of the database, to show that the loaders accept subclasses.
#define FontDatabaseSubclass_FIELDS(F) F(VALUE, uint16_t, extra, "u16", 1, 0)

// Checks the font database loaders from end to end. A FontSpec is turned into bytes by fontgen,
// read back through load or createFromFile, and then questioned by code, by kerning pair or field
// by field. OwnedDatabase calls destroy on whatever was loaded, and a refused image is simply a
// null one. This subclass adds one field to the database, so that a root object of a derived class
// can be written and read. One test switches the serializer's read verification, a setting that
// outlasts the test, and has to put it back before it ends.
class FontDatabaseSubclass : public sarith::Database
{
    MORVANE_CLASS(fonttest, FontDatabaseSubclass, sarith::Database, sarith::Libsarith)
};

MORVANE_CLASS_IMPLEMENT(FontDatabaseSubclass)

namespace {

using fontgen::Bytes;

// A font of one glyph per code of codes (solid 2 x 2 images).
fontgen::FontSpec fontOf(const std::vector<uint16_t>& codes)
{
    // Glyphs are appended in the order of codes, and the tests count on finding them in db->glyph
    // in that order: for {0x41, 0x42, 0x42, 0x43} the second 0x42 is glyph[2].
    fontgen::FontSpec spec;
    spec.maxAscent = 4;
    spec.maxDescent = 1;
    spec.pageSize = 256;
    for (uint16_t code : codes)
        spec.glyphs.push_back(block(code, 2, 2, 3, 0, 2));
    return spec;
}

// Both ends belong to the range. The counter has 32 bits because a 16-bit one would wrap to 0
// after 0xFFFF, and a range ending there would never finish.
std::vector<uint16_t> range(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> codes;
    for (uint32_t c = first; c <= last; ++c)
        codes.push_back(uint16_t(c));
    return codes;
}

// One way to store and load a font. The extension chooses the written form, and for files it is
// also part of the name that createFromFile is given.
struct Form
{
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* extension;
    bool fromFile;
};

class FontDatabaseRoundTrip : public ::testing::TestWithParam<Form>
{};

TEST_P(FontDatabaseRoundTrip, ReadsBackWhatWasWritten)
{
    const Form& form = GetParam();
    const fontgen::FontSpec spec = fontgen::sampleFont();
    std::vector<fontgen::Placement> placements;
    const Bytes bytes = fontgen::writeFont(spec, form.extension, &placements);
    ASSERT_FALSE(bytes.empty());
    // Only the compressed form has the wrapper header. The plain form begins with the stream's
    // magic, which may stand in either byte order.
    if (std::strcmp(form.extension, "sfz") == 0) {
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 'Y');
        EXPECT_EQ(bytes[1], 'S');
        EXPECT_EQ(bytes[2], 2) << "wrapper version";
    } else {
        EXPECT_EQ(std::memcmp(bytes.data(), "QKRX", 4) == 0
                      || std::memcmp(bytes.data(), "XRKQ", 4) == 0,
                  true)
            << "a plain image starts with the stream magic";
    }
    OwnedDatabase db;
    // Made for the memory forms too, but its path is written and read only when fromFile is set.
    TempFile file(form.extension);
    if (form.fromFile) {
        ASSERT_TRUE(fontgen::writeFile(file.path(), bytes));
        db.reset(sarith::Database::createFromFile(file.path().c_str()));
    } else {
        db = load(bytes);
    }
    ASSERT_NE(db, nullptr);

    EXPECT_STREQ(db->id.getText(), "SRFONTDB");
    EXPECT_STREQ(db->name.getText(), "sample");
    EXPECT_STREQ(db->comment.getText(), "fontgen sample");
    EXPECT_STREQ(db->library.getText(), "sarith");
    EXPECT_STREQ(db->platform.getText(), "linux");
    EXPECT_EQ(db->flags, sarith::Database::kFLAG_KERNING);
    EXPECT_EQ(db->point, 12);
    EXPECT_EQ(db->max_ascent, 10);
    EXPECT_EQ(db->max_descent, 2);
    EXPECT_EQ(db->max_glyph_w, 8);
    EXPECT_EQ(db->max_glyph_h, 12);
    EXPECT_EQ(db->tex_page, 1u);
    EXPECT_EQ(db->tex_w, 64);
    EXPECT_EQ(db->tex_h, 64);
    EXPECT_EQ(db->tex_last_h, 64);
    EXPECT_EQ(db->glyph_margin, 1);
    ASSERT_EQ(db->glyph_cnt, 6);
    ASSERT_EQ(db->glyph.getSize(), 6);
    EXPECT_EQ(db->first_code, ' ');
    EXPECT_EQ(db->last_code, 'E');
    // The table covers the whole span of codes and not just the glyphs: 69 - 32 + 1 = 38 entries
    // for six glyphs.
    EXPECT_EQ(db->lookup_size, 'E' - ' ' + 1);
    ASSERT_NE(db->lookup_table, nullptr);

    ASSERT_EQ(placements.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const sarith::Glyph* g = db->glyph[i];
        ASSERT_NE(g, nullptr);
        // The writer's own record of where it packed glyph i. Comparing against it spares the test
        // from knowing the packing rules.
        const fontgen::Placement& p = placements[size_t(i)];
        EXPECT_EQ(g->code, p.code);
        EXPECT_EQ(g->page, p.page);
        EXPECT_EQ(g->box_x1, p.x1);
        EXPECT_EQ(g->box_y1, p.y1);
        EXPECT_EQ(g->box_x2, p.x2);
        EXPECT_EQ(g->box_y2, p.y2);
        // The look-up must give the very object in the array, not an equal one.
        EXPECT_EQ(db->getGlyphByUNICODE(p.code), g);
    }
    const sarith::Glyph* space = db->getGlyphByUNICODE(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->page, sarith::Glyph::kNO_PAGE) << "the space is a blank";
    EXPECT_EQ(space->cell_inc_x, 4);
    const sarith::Glyph* a = db->getGlyphByUNICODE('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cell_inc_x, 8);
    EXPECT_EQ(a->origin_x, 1);
    EXPECT_EQ(a->origin_y, 10);
    // The count and the array are stored separately, so both are checked before the pairs are
    // indexed.
    ASSERT_EQ(a->kerning_info_cnt, 2);
    ASSERT_EQ(a->kerning_info.getSize(), 2);
    EXPECT_EQ(a->kerning_info[0]->second, 'B') << "pairs sorted by the second code";
    EXPECT_EQ(a->kerning_info[0]->amount, -2);
    EXPECT_EQ(a->kerning_info[1]->second, 'D');
    EXPECT_EQ(a->kerning_info[1]->amount, -3);

    // The first texture resource carries a scene database of the glyph pages.
    ASSERT_EQ(db->texture.getSize(), 1);
    // The file primitive's bytes are a complete serialized scene in their own right, which is why
    // they can be verified straight from memory.
    const sarith::FilePrimitive& pages = db->texture[0]->file;
    ASSERT_NE(pages.data, nullptr);
    EXPECT_EQ(_sSerial::_sSceneDatabase::verifyFromMemory(pages.data, pages.size),
              _sSerial::_sSceneDatabase::kLOAD_OK);
    EXPECT_TRUE(pages.fileName.isEmpty()) << "the name is not stored";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FontDatabaseRoundTrip,
    ::testing::Values(Form{"plain_memory", "sfo", false}, Form{"compressed_memory", "sfz", false},
                      Form{"plain_file", "sfo", true}, Form{"compressed_file", "sfz", true}),
    [](const ::testing::TestParamInfo<Form>& form) { return std::string(form.param.name); });

TEST(FontDatabase, LooksUpEveryCodeOfItsRangeAndNothingOutside)
{
    OwnedDatabase db = load(fontgen::writeFont(fontOf(range(0x20, 0x7A))));
    ASSERT_NE(db, nullptr);
    // 0x7A - 0x20 + 1 = 91. The range has no holes, so the glyph count and the look-up size agree.
    EXPECT_EQ(db->glyph_cnt, 91);
    EXPECT_EQ(db->first_code, 0x20);
    EXPECT_EQ(db->last_code, 0x7A);
    EXPECT_EQ(db->lookup_size, 91);
    EXPECT_EQ(db->getGlyphByUNICODE(0x20), db->glyph[0]);
    EXPECT_EQ(db->getGlyphByUNICODE(0x7A), db->glyph[90]);
    for (uint16_t code = 0x20; code <= 0x7A; ++code)
        EXPECT_EQ(db->getGlyphByUNICODE(code), db->glyph[code - 0x20]) << code;
    // Takes the neighbours of both ends, 0x1F and 0x7B, and codes far away on either side.
    for (uint16_t outside : {0x00, 0x1F, 0x7B, 0x3000, 0xFFFF})
        EXPECT_EQ(db->getGlyphByUNICODE(uint16_t(outside)), nullptr) << outside;
}

TEST(FontDatabase, ACodeInAHoleHasNoGlyph)
{
    // The span 0x41 to 0x43 has three places for two glyphs. 0x42 lies inside the range, so it is
    // the empty entry and not the range check that must give null.
    OwnedDatabase db = load(fontgen::writeFont(fontOf({0x41, 0x43})));
    ASSERT_NE(db, nullptr);
    EXPECT_NE(db->getGlyphByUNICODE(0x41), nullptr);
    EXPECT_EQ(db->getGlyphByUNICODE(0x42), nullptr);
    EXPECT_NE(db->getGlyphByUNICODE(0x43), nullptr);
}

TEST(FontDatabase, OfTwoRecordsWithOneCodeTheLaterWins)
{
    // Records 1 and 2 share the code 0x42, so filling the table in order leaves record 2 in its
    // place.
    fontgen::FontSpec spec = fontOf({0x41, 0x42, 0x42, 0x43});
    spec.glyphs[2].advance = 9; // tells the second 0x42 apart
    OwnedDatabase db = load(fontgen::writeFont(spec));
    ASSERT_NE(db, nullptr);
    const sarith::Glyph* found = db->getGlyphByUNICODE(0x42);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, db->glyph[2]);
    EXPECT_EQ(found->cell_inc_x, 9);
}

TEST(FontDatabase, ShiftJISCodesFindTheRecordsOfTheirUCS2Codes)
{
    struct Row
    {
        const char* name;
        uint16_t sjis;
        uint16_t ucs2;
    };
    // Covers codes of one byte, ASCII and half-width katakana, as well as codes of two bytes.
    const Row rows[] = {
        {"ascii_letter", 0x41, 0x0041}, {"half_width_katakana_a", 0xB1, 0xFF71},
        {"hiragana_a", 0x82A0, 0x3042}, {"katakana_a", 0x8341, 0x30A2},
        {"kanji_kan", 0x8ABF, 0x6F22},
    };
    // The records follow the order of the rows, which is not the order of their codes. They reach
    // from 0x41 to 0xFF71, a span of 65329 codes for five glyphs.
    std::vector<uint16_t> codes;
    for (const Row& row : rows)
        codes.push_back(row.ucs2);
    OwnedDatabase db = load(fontgen::writeFont(fontOf(codes)));
    ASSERT_NE(db, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const sarith::Glyph* byUnicode = db->getGlyphByUNICODE(row.ucs2);
        // Without this check two failed look-ups would compare equal below and the row would pass.
        ASSERT_NE(byUnicode, nullptr);
        EXPECT_EQ(db->getGlyphBySJIS(row.sjis), byUnicode);
    }
    EXPECT_EQ(db->getGlyphBySJIS(0x8342), nullptr) << "a character the font lacks";
    EXPECT_EQ(db->getGlyphBySJIS(0x8100), nullptr) << "a code without a mapping";
}

TEST(FontDatabase, KerningFollowsTheFlagAndThePairs)
{
    fontgen::FontSpec spec = fontOf({'A', 'B', 'C', 'D', 'V'});
    // The pairs are given out of order, V before C, although a loaded glyph holds them sorted by
    // the second code.
    spec.glyphs[0].kerning = {{'V', -3}, {'C', 2}};
    spec.glyphs[3].kerning = {{'A', 5}};
    {
        OwnedDatabase db = load(fontgen::writeFont(spec));
        ASSERT_NE(db, nullptr);
        // The zeros expected below say something about the pairs only while the flag is set.
        ASSERT_EQ(db->flags & sarith::Database::kFLAG_KERNING, sarith::Database::kFLAG_KERNING);
        struct Row
        {
            uint16_t first, second;
            int32_t amount;
        };
        // The zeros have different causes: A has pairs but none with B, B and V have no pairs at
        // all, and Z is not in the font. V A also shows that a pair counts in one direction only.
        const Row rows[] = {{'A', 'V', -3}, {'A', 'C', 2}, {'A', 'B', 0}, {'D', 'A', 5},
                            {'B', 'A', 0},  {'Z', 'A', 0}, {'V', 'A', 0}};
        for (const Row& row : rows)
            EXPECT_EQ(db->getKerningAmount(row.first, row.second), row.amount)
                << char(row.first) << char(row.second);
    }
    spec.kerningFlag = false;
    OwnedDatabase unflagged = load(fontgen::writeFont(spec));
    ASSERT_NE(unflagged, nullptr);
    // The pairs are still in the file, so the 0 below comes from the flag alone.
    ASSERT_EQ(unflagged->getGlyphByUNICODE('A')->kerning_info_cnt, 2);
    EXPECT_EQ(unflagged->getKerningAmount('A', 'V'), 0) << "flag clear: no look-up at all";
}

TEST(FontDatabase, AGlyphWhoseCountIsZeroHasNoKerning)
{
    fontgen::FontSpec spec = fontOf({'A', 'V'});
    spec.glyphs[0].kerning = {{'V', -3}};
    OwnedDatabase db = load(fontgen::writeFont(spec));
    ASSERT_NE(db, nullptr);
    // Changed in memory after loading: the array still holds the pair, so the 0 shows that the
    // count decides whether it is searched.
    db->getGlyphByUNICODE('A')->kerning_info_cnt = 0;
    EXPECT_EQ(db->getKerningAmount('A', 'V'), 0);
}

TEST(FontDatabase, AcceptsASubclassWithTheId)
{
    morvanetest::Owned<FontDatabaseSubclass> root = morvanetest::make<FontDatabaseSubclass>();
    ASSERT_NE(root, nullptr);
    root->id.set("SRFONTDB");
    root->glyph_cnt = 1;
    // The array needs its size before element 0 can be assigned, and glyph_cnt is set by hand to
    // match it.
    root->glyph.setArraySize(1);
    root->glyph[0] = sarith::Glyph::_create();
    root->glyph[0]->code = 'Q';
    root->extra = 7;
    const Bytes bytes = fontgen::serialize(root.get(), "sfo");
    ASSERT_FALSE(bytes.empty());
    OwnedDatabase db = load(bytes);
    ASSERT_NE(db, nullptr);
    // The cast shows that the loader kept the derived class, and extra shows that the subclass's
    // own field was read.
    const FontDatabaseSubclass* read = FontDatabaseSubclass::dynamicCast(db.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->extra, 7);
    EXPECT_NE(db->getGlyphByUNICODE('Q'), nullptr);
}

TEST(FontDatabase, RefusesEveryMalformedImage)
{
    for (const fontgen::Variant& v : fontgen::corpusVariants()) {
        SCOPED_TRACE(v.name + ": " + v.fault);
        ASSERT_FALSE(v.bytes.empty());
        OwnedDatabase db = load(v.bytes);
        // The variant brings its own verdict, so an image marked as accepted has to load here.
        EXPECT_EQ(db != nullptr, v.accepted);
    }
}

TEST(FontDatabase, AnObjectSystemThatVerifiesClassesRefusesForeignLibraryVersions)
{
    const morvane::SerializerServices* services = morvane::System::getSerializerServices();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(services->setReadVerification, nullptr);
    // Written before verification is switched on, so that only reading takes place under the
    // changed setting.
    const Bytes sfo = fontgen::writeFont(fontgen::sampleFont());
    // The first argument turns on the class check and the second leaves the CRC check off, the
    // same order as in the restoring call below.
    services->setReadVerification(true, false);
    int refused = 0;
    for (const fontgen::Variant& v : fontgen::corpusVariants()) {
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        if (v.name.rfind("library_version_", 0) != 0)
            continue;
        SCOPED_TRACE(v.name);
        // A plain expectation and not an assertion: an assertion would leave the function on
        // failure, and verification would stay on for the tests that follow.
        EXPECT_EQ(load(v.bytes), nullptr);
        ++refused;
    }
    EXPECT_NE(load(sfo), nullptr) << "the library's own version reads";
    // The settings to restore are derived from the system's effective flags, not assumed to be
    // off.
    const unsigned flags = morvane::System::getEffectiveFlags();
    services->setReadVerification((flags & morvane::System::FLAG_VERIFY_CLASS) != 0,
                                  (flags & morvane::System::FLAG_VERIFY_CRC) != 0);
    // Guards against a loop that matched nothing: if the variants were renamed, the checks above
    // would pass without testing a single image. It stands after the restoring call.
    EXPECT_EQ(refused, 2);
}

TEST(FontDatabase, ReadsShortAndNonWrapperImagesAsPlainStreams)
{
    const Bytes sfz = fontgen::writeFont(fontgen::sampleFont(), "sfz");
    const Bytes sfo = fontgen::writeFont(fontgen::sampleFont(), "sfo");
    struct Row
    {
        const char* name;
        Bytes bytes;
    };
    // The first row has the wrapper's three marker bytes but is one short of the four-byte header.
    // The others differ in the second byte, hold no magic, or stop right after it.
    const Row rows[] = {
        {"three_bytes_ys2", Bytes{'Y', 'S', 2}},
        {"one_byte", Bytes{'Y'}},
        {"y_then_other", Bytes{'Y', 'T', 2, 0, 1, 2, 3, 4}},
        {"zeros", Bytes(64, 0)},
        {"plain_cut_to_magic", Bytes(sfo.begin(), sfo.begin() + 4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(load(row.bytes), nullptr);
    }
    // The fourth header byte is not examined.
    Bytes marked = sfz;
    marked[3] = 0x7F;
    EXPECT_NE(load(marked), nullptr);
    // A null pointer with a length and a valid pointer with length 0 are refused separately.
    EXPECT_EQ(sarith::Database::createFromMemory(nullptr, 10), nullptr);
    EXPECT_EQ(sarith::Database::createFromMemory(sfo.data(), 0), nullptr);
}

TEST(FontDatabase, FilesThatCannotBeReadGiveNull)
{
    const Bytes sfo = fontgen::writeFont(fontgen::sampleFont(), "sfo");
    TempFile unknown("xyz");
    // The content is a valid font, so only the unknown extension can be the reason for the
    // refusal.
    ASSERT_TRUE(fontgen::writeFile(unknown.path(), sfo));
    EXPECT_EQ(sarith::Database::createFromFile(unknown.path().c_str()), nullptr)
        << "an extension without a handler";
    EXPECT_EQ(sarith::Database::createFromFile("/nonexistent/font.sfz"), nullptr);
    EXPECT_EQ(sarith::Database::createFromFile(nullptr), nullptr);
    TempFile compressedName("sfz");
    ASSERT_TRUE(fontgen::writeFile(compressedName.path(), sfo));
    EXPECT_EQ(sarith::Database::createFromFile(compressedName.path().c_str()), nullptr)
        << "a plain stream under the compressed extension";
}

TEST(FontDatabase, ADatabaseSharedWithAnotherHolderLivesOnAfterDestroy)
{
    OwnedDatabase db = load(fontgen::writeFont(fontgen::sampleFont()));
    ASSERT_NE(db, nullptr);
    // release keeps the smart pointer from calling destroy a second time on the object that is
    // destroyed by hand below.
    sarith::Database* raw = db.release();
    // The second reference stands for the other holder. Without it, destroy would drop the last
    // one and the checks that follow would read a dead object.
    raw->link();
    raw->destroy(); // the caller's reference and the table go
    EXPECT_EQ(raw->lookup_table, nullptr);
    EXPECT_EQ(raw->getGlyphByUNICODE('A'), nullptr) << "no table: no look-up";
    // The glyph records survive destroy. Only the look-up table was dropped, which is why it can
    // be built again from them.
    EXPECT_EQ(raw->glyph.getSize(), 6);
    ASSERT_TRUE(raw->createLookupTable()) << "the other holder may build it again";
    EXPECT_NE(raw->getGlyphByUNICODE('A'), nullptr);
    raw->unlink(); // the last reference: the table goes with the database
}

} // namespace
} // namespace fonttest
