// Fonts converted from the free outline font by the writer: both variants parse, every glyph is
// found by code and by index and interprets to the contours the source glyph has.
#include "fontraster/CfGlyphData.h"
#include "fontraster/CgOutline.h"
#include "fontraster/OlfFont.h"
#include "fontraster/ffSH.h"
#include "tests/fontraster/FontTestSupport.h"
#include "tools/olfgen/OlfGenFreeType.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the writer and the reader against each other on a real font: the installed font is
// converted to a spec, built into an image in memory and opened through OpenFont, once per
// variant. The first test takes its expected values from the spec and its index order from the
// layout that the build fills in. The second looks only at the stems the converter detects and
// builds no image. Both ask first whether the font can be opened for reading and skip if not, so a
// machine without it reports no failure.
bool fontInstalled()
{
    FILE* f = std::fopen(olfgen::defaultFontPath(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

class ConvertedFont : public ::testing::TestWithParam<olfgen::Variant>
{};

TEST_P(ConvertedFont, EveryGlyphIsFoundAndInterpretsToItsContours)
{
    if (!fontInstalled())
        GTEST_SKIP() << olfgen::defaultFontPath() << " is not installed (scripts/deps.sh)";
    olfgen::ConvertOptions options;
    options.variant = GetParam();
    options.maxGlyphs = 400;
    olfgen::ConvertResult converted;
    std::string error;
    ASSERT_TRUE(olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error))
        << error;
    // Keeps the loop below from passing on a handful of glyphs if the conversion drops most of
    // them.
    ASSERT_GT(converted.spec.glyphs.size(), 300u);
    olfgen::Layout layout;
    const std::vector<uint8_t> image = fonttest::buildFont(converted.spec, &layout);
    fonttest::OpenFont font(image);
    ASSERT_EQ(font.result, kFgErrNone);
    const int32_t encoding =
        GetParam() == olfgen::Variant::Normal ? kEncodingUnicode : kEncodingUnicode1K;

    tagCgOutline outline;
    fgOut_ct(&outline, converted.spec.unitsPerEm, nullptr);
    tagCfHint* hint = font->glyphData->ovt->new_Hint(font->glyphData);
    ASSERT_NE(hint, nullptr);
    tagSfOutGlDatGlyphInfo info{hint};
    // A code's position in this list is the index the font must give it, so the loop counter is
    // itself the expected value.
    for (size_t index = 0; index < layout.codesInIndexOrder.size(); ++index) {
        const uint16_t code = layout.codesInIndexOrder[index];
        ASSERT_EQ(font->vt->GetGlyphIndex(&font.font->base, code, encoding), index)
            << std::hex << code;
        const olfgen::Glyph* source = nullptr;
        for (const olfgen::Glyph& g : converted.spec.glyphs)
            source = g.code == code ? &g : source;
        ASSERT_NE(source, nullptr);
        // Outline and hint are reused for the whole loop; both are emptied so that the counts
        // below belong to this glyph alone.
        fgOutClear(&outline);
        hint->vt->Clear(hint);
        EXPECT_EQ(font->vt->Get_2(&font.font->base, encoding, code, &info, &outline), 0)
            << std::hex << code;
        // A source glyph may have more contours than an outline holds; the expected count is then
        // the limit, and the fetch must still return 0.
        const size_t contours = std::min<size_t>(source->contours.size(), kOutlineMaxContours);
        EXPECT_EQ(outline.contourCount, contours) << std::hex << code;
        const ffSH* store = ffSHFromHint(hint);
        EXPECT_EQ(size_t(store->horizontalCount), source->hstems.size()) << std::hex << code;
        EXPECT_EQ(size_t(store->verticalCount), source->vstems.size()) << std::hex << code;
        // By index the same glyph comes back.
        tagCgOutline again;
        fgOut_ct(&again, converted.spec.unitsPerEm, nullptr);
        // Without an info no hints are asked for; the separate outline keeps the first result for
        // the comparison.
        EXPECT_EQ(font->vt->Get(&font.font->base, uint16_t(index), nullptr, &again), 0);
        EXPECT_EQ(again.contourCount, outline.contourCount);
        EXPECT_EQ(again.points->base.count, outline.points->base.count);
        fgOut_dt(&again);
    }
    hint->vt->dt(hint);
    PIFree(hint);
    fgOut_dt(&outline);
}

TEST_P(ConvertedFont, StraightStemsOfTheLettersAreDetected)
{
    if (!fontInstalled())
        GTEST_SKIP() << olfgen::defaultFontPath() << " is not installed (scripts/deps.sh)";
    olfgen::ConvertOptions options;
    options.variant = GetParam();
    // The glyphs are read back below in the order of this list, not in code order, where E would
    // come first.
    options.codes = {'H', 'l', 'E'};
    olfgen::ConvertResult converted;
    std::string error;
    ASSERT_TRUE(olfgen::convertFont(olfgen::defaultFontPath(), options, &converted, &error))
        << error;
    ASSERT_EQ(converted.spec.glyphs.size(), 3u);
    const olfgen::Glyph& h = converted.spec.glyphs[0];
    EXPECT_EQ(h.vstems.size(), 2u); // the two uprights
    EXPECT_EQ(h.hstems.size(), 1u); // the bar
    const olfgen::Glyph& l = converted.spec.glyphs[1];
    EXPECT_EQ(l.vstems.size(), 1u);
    const olfgen::Glyph& e = converted.spec.glyphs[2];
    EXPECT_EQ(e.hstems.size(), 3u);
    // With an em of 1000 a stem must be narrower than 250, so pairing the two outer edges of the H
    // would fail.
    for (const olfgen::Stem& s : h.vstems) {
        EXPECT_GT(s.width, 0);
        EXPECT_LT(s.width, converted.spec.unitsPerEm / 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ConvertedFont,
                         ::testing::Values(olfgen::Variant::Normal, olfgen::Variant::OneK),
                         [](const auto& row) {
                             return std::string(row.param == olfgen::Variant::Normal ? "normal"
                                                                                     : "oneK");
                         });

} // namespace
