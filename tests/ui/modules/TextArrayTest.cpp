// The outline-font text arrays headless, over the shapes font in slot 0 of the outline-font
// manager: each element's text object stands at its anchor plus the step per index, takes its
// own or the module's shared values, and puts its text (the table's, or the program's once set);
// bad table numbers and indexes do what the array's setters promise.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/text/OlfTestFonts.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "ui/modules/VlmOlfText.h"
#include "ui/modules/vlmOlfArrayText.h"
#include "ui/modules/vlmOlfArrayTextEx.h"

namespace gamemodtest {
namespace {

using layoutgen::OlfArrayElement;
using layoutgen::OlfArrayParams;

// Table texts of the fixture: 0 "AB", 1 "ABCDE". The shapes font has glyphs for A and B only
// (C, D and E put nothing), so either text puts two quads.
constexpr int32_t kAB = 0, kABCDE = 1, kPastTheTable = 40;

// Only the table number and the position are set here. The remaining fields keep the builder's
// defaults, with which an element follows the module's shared values, so a test that wants own
// values sets useShared to 0 afterwards.
OlfArrayElement element(int32_t textNo, int32_t x, int32_t y)
{
    OlfArrayElement e;
    e.staticTextNo = textNo;
    e.posX = x;
    e.posY = y;
    return e;
}

// Fixture for both array modules. It adds an outline-font manager to the rig, and the tests read
// results either from a module's text objects or from the draw items queued on slot 0.
class TextArrays : public GameModuleRig
{
protected:
    void SetUp() override
    {
        GameModuleRig::SetUp();
        // Held in a member because the slot is set up from a pointer into these bytes; the vector
        // then stays alive until the fixture object itself goes, which is after TearDown.
        image = olftest::build(olftest::shapesSpec());
        olf = _sOlfFontManager::create(&manager, 2);
        // A fatal assertion, since the next statement calls through the pointer.
        ASSERT_NE(olf, nullptr);
        ASSERT_TRUE(olf->setupSlotFromMemory(0, 256, image.data(), image.size(), nullptr, 0,
                                             nullptr, 0, nullptr, 0, 0));
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the font manager was created on the rig's own manager, so it
        // goes before the rig is taken down.
        _sOlfFontManager::destroy();
        GameModuleRig::TearDown();
    }
    // Loads a one-module record for T and makes the module from it. The parameters come by value,
    // so setting the extended flag here leaves the caller's copy untouched and one set can serve
    // both array types. Callers check the result for null.
    template <class T>
    T* makeArray(OlfArrayParams p)
    {
        // The flag follows from the module type, so the block built below cannot be of the other
        // array's kind.
        p.extended = T::GetId() == _vlmOlfArrayTextEx::GetId();
        load(layoutgen::paramMom(T::GetId(), layoutgen::olfArrayBlock(p)), VlkDataInst::kKIND_OSFT);
        return make<T>();
    }
    // The glyph quads queued on slot 0 by one frame.
    uint32_t quadsOfAFrame(_vlkMomBase* m)
    {
        // Emptied first so that the sum covers this one frame. The items stay queued after the
        // return, and the sort-group test goes on to read them.
        olf->clear();
        frame(m, 1.0f);
        uint32_t n = 0;
        for (const _sOlfFontManager::DrawItem& item : olf->pSlots[0].drawItems)
            n += item.ulQuadNum;
        return n;
    }
    // The anchor shift of a text as the element's own text object measures it.
    static void anchorOf(_sOlfFont& font, const char* text, int32_t align, float& dx, float& dy)
    {
        // Results go out by reference because a function containing ASSERT_ macros must return
        // void. A failed assertion leaves only this helper, not the calling test, and dx and dy
        // then keep the values the caller gave them.
        long w = 0, h = 0, top = 0, left = 0;
        // The encoding is a static of the font class, not an argument of the measuring call, so it
        // has to be set before the text is measured.
        _sOlfFont::_nEncodingID = kVLM_ENCODING_UTF8;
        font.getBoundingInfoByString(text, w, h, top, left);
        ASSERT_GT(w, 0) << text;
        VlmOlfAnchor(align, float(w), float(h), dx, dy);
    }

    std::vector<uint8_t> image;
    _sOlfFontManager* olf = nullptr;
};

// Worked case, the diagonal: element 2 has x = 10 + 7 * 2 = 24 and y = 50 + 3 - (-5 * 2) = 63. In
// the last extended row element 2 has y = 50 - 20 * 2 = 10, and the offset of 3 shows up only in
// lOffsetY.
TEST_F(TextArrays, ElementsStandAtTheirAnchorsOneStepApartPerIndex)
{
    // Three elements at the same place: x grows by stepX, y falls by stepY per index, and the
    // plain array adds the shared y offset to y.
    const struct
    {
        const char* name;
        bool extended;
        int32_t stepX, stepY, yOffset;
    } cases[] = {
        {"rows 20 apart downwards", false, 0, 20, 0},
        {"a diagonal with a y offset", false, 7, -5, 3},
        {"extended rows", true, 0, 20, 0},
        {"extended: the y offset goes to the text object", true, 7, 20, 3},
    };
    for (const auto& c : cases) {
        OlfArrayParams p;
        p.stepX = c.stepX;
        p.stepY = c.stepY;
        p.yOffset = c.yOffset;
        p.elements = {element(kAB, 10, 50), element(kAB, 10, 50), element(kAB, 10, 50)};
        // The two branches yield different pointer types; casting one to the common base lets the
        // other convert to it, so the checks below run on either array.
        cVlmOlfArray* m = c.extended ? static_cast<cVlmOlfArray*>(makeArray<_vlmOlfArrayTextEx>(p))
                                     : makeArray<_vlmOlfArrayText>(p);
        ASSERT_NE(m, nullptr) << c.name;
        ASSERT_EQ(m->count(), 3u) << c.name;
        EXPECT_FALSE(m->isDisabled()) << c.name;
        ZrMatrix matrix = identity;
        // The first call activates the module, and the positions are read only after the following
        // regular call.
        m->ExecCalling1st(&matrix, 0.0f);
        EXPECT_TRUE(m->isActive()) << c.name;
        m->ExecCallingNow(&matrix, 1.0f);
        for (uint32_t i = 0; i < 3; ++i) {
            const _sOlfFont& f = *m->fonts[i];
            // The translation sits in the fourth column: m[0][3] is x and m[1][3] is y. The index
            // is cast to signed because a negative step times an unsigned index would wrap to a
            // huge value.
            EXPECT_EQ(f.mtxTransform.m[0][3], float(10 + c.stepX * int32_t(i)))
                << c.name << ", element " << i;
            // The extended array leaves its y offset out of the matrix, so nothing is expected to
            // be added here.
            const int32_t yOffset = c.extended ? 0 : c.yOffset;
            EXPECT_EQ(f.mtxTransform.m[1][3], float(50 + yOffset - c.stepY * int32_t(i)))
                << c.name << ", element " << i;
            // The sign turns on the way: a record offset of 3 arrives as -3 in the extended
            // array's text objects, while the plain array leaves the field at 0.
            EXPECT_EQ(f.lOffsetY, c.extended ? -c.yOffset : 0) << c.name << ", element " << i;
        }
    }
}

TEST_F(TextArrays, AnElementWithItsOwnValuesKeepsThemBesideSharedNeighbours)
{
    // Both arrays get the same record, since size, alignment and flags must agree between them
    // while bold weight and edge width differ.
    for (bool extended : {false, true}) {
        OlfArrayParams p;
        p.glyphWidth = 20;
        p.align = 0;
        p.boldWeight = 3;
        p.edgeWidth = 1;
        p.elements = {element(kABCDE, 100, 200), element(kABCDE, 100, 200),
                      element(kABCDE, 100, 200)};
        // Element 1 lies between two shared ones, so a value leaking forwards or backwards would
        // be seen in a neighbour. The reference is finished with before p is copied into
        // makeArray.
        OlfArrayElement& own = p.elements[1];
        own.useShared = 0;
        own.glyphWidth = 30;
        own.glyphHeight = 24;
        own.align = 8; // right, top: moved by the whole width and height
        own.bold = 1;
        own.boldWeight = 5;
        own.edgeWidth = 4;
        cVlmOlfArray* m = extended ? static_cast<cVlmOlfArray*>(makeArray<_vlmOlfArrayTextEx>(p))
                                   : makeArray<_vlmOlfArrayText>(p);
        ASSERT_NE(m, nullptr);
        ZrMatrix matrix = identity;
        m->ExecCallingNow(&matrix, 1.0f);
        const char* name = extended ? "extended" : "plain";
        for (uint32_t i : {0u, 2u}) {
            EXPECT_EQ(m->fonts[i]->ulWidth, 20u) << name << ", element " << i;
            EXPECT_EQ(m->fonts[i]->ulHeight, 20u) << name << ": height 0 is the width";
            // The shared bold weight of 3 does not raise the bold bit by itself. Element 1, with
            // its own bold set to 1, has 0x21, which is this value plus 0x20.
            EXPECT_EQ(m->fonts[i]->ulFlags, 0x1u) << name << ", element " << i;
            EXPECT_EQ(m->fonts[i]->mtxTransform.m[0][3], 100.0f) << name << ", element " << i;
            EXPECT_EQ(m->fonts[i]->mtxTransform.m[1][3], 200.0f) << name << ", element " << i;
            // The plain array leaves weight -1 and edge 2 in every text object, whatever the
            // record says; only the extended array passes the recorded numbers on.
            EXPECT_EQ(m->fonts[i]->lBold, extended ? 3 : -1) << name << ", element " << i;
            EXPECT_EQ(m->fonts[i]->ulEdge, extended ? 1u : 2u) << name << ", element " << i;
        }
        _sOlfFont& f = *m->fonts[1];
        EXPECT_EQ(f.ulWidth, 30u) << name;
        EXPECT_EQ(f.ulHeight, 24u) << name;
        EXPECT_EQ(f.ulFlags, 0x21u) << name << ": its own bold";
        EXPECT_EQ(f.lBold, extended ? 5 : -1) << name;
        EXPECT_EQ(f.ulEdge, extended ? 4u : 2u) << name;
        // Starting at zero matters: if the measuring in anchorOf fails, the shift stays 0 and the
        // two sign checks at the end fail as well.
        float dx = 0, dy = 0;
        anchorOf(f, "ABCDE", 8, dx, dy);
        // The anchored position is cut to a whole number after the shift is added, not before: a
        // shift of -45.5 would give 54.5 and so 54. Elements 0 and 2 stand at the same place, so
        // no step enters into it.
        EXPECT_EQ(f.mtxTransform.m[0][3], float(int32_t(100 + dx))) << name;
        EXPECT_EQ(f.mtxTransform.m[1][3], float(int32_t(200 + dy))) << name;
        EXPECT_LT(dx, 0.0f);
        EXPECT_GT(dy, 0.0f);
    }
}

// Text and shadow colours are multiplied by the leaf's colour, the edge colour is not. All are
// cut, not rounded, to 8 bits: 0.5 * 255 = 127.5 becomes 127.
TEST_F(TextArrays, TheModulesColoursShadowAndEdgeReachEveryElement)
{
    for (bool extended : {false, true}) {
        OlfArrayParams p;
        p.shadow = 1;
        p.shadowX = 3;
        p.shadowY = -4;
        p.shadowColour[0] = 0.5f;
        p.shadowColour[1] = 1.0f;
        p.shadowColour[2] = 0.0f;
        p.shadowIntensity = 0.5f;
        p.edgeColour[0] = 1.0f;
        p.edgeColour[1] = 0.5f;
        // Deliberately above 1: the extended array must limit it to 255.
        p.edgeColour[2] = 3.0f;
        p.elements = {element(kAB, 0, 0), element(kAB, 0, 0)};
        cVlmOlfArray* m = extended ? static_cast<cVlmOlfArray*>(makeArray<_vlmOlfArrayTextEx>(p))
                                   : makeArray<_vlmOlfArrayText>(p);
        ASSERT_NE(m, nullptr);
        // Set after the module is made, so the expected colours also show that the leaf's colour
        // is taken at the call and not at creation.
        leaf.color = {1.0f, 0.5f, 0.25f, 1.0f};
        ZrMatrix matrix = identity;
        m->ExecCallingNow(&matrix, 1.0f);
        const char* name = extended ? "extended" : "plain";
        for (uint32_t i = 0; i < 2; ++i) {
            const _sOlfFont& f = *m->fonts[i];
            EXPECT_EQ(f.aColor[0].color, _sSerial::_sColor8(255, 127, 63, 255).color) << name;
            EXPECT_EQ(f.aColor[3].color, f.aColor[0].color) << name;
            // Red is 0.5 * 1.0 (leaf) * 0.5 (intensity) = 0.25, hence 63; green is 1.0 * 0.5 *
            // 0.5, again 63; alpha is 1.0 * 0.5, hence 127. The intensity scales all four
            // channels.
            EXPECT_EQ(f.aShadowColor[0].color, _sSerial::_sColor8(63, 63, 0, 127).color) << name;
            EXPECT_EQ(f.fShadowX, 3.0f) << name;
            EXPECT_EQ(f.fShadowY, -4.0f) << name;
            EXPECT_EQ(f.ulFlags & _sOlfFont::FLAG_SHADOW, uint32_t(_sOlfFont::FLAG_SHADOW))
                << name << ": the shared shadow word";
            // Green stays 127 although the leaf's green is 0.5, so the edge is not tinted by the
            // leaf. The plain array ignores the record's edge colour and uses black.
            const _sSerial::_sColor8 edge =
                extended ? _sSerial::_sColor8(255, 127, 255, 255) : _sSerial::_sColor8::black;
            EXPECT_EQ(f.edgeColor.color, edge.color) << name << ", element " << i;
        }
    }
}

// A record group of 0 means no group of its own, and the draw then falls back to the environment's
// group.
TEST_F(TextArrays, TheDrawTakesTheRecordsSortGroupOrTheEnvironments)
{
    for (bool extended : {false, true}) {
        for (int32_t group : {0, 9}) {
            OlfArrayParams p;
            p.sortGroup = group;
            p.elements = {element(kAB, 0, 0), element(kABCDE, 0, 0)};
            cVlmOlfArray* m = extended
                                  ? static_cast<cVlmOlfArray*>(makeArray<_vlmOlfArrayTextEx>(p))
                                  : makeArray<_vlmOlfArrayText>(p);
            ASSERT_NE(m, nullptr);
            // A value different from both record groups, so the result tells which source was
            // used.
            g_pEnv->SetSortGroup(6);
            EXPECT_EQ(quadsOfAFrame(m), 4u) << "AB and ABCDE";
            const uint16_t expected = group != 0 ? uint16_t(group) : 6;
            // Without this, an empty queue would let the loop below pass without checking
            // anything.
            ASSERT_FALSE(olf->pSlots[0].drawItems.empty());
            for (const _sOlfFontManager::DrawItem& item : olf->pSlots[0].drawItems)
                EXPECT_EQ(item.usSortGroup, expected)
                    << (extended ? "extended" : "plain") << ", record group " << group;
            // The group lives in a global environment, so it is put back before the next round.
            g_pEnv->SetSortGroup(0);
        }
    }
}

// Being disabled is only a flag for these arrays: both report it after a bad number and still
// queue the quads of their good elements.
TEST_F(TextArrays, ABadTableNumberShowsABlankAndTheOthersStillDraw)
{
    OlfArrayParams p;
    p.elements = {element(kAB, 0, 0), element(-1, 0, 0), element(kABCDE, 0, 0)};
    _vlmOlfArrayText* m = makeArray<_vlmOlfArrayText>(p);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isDisabled());
    EXPECT_STREQ(m->entries[0].text, "AB");
    EXPECT_EQ(m->entries[0].encoding, kVLM_ENCODING_UTF8);
    // The plain array puts a one-space text in place of the missing one and marks it SJIS, unlike
    // real table texts, which are UTF-8.
    EXPECT_STREQ(m->entries[1].text, " ");
    EXPECT_EQ(m->entries[1].encoding, kVLM_ENCODING_SJIS);
    EXPECT_EQ(quadsOfAFrame(m), 4u) << "AB, a blank without ink, ABCDE";

    // The same p serves again, because makeArray changed only its own copy.
    _vlmOlfArrayTextEx* x = makeArray<_vlmOlfArrayTextEx>(p);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isDisabled());
    EXPECT_EQ(quadsOfAFrame(x), 4u) << "AB, the empty text, ABCDE";
    // The extended array ends up with an empty string, not a space, and with bounds that are all
    // zero.
    EXPECT_EQ(x->wideTexts[1].text[0], 0);
    for (int32_t b : x->wideTexts[1].bounds)
        EXPECT_EQ(b, 0);
    EXPECT_GT(x->wideTexts[2].bounds[0], 0) << "the others are measured";
}

// The encoding travels with the text: program texts are marked SJIS and table texts UTF-8, so
// every setter has to write both fields of an entry.
TEST_F(TextArrays, TheSettersOfThePlainArray)
{
    OlfArrayParams p;
    p.elements = {element(kAB, 0, 0), element(kAB, 0, 0), element(kAB, 0, 0)};
    _vlmOlfArrayText* m = makeArray<_vlmOlfArrayText>(p);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->isDisabled());
    // Valid indexes are 0 to 2; both ends just outside are tried.
    EXPECT_FALSE(m->setTextArray(3, "A")) << "an index equal to the count";
    EXPECT_FALSE(m->setTextArray(-1, "A"));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_STREQ(m->entries[i].text, "AB") << "refused calls change nothing";
    EXPECT_TRUE(m->setTextArray(1, "A"));
    EXPECT_STREQ(m->entries[1].text, "A");
    EXPECT_EQ(m->entries[1].encoding, kVLM_ENCODING_SJIS);
    EXPECT_EQ(quadsOfAFrame(m), 5u) << "AB, A, AB";

    m->setStaticText(1, kABCDE);
    EXPECT_STREQ(m->entries[1].text, "ABCDE");
    EXPECT_EQ(m->entries[1].encoding, kVLM_ENCODING_UTF8);
    // setStaticText returns nothing, so a refusal can only be seen from the unchanged entries and
    // the flag. The first two calls have a bad number, the third a bad index.
    m->setStaticText(0, kPastTheTable);
    m->setStaticText(0, -1);
    m->setStaticText(3, kABCDE);
    EXPECT_STREQ(m->entries[0].text, "AB") << "bad numbers and indexes are ignored";
    EXPECT_FALSE(m->isDisabled()) << "and never disable the plain array";
    EXPECT_EQ(quadsOfAFrame(m), 6u) << "AB, ABCDE, AB";

    m->setTextArrayClear();
    for (const cVlmOlfArray::sOlfTextEntry& e : m->entries) {
        EXPECT_STREQ(e.text, "");
        EXPECT_EQ(e.encoding, kVLM_ENCODING_SJIS);
    }
    EXPECT_EQ(quadsOfAFrame(m), 0u);
}

// literalMode switches the whole array, not one element: after the first accepted program text or
// a clear, elements that were never set show nothing, and later table texts do not bring the old
// display back.
TEST_F(TextArrays, TheExtendedArrayShowsTableTextsUntilTheProgramSetsOne)
{
    const struct
    {
        const char* name;
        bool clear; // setTextArrayClear instead of setTextArray(1, "A")
        // Quads expected once literal mode is on: one for the single A, none after a clear.
        uint32_t after;
    } cases[] = {{"a literal text", false, 1u}, {"a clear", true, 0u}};
    for (const auto& c : cases) {
        OlfArrayParams p;
        p.elements = {element(kAB, 0, 0), element(kABCDE, 0, 0), element(kAB, 0, 0)};
        _vlmOlfArrayTextEx* m = makeArray<_vlmOlfArrayTextEx>(p);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->literalMode, 0u);
        EXPECT_EQ(quadsOfAFrame(m), 6u) << c.name << ": the table's AB, ABCDE, AB";
        // The index is checked before the mode changes; otherwise a refused call would blank the
        // whole array.
        EXPECT_FALSE(m->setTextArray(3, "A")) << c.name;
        EXPECT_EQ(m->literalMode, 0u) << c.name << ": a refused index leaves the table texts";
        if (c.clear)
            m->setTextArrayClear();
        else
            EXPECT_TRUE(m->setTextArray(1, "A"));
        EXPECT_EQ(m->literalMode, 1u) << c.name;
        EXPECT_EQ(quadsOfAFrame(m), c.after) << c.name << ": literal texts only from now on";
        EXPECT_EQ(m->wideTexts[0].text[0], 0) << c.name << ": never set, shows nothing";
        // The call has a valid index and number, so it must not disable the module either, even
        // though its text stays hidden.
        m->setStaticText(0, kABCDE);
        EXPECT_EQ(quadsOfAFrame(m), c.after) << c.name << ": a table text no longer shows";
        EXPECT_FALSE(m->isDisabled()) << c.name;
    }
}

// Index and number are treated differently: a bad index is dropped silently, while a bad number at
// a good index sets the disabled flag. The plain array ignores both.
TEST_F(TextArrays, TheExtendedArraysSetTableTextDisablesOnABadNumberOnly)
{
    OlfArrayParams p;
    p.elements = {element(kAB, 0, 0), element(kAB, 0, 0)};
    _vlmOlfArrayTextEx* m = makeArray<_vlmOlfArrayTextEx>(p);
    ASSERT_NE(m, nullptr);
    m->setStaticText(1, kABCDE);
    EXPECT_STREQ(m->staticTexts[1].text.getText(), "ABCDE");
    EXPECT_EQ(quadsOfAFrame(m), 4u) << "AB, ABCDE";
    // The number is good in both calls, so only the index can be the reason for ignoring them.
    m->setStaticText(2, kABCDE);
    m->setStaticText(-1, kABCDE);
    EXPECT_FALSE(m->isDisabled()) << "a bad index is ignored";
    EXPECT_EQ(quadsOfAFrame(m), 4u);
    EXPECT_STREQ(m->staticTexts[1].text.getText(), "ABCDE");
    m->setStaticText(0, kPastTheTable);
    EXPECT_TRUE(m->isDisabled()) << "a number past the table";
    EXPECT_STREQ(m->staticTexts[0].text.getText(), "AB") << "and changes no text";
    EXPECT_EQ(quadsOfAFrame(m), 4u) << "the flag is not tested: the texts stay";
}

} // namespace
} // namespace gamemodtest
