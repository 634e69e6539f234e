// The outline font front end: loading both variants from memory and from files, the font's
// metrics and encodings, glyph lookups by Unicode and Shift-JIS in either kind of font, scalers,
// and refusal of images and files that are not fonts, with nothing left allocated.
#include "fontraster/CgOutline.h"
#include "fontraster/CsScaler.h"
#include "fontraster/ffSH.h"
#include "fontraster/CfGlyphData.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tests/text/OlfTestFonts.h"
#include "text/OlfFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace olffonttest {
namespace {

using sarith::olf::Font;

// The process id keeps two runs that share a temporary directory from overwriting each other's
// files, while the stem separates the files within one run.
std::string tempPath(const char* stem)
{
    return std::string(::testing::TempDir()) + stem + "_" + std::to_string(::getpid()) + ".olf";
}

// The function returns void because ASSERT_* leaves with a bare return. A failed assertion ends
// this helper but not the test that called it, which goes on to its next line. An empty vector
// skips the write and leaves a file of length zero, which the refusal test relies on.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// This is the state shared by a new font, a destroyed font and a font whose load was refused.
// Numbers answer -1 and lookups NO_GLYPH, so a caller can query an empty font without testing for
// one first. A new field that a load fills belongs in this list, or a leftover value would go
// unnoticed.
void expectEmpty(const Font& font)
{
    EXPECT_EQ(font.pName, nullptr);
    EXPECT_EQ(font.ulFlags, 0u);
    EXPECT_EQ(font.lType, Font::TYPE_NONE);
    EXPECT_EQ(font.pFontObject, nullptr);
    EXPECT_EQ(font.pAccessor, nullptr);
    EXPECT_EQ(font.lEncoding, -1);
    EXPECT_EQ(font.pImage, nullptr);
    EXPECT_EQ(font.ulImageSize, 0u);
    EXPECT_EQ(font.getGlyphCount(), -1);
    EXPECT_EQ(font.getUnitsPerEM(), -1);
    EXPECT_EQ(font.getAscender(), -1);
    EXPECT_EQ(font.getGlyphIndexByUNICODE(olftest::kSquare), Font::NO_GLYPH);
    EXPECT_EQ(font.getGlyphIndexBySJIS(olftest::kSjisKanji), Font::NO_GLYPH);
}

TEST(OlfFontTest, EmptyFontAnswersNothing)
{
    Font font;
    expectEmpty(font);
    EXPECT_FALSE(font.open());
    EXPECT_EQ(font.createScaler(nullptr), nullptr);
    EXPECT_FALSE(font.createFont());
    font.close(); // harmless without a font
    font.destroy();
    expectEmpty(font);
}

struct VariantCase
{
    const char* name;
    olfgen::Variant variant;
    bool sjis;
    int32_t type;
    // The id has to be read together with the variant: a Unicode font is 1 in the normal kind and
    // 3 in the 1K kind, whereas a Shift-JIS font is 2 in both.
    int32_t encoding; // the file's own id
    int unitsPerEm;
    int ascender;
};

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters, digits and underscores, which googletest requires of parameter names.
const VariantCase kVariants[] = {
    {"normal_unicode", olfgen::Variant::Normal, false, Font::TYPE_NORMAL, 1, 256, 220},
    {"normal_sjis", olfgen::Variant::Normal, true, Font::TYPE_NORMAL, 2, 256, 220},
    {"oneK_unicode", olfgen::Variant::OneK, false, Font::TYPE_1K, 3, 1000, 800},
    {"oneK_sjis", olfgen::Variant::OneK, true, Font::TYPE_1K, 2, 1000, 800},
};

class OlfFontVariantTest : public ::testing::TestWithParam<VariantCase>
{};

TEST_P(OlfFontVariantTest, LoadsMetricsAndLooksGlyphsUpInEitherCode)
{
    const VariantCase& c = GetParam();
    const olfgen::FontSpec spec = olftest::shapesSpec(c.variant, c.sjis);
    std::vector<uint8_t> image = olftest::build(spec);
    ASSERT_FALSE(image.empty());
    Font font;
    ASSERT_TRUE(font.loadFromMemory(image.data(), unsigned(image.size()), true));
    EXPECT_EQ(font.lType, c.type);
    EXPECT_EQ(font.lEncoding, c.encoding);
    EXPECT_EQ(font.ulFlags, Font::FLAG_MARK) << "a memory image is the caller's";
    // The font keeps the caller's pointer instead of a copy, so the image has to outlive the font.
    // Here the vector is declared before the font and is not resized while the font uses it.
    EXPECT_EQ(font.pImage, image.data());
    EXPECT_EQ(font.ulImageSize, image.size());
    ASSERT_NE(font.pName, nullptr);
    EXPECT_STREQ(font.pName, "olftest shapes");
    EXPECT_EQ(font.getUnitsPerEM(), c.unitsPerEm);
    EXPECT_EQ(font.getAscender(), c.ascender);
    EXPECT_EQ(font.getGlyphCount(), int(spec.glyphs.size()));
    EXPECT_EQ(font.isUnicode(), !c.sjis);
    ASSERT_TRUE(font.open());

    // The same glyphs by either code, whatever the font's own code system.
    const unsigned short byUcs = font.getGlyphIndexByUNICODE(olftest::kHiraganaA);
    const unsigned short bySjis = font.getGlyphIndexBySJIS(olftest::kSjisHiraganaA);
    // Two failed lookups would also compare equal, so the test first makes sure that a glyph was
    // found before it compares the two codes.
    EXPECT_NE(byUcs, Font::NO_GLYPH);
    EXPECT_EQ(byUcs, bySjis);
    const unsigned short kanji = font.getGlyphIndexByUNICODE(olftest::kKanji);
    EXPECT_NE(kanji, Font::NO_GLYPH);
    EXPECT_NE(kanji, byUcs);
    EXPECT_EQ(kanji, font.getGlyphIndexBySJIS(olftest::kSjisKanji));
    EXPECT_EQ(font.getGlyphIndexByUNICODE(olftest::kAbsent), Font::NO_GLYPH);
    EXPECT_EQ(font.getGlyphIndexBySJIS(olftest::kAbsent), Font::NO_GLYPH);
    // The extra lookups are for the Unicode fonts, where a Shift-JIS code must be converted before
    // the search. A Shift-JIS font takes such a code in its own system and would not exercise that
    // conversion.
    if (!c.sjis) {
        EXPECT_NE(font.getGlyphIndexByUNICODE(olftest::kSquare), Font::NO_GLYPH);
        // 0xFFFF is no Shift-JIS character: nothing to convert, no glyph.
        EXPECT_EQ(font.getGlyphIndexBySJIS(0xFFFF), Font::NO_GLYPH);
    }

    // The outline of the two-square kana: two contours, the advance in font units x 64.
    tagCgOutline outline;
    // The outline and the hints are built and torn down by explicit calls, with no destructor
    // doing it. Because info holds a pointer to hints.base, the hints have to stay alive until the
    // last getGlyphOutline call, which is why they are destroyed after the refused request below.
    fgOut_ct(&outline, font.getUnitsPerEM(), nullptr);
    ffSH hints;
    ffSH_ct(&hints);
    tagSfOutGlDatGlyphInfo info{&hints.base};
    EXPECT_TRUE(font.getGlyphOutline(byUcs, info, outline));
    EXPECT_EQ(outline.contourCount, 2u);
    // The advance carries six fraction bits, since 64 is 2 to the power 6: an advance of 100 font
    // units would be stored as 6400. The helper units() gives the expected figure for the font's
    // own em, so one line serves both the 256 and the 1000 unit fonts.
    EXPECT_EQ(outline.advanceWidth, olftest::units(spec, 31) * 64);
    fgOutClear(&outline);
    EXPECT_FALSE(font.getGlyphOutline(0xFFFF, info, outline));
    hints.base.vt->dt(&hints.base);
    fgOut_dt(&outline);

    tagSStemHintParams params{64, 32, 16};
    tagCsScaler* scaler = font.createScaler(&params);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->unitsPerEm, c.unitsPerEm);
    // A scaler goes back to the font that made it, and before that font is closed. Handing back
    // null is accepted, so a caller whose createScaler failed needs no special path.
    font.destroyScaler(scaler);
    font.destroyScaler(nullptr);

    font.close();
    font.destroy();
    expectEmpty(font);
    EXPECT_FALSE(image.empty()) << "the caller's image is not freed";
}

INSTANTIATE_TEST_SUITE_P(Variants, OlfFontVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(OlfFontTest, FileLoadOwnsTheImageAndKeepsTheMark)
{
    const std::string path = tempPath("olffont_file");
    writeFile(path, olftest::build(olftest::shapesSpec(olfgen::Variant::OneK)));
    Font font;
    ASSERT_TRUE(font.loadFromFile(path.c_str(), false));
    EXPECT_EQ(font.ulFlags, Font::FLAG_OWN_IMAGE);
    EXPECT_EQ(font.lType, Font::TYPE_1K);
    EXPECT_NE(font.getGlyphIndexByUNICODE(olftest::kRing), Font::NO_GLYPH);
    // The font is loaded again without a destroy in between. The flags then show two independent
    // bits: loading from a file sets the ownership bit, and the last argument adds the mark.
    ASSERT_TRUE(font.loadFromFile(path.c_str(), true)) << "a second load replaces the first";
    EXPECT_EQ(font.ulFlags, Font::FLAG_OWN_IMAGE | Font::FLAG_MARK);
    std::remove(path.c_str());
}

TEST(OlfFontTest, OpensCountAndDestroyClosesWhatIsLeftOpen)
{
    olftest::LoadedFont loaded(olftest::shapesSpec());
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.font.open());
    EXPECT_TRUE(loaded.font.open());
    loaded.font.close();
    // Two opens and one close leave the font usable, so a close undoes a single open and does not
    // shut the font for its other users.
    EXPECT_NE(loaded.font.getGlyphIndexByUNICODE(olftest::kSquare), Font::NO_GLYPH);
    loaded.font.destroy(); // two opens outstanding
    expectEmpty(loaded.font);
    loaded.font.close();
}

// Images and files that are not fonts are refused with the font left empty.
TEST(OlfFontTest, RefusesWhatIsNotAFont)
{
    Font font;
    std::vector<uint8_t> good = olftest::build(olftest::shapesSpec());
    EXPECT_FALSE(font.loadFromMemory(nullptr, 16, false));
    EXPECT_FALSE(font.loadFromMemory(good.data(), 0, false));
    expectEmpty(font);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> badMagic = good;
    // Changing just the fourth byte shows that the whole magic is compared, not merely its first
    // three letters. The variant below stores the letters in reverse, as a file of the other byte
    // order would, and must be refused as well.
    badMagic[3] = 'X';
    std::vector<uint8_t> swappedMagic = good;
    std::memcpy(swappedMagic.data(), "MFLO", 4);
    const std::vector<Case> cases = {
        {"bad_magic", badMagic},
        {"reversed_magic", swappedMagic},
        {"three_bytes", {'O', 'L', 'F'}},
        {"magic_only", {'O', 'L', 'F', 'M'}},
        {"magic_1k_only", {'O', 'L', 'F', '1'}},
        {"header_cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
    };
    // One Font object goes through every case from memory and then from a file, so a refusal must
    // also leave the object fit for the next load. The three-byte case is shorter than the magic
    // itself, and the magic-only cases end before any header field.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        EXPECT_FALSE(font.loadFromMemory(bytes.data(), unsigned(bytes.size()), true)) << c.name;
        expectEmpty(font);
        const std::string path = tempPath(c.name);
        writeFile(path, bytes);
        EXPECT_FALSE(font.loadFromFile(path.c_str(), true)) << c.name;
        expectEmpty(font);
        std::remove(path.c_str());
    }
    const std::string empty = tempPath("empty");
    writeFile(empty, {});
    EXPECT_FALSE(font.loadFromFile(empty.c_str(), false));
    std::remove(empty.c_str());
    EXPECT_FALSE(font.loadFromFile(tempPath("missing").c_str(), false));
    EXPECT_FALSE(font.loadFromFile(nullptr, false));
    EXPECT_FALSE(font.loadFromFile(::testing::TempDir().c_str(), false)) << "a directory";
    expectEmpty(font);
}

// Every prefix and a sweep of damaged bytes of both variants: a load either succeeds with a
// usable font or fails with the font empty; lookups and outlines of a loaded damaged font stay in
// bounds (the sanitizers watch).
TEST(OlfFontTest, DamagedImagesLoadCleanlyOrNotAtAll)
{
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        const std::vector<uint8_t> good = olftest::build(olftest::shapesSpec(variant));
        ASSERT_FALSE(good.empty());
        std::vector<std::vector<uint8_t>> images;
        // The prefix lengths run 1, 98, 195 and so on up to 1650, then 1747, 1760, 1773, so the
        // cuts are coarse near the front and dense further on. The complete image is not among
        // them, because n stays below good.size().
        for (size_t n = 1; n < good.size(); n += (n < 1700 ? 97 : 13))
            images.emplace_back(good.begin(), good.begin() + long(n));
        for (size_t at = 0; at < good.size(); at += 41) {
            std::vector<uint8_t> damaged = good;
            // An exclusive or with a non-zero value changes the byte whatever it held, so no
            // damaged image is by chance the good one. The places hit are 0, 41, 82 and so on.
            damaged[at] ^= 0xA5;
            images.push_back(damaged);
        }
        for (std::vector<uint8_t>& bytes : images) {
            Font font;
            if (!font.loadFromMemory(bytes.data(), unsigned(bytes.size()), false)) {
                expectEmpty(font);
                continue;
            }
            ASSERT_TRUE(font.open());
            tagCgOutline outline;
            fgOut_ct(&outline, 0, nullptr);
            // No hint object is supplied, so this loop also takes getGlyphOutline along its path
            // without hints, unlike the variant test above.
            tagSfOutGlDatGlyphInfo info{nullptr};
            for (uint16_t code : {olftest::kSquare, olftest::kRing, olftest::kKanji}) {
                const unsigned short index = font.getGlyphIndexByUNICODE(code);
                // A damaged table may still name a glyph whose data is broken, so the result of
                // the outline call is not checked. The outline is cleared after each code in
                // either case, since a failed call may have left part of a contour behind.
                if (index != Font::NO_GLYPH)
                    font.getGlyphOutline(index, info, outline);
                fgOutClear(&outline);
            }
            fgOut_dt(&outline);
            font.close();
        }
    }
}

// Out of memory at every allocation of a load: refused, and nothing stays allocated.
TEST(OlfFontTest, AllocationFailuresLeaveNothingBehind)
{
    std::vector<uint8_t> image = olftest::build(olftest::shapesSpec(olfgen::Variant::OneK));
    uint32_t total = 0;
    {
        // The first pass lets the load succeed and counts its allocations. The block ends before
        // the second pass starts, so the counting allocator is gone by the time the failing ones
        // are made.
        fonttest::FailingAllocator count;
        Font font;
        ASSERT_TRUE(font.loadFromMemory(image.data(), unsigned(image.size()), false));
        total = count.calls();
        font.destroy();
        EXPECT_EQ(count.live(), 0);
    }
    ASSERT_GT(total, 2u);
    // The engine may do without an optional block (a load can then succeed); what is refused
    // is refused cleanly, and whatever loaded is released whole.
    uint32_t refused = 0;
    // The count starts at 1 and includes total, so each allocation of the successful load is made
    // to fail once: with a total of 5 there would be five loads, failing the first to the fifth
    // request in turn.
    for (uint32_t n = 1; n <= total; ++n) {
        fonttest::FailingAllocator failing(n);
        Font font;
        if (font.loadFromMemory(image.data(), unsigned(image.size()), false))
            font.destroy();
        else
            ++refused;
        // After a refusal nobody has called destroy, so this check shows that loadFromMemory
        // cleaned up after itself. After a success it checks the destroy just made.
        expectEmpty(font);
        EXPECT_EQ(failing.live(), 0) << "allocation " << n;
    }
    EXPECT_GE(refused, 3u) << "the accessor, the font object and the name cannot be done without";
}

} // namespace
} // namespace olffonttest
