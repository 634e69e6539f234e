// Outline-font text without GL: the manager's tables, slots and draw lists, and the text object's
// layout, measuring, markup, quads, clipping and shadows. The slots are set up by hand with a
// glyph cache that holds hand-made glyph records of exact metrics (a cache without pages needs
// no GL, and a request that finds its record never rasterises).
#include <gtest/gtest.h>

#include "core/nuvoset/Allocate.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sRect.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/vertex/sVertex.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontCache.h"
#include "text/sOlfFontManager.h"
#include "text/sOlfFontStringParser.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace olftext {
namespace {

using Manager = _sOlfFontManager;
using Vertex = _sSerial::_sVertexPCT;
constexpr float kTexel = 1.0f / 1024.0f;
// A glyph of the metrics the cases name: bitmap 10 x 12 at offset (1, 3), advance 14.
constexpr uint16_t kStar = 0x2605;

// The metrics of one hand-made glyph record.
struct GlyphSpec
{
    // Records are written as positional lists, so the order of these fields matters: {kStar, 10,
    // 12, 1, 3, 14} is a 10 x 12 bitmap at (1, 3) with advance 14. The fields after the advance
    // may be left out.
    uint16_t code;
    int32_t w, h;   // bitmap
    int32_t ox, oy; // offset from the pen
    int32_t advance;
    uint16_t page = 0;
    // Used by addGlyph() as both the width and the height of the record. Size 32 and flags 0x1 are
    // what a fresh _sOlfFont asks for, so a record with these defaults is found without a
    // setAttribute(); text under $P[24] needs a record of size 24.
    uint32_t size = 32;
    uint32_t flags = 0x1;
};

std::u16string u(const char16_t* text)
{
    return std::u16string(text);
}

// The pointer belongs to text and is valid only as long as that string. In w(u(u"AB")) the
// temporary lives to the end of the full expression, which covers the call it is passed to, but
// such a pointer must not be stored for a later statement.
const uint16_t* w(const std::u16string& text)
{
    return reinterpret_cast<const uint16_t*>(text.c_str());
}

// Gives each test a new manager with three slots, two of them set up, and a text object on slot 0.
// The caches have no fonts behind them, so a code without a record counts as a glyph that no font
// has; the tests use 0x4E00 for that.
class OlfTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // create() hands back an existing manager unchanged, so a leftover one must go first or
        // the test would start with its slots and tables.
        Manager::destroy();
        m_manager = Manager::create(&m_scene, 3);
        ASSERT_NE(m_manager, nullptr);
        // Slot 2 is left alone on purpose: some tests need a slot that is in range but not set up,
        // and others set it up themselves with a larger capacity.
        setUpSlot(0, 64);
        setUpSlot(1, 64);
        // Letters 8 x 10 at offset (1, 2), advance 10; digits on page 1; a blank space.
        for (uint16_t c = 0x21; c < 0x7F; ++c)
            addGlyph(0, {c, 8, 10, 1, 2, 10, uint16_t(c >= '0' && c <= '9' ? 1 : 0)});
        // A bitmap of 0 x 0 makes this a blank: the pen moves 6 pixels and no quad is queued.
        addGlyph(0, {' ', 0, 0, 0, 0, 6});
        addGlyph(0, {0x3042, 20, 20, 2, 1, 24}); // hiragana a
        addGlyph(0, {0xE000, 12, 12, 0, 0, 14}); // a gaiji's private code
        // Slot 1 knows this one letter only, so text after $F[1] can use no other character unless
        // the test adds it.
        addGlyph(1, {'A', 8, 10, 1, 2, 10});
        m_text = std::make_unique<_sOlfFont>(0);
    }

    void TearDown() override
    {
        // The text's commands hold pointers to glyph records in the slots' caches, so the text
        // goes before the manager that holds those caches.
        m_text.reset();
        Manager::destroy();
        EXPECT_EQ(Manager::_pInstance, nullptr);
    }

    // A set-up slot of quads quads, with a cache but no fonts or pages.
    void setUpSlot(uint16_t slot, uint32_t quads)
    {
        Manager::OutlineFontSlot& s = m_manager->pSlots[slot];
        s.pCache = nuvo::create<_sOlfFontCache>();
        // A quad is two separate triangles, so it takes 6 vertices: 64 quads need 384. The
        // capacity below is counted in quads, and the two must agree because addToDraw() checks
        // against the capacity.
        s.pVertexBuffer = nuvo::createArray<Vertex>(size_t(quads) * 6);
        s.ulQuadCapacity = quads;
        // The write position starts at the buffer's first vertex, which matches a slot with no
        // quads used.
        s.pVertexCur = s.pVertexBuffer;
        s.ucState = Manager::SLOT_SETUP;
    }

    // Adds a record beside any with the same code instead of replacing it, since the map allows
    // equal keys. That is how 'A' can exist at size 32 and at size 24 in one slot.
    _sOlfFontCache::GlyphItem& addGlyph(uint16_t slot, const GlyphSpec& g)
    {
        _sOlfFontCache::GlyphItem item;
        item.usCode = g.code;
        item.usPage = g.page;
        item.ulFlags = g.flags;
        item.ulWidth = g.size;
        item.ulHeight = g.size;
        item.lX = 100;
        item.lY = 200;
        item.fTexel = kTexel;
        // The texture area starts one texel left of and above the bitmap at (100, 200) and is two
        // texels larger each way, which leaves a border of one texel all round. An 8 x 10 letter
        // therefore samples 10 x 12 texels from (99, 199).
        item.fU = 99 * kTexel;
        item.fV = 199 * kTexel;
        item.fDU = float(g.w + 2) * kTexel;
        item.fDV = float(g.h + 2) * kTexel;
        item.lOffsetX = g.ox;
        item.lOffsetY = g.oy;
        item.lBitmapW = g.w;
        item.lBitmapH = g.h;
        item.lAscent = 30;
        item.lAdvanceX = g.advance;
        // The vertical advance differs from the horizontal one by 4, so a test can tell from the
        // pen which of the two was used: 14 against 10 for a letter.
        item.lAdvanceY = g.advance + 4;
        // The cell matters for vertical text, where Latin is centred in it: an 8 x 10 letter lands
        // at ((32 - 8) / 2, (36 - 10) / 2) = (12, 13).
        item.lCellW = 32;
        item.lCellH = 36;
        return m_manager->pSlots[slot].pCache->mapGlyph.emplace(g.code, item)->second;
    }

    const std::vector<Manager::DrawItem>& items(uint16_t slot = 0) const
    {
        return m_manager->pSlots[slot].drawItems;
    }
    const Vertex* buffer(uint16_t slot = 0) const { return m_manager->pSlots[slot].pVertexBuffer; }

    // The commands of the last put in put order within ascending keys.
    std::vector<const _sOlfFont::PutCmd*> commands() const
    {
        // The map is sorted by key, so this is not the order of the text when it mixes pages,
        // slots or sprites. Read the commands before the next put, which fills the map anew.
        std::vector<const _sOlfFont::PutCmd*> out;
        for (const auto& [key, cmd] : m_text->putCmdMap)
            out.push_back(cmd);
        return out;
    }

    _sSceneManager m_scene;
    Manager* m_manager = nullptr;
    std::unique_ptr<_sOlfFont> m_text;
};

// ---------------------------------------------------------------------------------------------
// The manager.

TEST_F(OlfTextTest, ASecondCreateReturnsTheFirstManagerUnchanged)
{
    _sSceneManager other;
    // Both arguments differ from those in SetUp(), so the checks below would show a second call
    // that replaced the scene manager or the slot count.
    EXPECT_EQ(Manager::create(&other, 9), m_manager);
    EXPECT_EQ(m_manager->usSlotNum, 3);
    EXPECT_EQ(m_manager->pSceneManager, &m_scene);
    EXPECT_EQ(m_manager->lMatrixMode, Manager::MATRIX_2D);
    m_manager->setTransformMatrixMode(true);
    EXPECT_EQ(m_manager->lMatrixMode, 0);
    m_manager->setTransformMatrixMode(false);
    EXPECT_EQ(m_manager->lMatrixMode, 1);
}

TEST_F(OlfTextTest, GaijiKeepTheirFirstCode)
{
    EXPECT_TRUE(m_manager->setGaiji("heart", 0xE000));
    // A repeated name still reports success although the first code stays, so the return value
    // does not tell whether the code was taken.
    EXPECT_TRUE(m_manager->setGaiji("heart", 0xE001));
    EXPECT_EQ(m_manager->getGaijiByName("heart"), 0xE000);
    // A prefix of a known name is not a match. Code 0 is the answer for an unknown name as well as
    // for null, so it cannot serve as a gaiji's own code.
    EXPECT_EQ(m_manager->getGaijiByName("hear"), 0);
    EXPECT_EQ(m_manager->getGaijiByName(nullptr), 0);
    m_manager->removeGaiji("heart");
    EXPECT_EQ(m_manager->getGaijiByName("heart"), 0);
    // "heart" has been removed by now, so the map holds just the three names added here. They go
    // in out of order to show that the map sorts them.
    m_manager->setGaiji("a", 1);
    m_manager->setGaiji("\xE3\x81\x82", 2); // names are byte strings: high bytes sort last
    m_manager->setGaiji("ab", 3);
    std::vector<std::string> order;
    for (const auto& [name, code] : m_manager->mapGaiji)
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "\xE3\x81\x82"}));
    m_manager->clearGaiji();
    EXPECT_TRUE(m_manager->mapGaiji.empty());
}

TEST_F(OlfTextTest, SpriteTablesRegisterTheFirstOfEqualNames)
{
    // Zeroed so that the two short names are terminated; the third entry overwrites its whole name
    // field to have no terminator at all.
    Manager::SpriteTable table[3] = {};
    std::strcpy(table[0].szName, "icon");
    table[0].usWidth = 16;
    std::strcpy(table[1].szName, "icon");
    table[1].usWidth = 99;
    // A name that fills its whole field without a terminator is taken up to the field's end.
    std::memset(table[2].szName, 'x', sizeof table[2].szName);
    table[2].usWidth = 7;
    // The table is accepted as a whole even though its second entry repeats a name and is passed
    // over.
    EXPECT_TRUE(m_manager->setEmbeddedSpritesByTable(table, 3));
    ASSERT_NE(m_manager->getEmbeddedSprite("icon"), nullptr);
    EXPECT_EQ(m_manager->getEmbeddedSprite("icon")->usWidth, 16);
    const std::string longName(64, 'x');
    ASSERT_NE(m_manager->getEmbeddedSprite(longName.c_str()), nullptr);
    EXPECT_EQ(m_manager->getEmbeddedSprite(longName.c_str())->usWidth, 7);
    // A null table is fine as long as the count is 0.
    EXPECT_TRUE(m_manager->setEmbeddedSpritesByTable(nullptr, 0));
    m_manager->removeEmbeddedSprite("icon");
    EXPECT_EQ(m_manager->getEmbeddedSprite("icon"), nullptr);
    m_manager->clearEmbeddedSprite();
    EXPECT_TRUE(m_manager->mapSprite.empty());
}

TEST_F(OlfTextTest, TheDrawListTakesNoMoreThanTheSlotHolds)
{
    Manager::DrawItem item;
    Vertex* base = m_manager->getVertices(0, item);
    ASSERT_EQ(base, buffer());
    EXPECT_EQ(m_manager->quadsLeft(0), 64u);
    item.pVertices = base;
    item.ulQuadNum = 60;
    EXPECT_TRUE(m_manager->addToDraw(0, item));
    // The next free vertex follows the accepted quads: 60 quads of 6 vertices are 360. Asking for
    // vertices reserves nothing; only addToDraw() moves the position.
    EXPECT_EQ(m_manager->getVertices(0, item), base + 360);
    EXPECT_EQ(m_manager->quadsLeft(0), 4u);
    item.pVertices = base + 360;
    item.ulQuadNum = 5;
    EXPECT_FALSE(m_manager->addToDraw(0, item)) << "more quads than are left";
    // A local array, so the count of one quad would fit in the 4 that are left and only the
    // address can be the reason for the refusal.
    Vertex outside[6];
    item.pVertices = outside;
    item.ulQuadNum = 1;
    EXPECT_FALSE(m_manager->addToDraw(0, item)) << "vertices outside the slot's buffer";
    // The two refused records left neither an entry in the list nor a change in the used count.
    EXPECT_EQ(items().size(), 1u);
    EXPECT_EQ(m_manager->pSlots[0].ulQuadUsed, 60u);

    // Slots out of range or not set up give nothing and take nothing.
    EXPECT_EQ(m_manager->getVertices(2, item), nullptr);
    // Slot 2 exists but is not set up, while 7 and 40 lie beyond the three slots. Both kinds must
    // be harmless in every call here, including resetSlot().
    EXPECT_EQ(m_manager->getVertices(7, item), nullptr);
    EXPECT_FALSE(m_manager->addToDraw(7, item));
    EXPECT_EQ(m_manager->quadsLeft(2), 0u);
    m_manager->resetSlot(2);
    m_manager->resetSlot(40);

    // Clearing empties the list and rewinds to the start of the buffer, but the slot stays set up
    // and keeps its memory, as the same base pointer shows.
    m_manager->clear();
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(m_manager->pSlots[0].ulQuadUsed, 0u);
    EXPECT_EQ(m_manager->getVertices(0, item), base);
}

TEST_F(OlfTextTest, AResetSlotIsEmptyAndItsSetupFailsWithoutAFont)
{
    m_manager->resetSlot(1);
    const Manager::OutlineFontSlot& s = m_manager->pSlots[1];
    EXPECT_EQ(s.ucState, 0);
    EXPECT_EQ(s.pCache, nullptr);
    EXPECT_EQ(s.pVertexBuffer, nullptr);
    EXPECT_EQ(s.ulQuadCapacity, 0u);
    // No font file: the slot stays not set up instead of reporting a slot that draws nothing.
    EXPECT_FALSE(
        m_manager->setupSlotFromFile(1, 16, "/nonexistent/main.olf", nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(m_manager->isSlotSetup(1));
    // The data starts with the letters OLFM and is zero after them, so it holds no usable font.
    uint8_t junk[16] = {'O', 'L', 'F', 'M'};
    EXPECT_FALSE(m_manager->setupSlotFromMemory(1, 16, junk, sizeof junk, nullptr, 0, nullptr, 0,
                                                nullptr, 0, 0));
    EXPECT_FALSE(m_manager->isSlotSetup(1));
    EXPECT_FALSE(m_manager->setupSlotFromMemory(9, 16, junk, sizeof junk, nullptr, 0, nullptr, 0,
                                                nullptr, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Attributes.

TEST_F(OlfTextTest, AttributesAndClipRectangle)
{
    _sOlfFont& t = *m_text;
    // These defaults are what the fixture's glyph records are made to match: flags 1 and size 32.
    // If they change, GlyphSpec has to follow, or lookups in most tests would miss.
    EXPECT_EQ(t.ulFlags, 1u);
    EXPECT_EQ(t.ulWidth, 32u);
    EXPECT_EQ(t.ulEdge, 2u);
    EXPECT_EQ(t.lLinePitch, 32);
    EXPECT_FLOAT_EQ(t.fShadowX, 2.0f);
    EXPECT_EQ(t.aColor[3], _sSerial::_sColor8::white);
    t.setAttribute(0x21, 24, 0, 3, 4, 2, 1, _sSerial::_sColor8::red);
    EXPECT_EQ(t.ulFlags, 0x21u);
    EXPECT_EQ(t.ulHeight, 24u) << "height 0 is the width";
    EXPECT_EQ(t.lOffsetY, 4);
    EXPECT_EQ(t.lBold, 2);
    EXPECT_EQ(t.edgeColor, _sSerial::_sColor8::red);
    // The direction has to be set before setAttribute(), which adds the vertical bit: 0x1 becomes
    // 0x20001.
    t.bVertical = true;
    t.setAttribute(0x1, 24, 20, 0, 0, -1, 2, _sSerial::_sColor8::black);
    EXPECT_EQ(t.ulFlags, 0x20001u);
    EXPECT_EQ(t.ulHeight, 20u);

    // The order is left, top, right, bottom, and clipRect keeps it, so index 0 is the left edge
    // and index 3 the bottom.
    const _sSerial::_sRect rect{1, 2, 30, 40};
    t.setClipRect(&rect);
    EXPECT_TRUE(t.bClip);
    t.setClipRect(nullptr);
    EXPECT_FALSE(t.bClip);
    EXPECT_EQ(t.clipRect[0], 1);
    EXPECT_EQ(t.clipRect[3], 40) << "null keeps the old rectangle";
}

// ---------------------------------------------------------------------------------------------
// Layout of puts.

TEST_F(OlfTextTest, AnEmptyTextQueuesNothingAndReturnsThePenStart)
{
    // Fractions show that the returned pen is cut to an integer, not rounded: 12.7 gives 12.
    // Horizontal text returns x and vertical text y, so the second start value is needed for the
    // vertical case.
    m_text->fX = 12.7f;
    m_text->fY = 30.2f;
    EXPECT_EQ(m_text->putByWideString(w(u(u""))), 12);
    EXPECT_EQ(m_text->putByWideString(nullptr), 12);
    m_text->bVertical = true;
    EXPECT_EQ(m_text->putByWideString(w(u(u""))), 30);
    EXPECT_TRUE(m_text->putCmdMap.empty());
    EXPECT_TRUE(items().empty());
}

TEST_F(OlfTextTest, ASpaceAdvancesWithoutAQuad)
{
    m_text->fX = 10;
    m_text->lCharPitch = 2;
    // The character pitch is added after each character, the space and the last one included: 10 +
    // (10 + 2) + (6 + 2) + (10 + 2) = 42. B therefore starts at 10 + 12 + 8 = 30.
    EXPECT_EQ(m_text->putByWideString(w(u(u"A B"))), 10 + 12 + 8 + 12);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_FLOAT_EQ(cmds[0]->fX, 10.0f);
    EXPECT_FLOAT_EQ(cmds[1]->fX, 30.0f);
    EXPECT_FLOAT_EQ(cmds[0]->fW, 10.0f) << "bitmap + 2";
    EXPECT_FLOAT_EQ(cmds[0]->fH, 12.0f);
    ASSERT_EQ(items().size(), 1u) << "one page, one record";
    EXPECT_EQ(items()[0].ulQuadNum, 2u);
    EXPECT_EQ(items()[0].pVertices, buffer());
    EXPECT_EQ(items()[0].pTexture, nullptr);
    EXPECT_EQ(items()[0].pSceneManager, &m_scene) << "the manager's default";
}

TEST_F(OlfTextTest, LinesAndColumns)
{
    struct Case
    {
        const char* name;
        bool vertical;
        // Where C stands after $N. A new horizontal line returns to x 50 and goes down by the
        // pitch, 60 + 32 = 92. A new column returns to y 60 and goes left, 50 - 32 = 18.
        float secondX, secondY;
        // The pen after C along the direction of the text: 50 + 10 = 60 horizontally, 60 + 14 = 74
        // vertically.
        int result;
    };
    // Pen start (50, 60), line pitch 32; vertical advance is advance + 4.
    const Case cases[] = {
        {"horizontal", false, 50.0f, 92.0f, 60},
        {"vertical", true, 18.0f, 60.0f, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager->clear();
        m_text->bVertical = c.vertical;
        m_text->fX = 50;
        m_text->fY = 60;
        EXPECT_EQ(m_text->putByWideString(w(u(u"AB$NC"))), c.result);
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 3u);
        EXPECT_FLOAT_EQ(cmds[2]->fX, c.secondX);
        EXPECT_FLOAT_EQ(cmds[2]->fY, c.secondY);
    }
}

// A glyph's key has the slot from bit 16 up and the page below it: slot 0 page 1 is 0x1, slot 1
// page 0 is 0x10000. Sorting by key gathers the quads of one texture into one draw record, while
// equal keys stay in the order of the text.
TEST_F(OlfTextTest, KeysAscendAndKeepPutOrder)
{
    // Letters on page 0, digits on page 1; $F[1] moves A to slot 1.
    m_text->putByWideString(w(u(u"B1A2$F[1]A")));
    std::vector<uint64_t> keys;
    for (const auto& [key, count] : m_text->drawCountMap)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint64_t>{0x0, 0x1, 0x10000}));
    EXPECT_EQ(m_text->drawCountMap[0].ulCount, 2u);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0]->pGlyph->usCode, 'B');
    EXPECT_EQ(cmds[1]->pGlyph->usCode, 'A');
    EXPECT_EQ(cmds[2]->pGlyph->usCode, 'A');
    EXPECT_EQ(cmds[3]->pGlyph->usCode, '1');
    EXPECT_EQ(cmds[4]->pGlyph->usCode, '2');
    ASSERT_EQ(items(0).size(), 2u);
    EXPECT_EQ(items(0)[0].ulPage, 0u);
    EXPECT_EQ(items(0)[0].ulQuadNum, 2u);
    EXPECT_EQ(items(0)[1].ulPage, 1u);
    // The digits follow the two letters of page 0 in the same buffer: 2 quads x 6 vertices = 12.
    EXPECT_EQ(items(0)[1].pVertices, buffer() + 12);
    ASSERT_EQ(items(1).size(), 1u) << "slot 1's quads in slot 1's buffer";
    EXPECT_EQ(items(1)[0].pVertices, buffer(1));
}

// Vertices and draw records are in opposite orders. The buffer holds the 3 text quads first and
// the 2 shadow quads from vertex 18, but the list names the shadows first, so that the text is
// drawn over them.
TEST_F(OlfTextTest, ShadowsCountOnceEachAndComeFirst)
{
    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    m_text->putByWideString(w(u(u"AB$SC")));
    const _sOlfFont::DrawCount& count = m_text->drawCountMap.at(0);
    EXPECT_EQ(count.ulCount, 3u);
    EXPECT_EQ(count.ulShadowCount, 2u) << "$S turned the shadow off for C";
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[0].ulQuadNum, 2u) << "the shadows first";
    EXPECT_EQ(items()[0].pVertices, buffer() + 18);
    EXPECT_EQ(items()[1].ulQuadNum, 3u);
    EXPECT_EQ(items()[1].pVertices, buffer());
    EXPECT_EQ(m_manager->pSlots[0].ulQuadUsed, 5u);
}

TEST_F(OlfTextTest, MarkupReachesTheCommands)
{
    // A second record for 'A' at size 24 with its own metrics, so that $P[24] can be told from the
    // 32-point letter by its width and advance.
    addGlyph(0, {'A', 6, 7, 0, 0, 9, 0, 24});
    m_manager->setGaiji("heart", 0xE000);
    m_text->fX = 0;
    m_text->fY = 0;
    const int end = m_text->putByWideString(
        w(u(u"$C[FF0000FF:00FF00FF]A$C$T[3:4]A$T$M[5]A$M$P[24]A$P$G[heart]$G[none]$U[3042]")));
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 6u);
    // Markup writes colours as RRGGBBAA and the colour word is AARRGGBB, so FF0000FF becomes
    // 0xFFFF0000. Two colours were given: they go to corners 0 and 1, and corner 3 takes the
    // first.
    EXPECT_EQ(cmds[0]->aColor[0].color, 0xFFFF0000u);
    EXPECT_EQ(cmds[0]->aColor[1].color, 0xFF00FF00u);
    EXPECT_EQ(cmds[0]->aColor[3].color, 0xFFFF0000u);
    EXPECT_EQ(cmds[1]->aColor[1].color, 0xFFFFFFFFu) << "$C back to the initial colours";
    // The offset moves the quad only and not the pen: A is shown at 10 + 3 = 13, and the next one
    // starts at 10 + 10 = 20.
    EXPECT_FLOAT_EQ(cmds[1]->fX, 10.0f + 3.0f) << "offset x";
    EXPECT_FLOAT_EQ(cmds[1]->fY, 4.0f) << "offset y";
    EXPECT_FLOAT_EQ(cmds[2]->fX, 20.0f);
    EXPECT_FLOAT_EQ(cmds[3]->fX, 35.0f) << "after an extra advance of 5";
    EXPECT_EQ(cmds[3]->pGlyph->ulWidth, 24u) << "the 24-point record";
    EXPECT_FLOAT_EQ(cmds[3]->fW, 8.0f);
    EXPECT_EQ(cmds[4]->pGlyph->usCode, 0xE000) << "the gaiji's code";
    // The small A has advance 9, so 35 + 9 = 44. The gaiji's 14 then brings the pen to 58.
    EXPECT_FLOAT_EQ(cmds[4]->fX, 44.0f);
    // The unknown gaiji gives code 0, which no font has: no quad, no advance.
    EXPECT_EQ(cmds[5]->pGlyph->usCode, 0x3042);
    EXPECT_FLOAT_EQ(cmds[5]->fX, 58.0f);
    EXPECT_EQ(end, 58 + 24);
}

TEST_F(OlfTextTest, SpritesAreQuadsOfTheirOwnTexture)
{
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    ASSERT_NE(texture, nullptr);
    texture->width = 64;
    texture->height = 32;
    m_manager->setEmbeddedSprite("icon", texture, 20, 14, {0.25f, 0.5f, 0.5f, 0.25f});
    m_manager->setEmbeddedSprite("blank", nullptr, 30, 30, {0, 0, 0, 0});
    m_text->fX = 5;
    const int end = m_text->putByWideString(w(u(u"A$E[icon:2]$E[nothing]$E[blank]$F[1]$E[icon]")));
    // Start 5, the letter 10, the icon at double width 40, the unknown sprite 0, the blank sprite
    // 30 and the plain icon 20. A registered sprite moves the pen even when it has no texture to
    // draw.
    EXPECT_EQ(end, 5 + 10 + 40 + 30 + 20);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 3u);
    const _sOlfFont::PutCmd& sprite = *cmds[1];
    EXPECT_EQ(sprite.pGlyph, nullptr);
    EXPECT_EQ(sprite.pSprite, m_manager->getEmbeddedSprite("icon"));
    // The scale in the markup stretches the width only: 20 x 2 = 40, with the height left at 14.
    EXPECT_FLOAT_EQ(sprite.fW, 40.0f);
    EXPECT_FLOAT_EQ(sprite.fH, 14.0f);
    EXPECT_FLOAT_EQ(sprite.fScaleX, 2.0f);
    EXPECT_FLOAT_EQ(sprite.uv.x, 0.25f);
    EXPECT_EQ(cmds[1]->ullKey, cmds[2]->ullKey) << "one texture, one key";
    EXPECT_GT(sprite.ullKey, 0xFFFFFFFFu) << "never a glyph key";
    // The slot is kept in the sprite's own entry and not per command. The first icon was put under
    // slot 0, but $F[1] came before the second, so both quads go to slot 1's list.
    EXPECT_EQ(m_manager->getEmbeddedSprite("icon")->usSlot, 1) << "the last put's slot";
    ASSERT_EQ(items(1).size(), 1u);
    EXPECT_EQ(items(1)[0].pTexture, texture);
    EXPECT_EQ(items(1)[0].ulQuadNum, 2u);
    ASSERT_EQ(items(0).size(), 1u) << "only the glyph; the blank sprite has no texture";
    texture->unlink();
}

TEST_F(OlfTextTest, LiteralTextShowsItsMarkup)
{
    // The text has 14 characters, so index 13 below is the N. Its colour is still white, which
    // shows that $C was not obeyed. Digits lie on page 1, so the map's order would differ from the
    // text's; hence the look into the buffer.
    const std::u16string text = u"$C[FF0000FF]$N";
    m_text->putByWideStringLiteral(w(text));
    ASSERT_EQ(m_text->putCmdMap.size(), text.size());
    // The command buffer holds the commands in put order.
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(m_text->pPutCmdBuffer[i].pGlyph->usCode, text[i]);
    EXPECT_EQ(m_text->pPutCmdBuffer[13].aColor[0].color, 0xFFFFFFFFu);

    // The encoding is a static shared by all text objects, so a test that changes it must put 2
    // back at the end or later tests would convert their bytes wrongly.
    _sOlfFont::_nEncodingID = 0;
    m_text->putByStringLiteral("$B$$");
    EXPECT_EQ(m_text->putCmdMap.size(), 4u);
    long width = 0, height = 0, top = 0, left = 0;
    m_text->getBoundingInfoByStringLiteral("$N", width, height, top, left);
    // The second glyph starts at 10 and its bitmap covers 1 to 9 from there: 10 + 1 + 8 = 19. The
    // height is offset 2 plus 10 rows.
    EXPECT_EQ(width, 19) << "two glyphs on one line";
    EXPECT_EQ(height, 12);
    _sOlfFont::_nEncodingID = 2;
}

TEST_F(OlfTextTest, AGlyphNoFontHasIsSkipped)
{
    m_text->fX = 0;
    // The missing glyph takes no room either: two letters of advance 10 make 20.
    EXPECT_EQ(m_text->putByWideString(w(u(u"A\u4E00B"))), 20);
    EXPECT_EQ(m_text->putCmdMap.size(), 2u);
}

// The command buffer is made by the first quad put, not by the text: a layout of thousands of
// texts that draw nothing holds none.
TEST_F(OlfTextTest, TheCommandBufferComesWithTheFirstQuad)
{
    _sOlfFont text(m_text->usSlot);
    EXPECT_EQ(text.pPutCmdBuffer, nullptr);
    text.putByWideString(w(u(u"\u4E00")));
    EXPECT_EQ(text.pPutCmdBuffer, nullptr) << "a glyph no font has puts no quad";
    text.putByWideString(w(u(u"A")));
    ASSERT_NE(text.pPutCmdBuffer, nullptr);
    EXPECT_EQ(text.putCmdMap.size(), 1u);
    const _sOlfFont::PutCmd* const made = text.pPutCmdBuffer;
    text.putByWideString(w(u(u"AB")));
    EXPECT_EQ(text.pPutCmdBuffer, made) << "made once";
    // Two and not three: a put starts with an empty map instead of adding to the commands of the
    // last one.
    EXPECT_EQ(text.putCmdMap.size(), 2u);
}

TEST_F(OlfTextTest, APutHoldsAtMost1024Quads)
{
    // Twice as many quads as a put can hold, so that the limit met here is the command buffer and
    // not the slot.
    setUpSlot(2, 2048);
    for (uint16_t c = 0x21; c < 0x7F; ++c)
        addGlyph(2, {c, 1, 1, 0, 0, 1});
    _sOlfFont text(2);
    const std::u16string many(1100, u'A');
    // Each glyph has advance 1, so the result counts the characters passed: all 1100, although
    // commands stop at 1024.
    EXPECT_EQ(text.putByWideString(w(many)), 1100) << "the pen passes every glyph";
    EXPECT_EQ(text.putCmdMap.size(), size_t(_sOlfFont::PUT_CMD_MAX));
    ASSERT_EQ(items(2).size(), 1u);
    EXPECT_EQ(items(2)[0].ulQuadNum, 1024u);
}

TEST_F(OlfTextTest, ATextureWhoseQuadsDoNotFitIsLeftOut)
{
    // 64 quads: 40 letters fit, then 30 more do not; the digits' page still does.
    const std::u16string letters(40, u'A');
    m_text->putByWideString(w(letters));
    EXPECT_EQ(m_manager->quadsLeft(0), 24u);
    // The 30 letters share one key and need 30 quads with 24 left, so the whole group is dropped
    // rather than cut. The digits have a key of their own and still fit: 24 - 2 = 22.
    m_text->putByWideString(w(std::u16string(30, u'B') + u"12"));
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[1].ulPage, 1u);
    EXPECT_EQ(items()[1].ulQuadNum, 2u);
    EXPECT_EQ(m_manager->quadsLeft(0), 22u);
}

TEST_F(OlfTextTest, ByteStringsConvertByTheEncoding)
{
    struct Case
    {
        const char* name;
        int encoding;
        std::string text;
        std::vector<uint16_t> codes;
    };
    // Each literal is broken before its B because B is a hex digit: written together, \x82 and B
    // would be read as one long escape.
    const Case cases[] = {
        {"UTF-8",
         0,
         "A\xE3\x81\x82"
         "B",
         {'A', 0x3042, 'B'}},
        {"Shift-JIS",
         1,
         "A\x82\xA0"
         "B",
         {'A', 0x3042, 'B'}},
        {"EUC-JP",
         2,
         "A\xA4\xA2"
         "B",
         {'A', 0x3042, 'B'}},
        {"unknown", 7, "AB", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _sOlfFont::_nEncodingID = c.encoding;
        // Empties the slot's draw list so that the quads of earlier cases do not use up its
        // capacity.
        m_manager->clear();
        m_text->putByString(c.text.c_str());
        std::vector<uint16_t> codes;
        for (const auto* cmd : commands())
            codes.push_back(cmd->pGlyph->usCode);
        EXPECT_EQ(codes, c.codes);
    }
    _sOlfFont::_nEncodingID = 2;
}

TEST_F(OlfTextTest, LongByteStringsAreCutAtTheWorkBuffer)
{
    setUpSlot(2, 4096);
    addGlyph(2, {'A', 1, 1, 0, 0, 1});
    _sOlfFont text(2);
    const std::string longText(3000, 'A');
    struct Case
    {
        int encoding;
        // The glyph has advance 1 and the pen starts at 0, so the returned pen is the number of
        // characters that got through the conversion.
        int reached;
    };
    for (const Case& c : {Case{0, 511}, Case{1, 1023}, Case{2, 1023}}) {
        SCOPED_TRACE(c.encoding);
        _sOlfFont::_nEncodingID = c.encoding;
        m_manager->clear();
        EXPECT_EQ(text.putByString(longText.c_str()), c.reached);
    }
    _sOlfFont::_nEncodingID = 2;
}

// ---------------------------------------------------------------------------------------------
// Measuring.

TEST_F(OlfTextTest, TheBoxAlwaysHoldsThePenStart)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    long width = 0, height = 0, top = 0, left = 0;
    EXPECT_TRUE(m_text->getBoundingInfoByWideString(w(u(u"\u2605")), width, height, top, left));
    // The box runs from the pen start to the far edge of the bitmap, not just around the bitmap: 1
    // + 10 = 11 wide and 3 + 12 = 15 high, with top and left at 0.
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(m_text->getBoundingInfoByWideString(nullptr, width, height, top, left));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(OlfTextTest, MeasuresFollowTheLayout)
{
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    m_manager->setEmbeddedSprite("icon", texture, 20, 14, {0, 0, 1, 1});
    struct Case
    {
        const char* name;
        bool vertical;
        std::u16string text;
        // Examples: "A$NABC" is 20 + 1 + 8 = 29 wide and 32 + 2 + 10 = 44 high. "A " ends at the
        // blank's advance, 10 + 6 = 16. With $T[-5:-6] the bitmap starts at (-5 + 1, -6 + 2) =
        // (-4, -4). The two columns reach from the second pen start at -32 to 12 + 8 = 20, which
        // makes 52.
        long width, height, top, left;
    };
    // Letters 8 x 10 at (1, 2), advance 10 (vertical 14), cell 32 x 36; line pitch 32.
    const Case cases[] = {
        {"one line", false, u"AB", 19, 12, 0, 0},
        {"the widest line", false, u"A$NABC", 29, 44, 0, 0},
        {"a blank at the end", false, u"A ", 16, 12, 0, 0},
        {"offsets", false, u"$T[-5:-6]A", 8, 10, -4, -4},
        {"a sprite", false, u"$E[icon:1.5]", 30, 14, 0, 0},
        // A scale beyond any screen is clamped instead of overflowing the integers.
        {"a huge sprite", false, u"$E[icon:1e30]", 1048576, 14, 0, 0},
        // Latin centred in its cell: (12, 13) from the pen.
        {"an upright column", true, u"AB", 20, 37, 0, 0},
        // Columns go left as the put lays them out.
        {"two columns", true, u"A$NA", 52, 23, 0, -32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_text->bVertical = c.vertical;
        long width = 0, height = 0, top = 0, left = 0;
        m_text->getBoundingInfoByWideString(w(c.text), width, height, top, left);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(left, c.left);
    }
    texture->unlink();
}

// ---------------------------------------------------------------------------------------------
// Caching ahead and glyph queries.

TEST_F(OlfTextTest, CachingAheadStopsAtTheFirstGlyphRefused)
{
    EXPECT_TRUE(m_text->cacheByWideString(w(u(u"AB$P[24]")), 8));
    // 0x4E00 has no record in the fixture, so it is the glyph refused here. The byte strings below
    // spell the same character in UTF-8, Shift-JIS and EUC-JP.
    EXPECT_FALSE(m_text->cacheByWideString(w(u(u"A\u4E00")), 2));
    EXPECT_TRUE(m_text->cacheByWideString(w(u(u"A\u4E00")), 1)) << "the length counts";
    EXPECT_TRUE(m_text->cacheByWideString(w(u(u"A")), 50)) << "cut at the terminator";
    // The whole byte text is converted: a refused glyph at its end is met.
    _sOlfFont::_nEncodingID = 0;
    EXPECT_FALSE(m_text->cacheByString("ABCDEFGH\xE4\xB8\x80", 11));
    // The length of a byte text is in bytes: 8 ends just before the three-byte character, while 11
    // takes it in.
    EXPECT_TRUE(m_text->cacheByString("ABCDEFGH\xE4\xB8\x80", 8));
    EXPECT_TRUE(m_text->cacheByString("AB", 100));
    _sOlfFont::_nEncodingID = 1;
    EXPECT_FALSE(m_text->cacheByString("AB\x88\xEA", 4));
    EXPECT_TRUE(m_text->cacheByString("AB\x88\xEA", 2));
    _sOlfFont::_nEncodingID = 2;
    EXPECT_FALSE(m_text->cacheByString("AB\xB0\xEC", 4));
    EXPECT_TRUE(m_text->cacheByUCS2('A'));
    EXPECT_FALSE(m_text->cacheByUCS2(0x4E00));
    EXPECT_TRUE(m_text->cacheBySJIS(0x82A0));
}

TEST_F(OlfTextTest, GlyphQueriesAnswerWithTheRecord)
{
    _sOlfFont::GlyphInfo info;
    ASSERT_TRUE(m_text->getGlyphInfoByUCS2('1', info));
    // 0x31 is the code of '1' and the fixture keeps digits on page 1, which gives 0x10031. Mask
    // with 0xFFFF to get the code alone, as done further down.
    EXPECT_EQ(info.ulCode, 0x10031u) << "page 1 in the upper half";
    EXPECT_EQ(info.lBitmapW, 8);
    EXPECT_EQ(info.lOffsetX, 1);
    EXPECT_EQ(info.lAscent, 30);
    EXPECT_EQ(info.lAdvance, 10);
    EXPECT_FALSE(m_text->getGlyphInfoByUCS2(0x4E00, info));
    ASSERT_TRUE(m_text->getGlyphInfoBySJIS(0x82A0, info));
    EXPECT_EQ(info.ulCode & 0xFFFF, 0x3042u);

    m_text->bVertical = true;
    ASSERT_TRUE(m_text->getGlyphInfoByUCS2('A', info));
    EXPECT_EQ(info.lOffsetX, (32 - 8) >> 1) << "Latin is centred in its cell";
    EXPECT_EQ(info.lOffsetY, (36 - 10) >> 1);
    EXPECT_EQ(info.lAdvance, 14);
    ASSERT_TRUE(m_text->getGlyphInfoByUCS2(0x3042, info));
    EXPECT_EQ(info.lOffsetX, 2) << "kana keep their offset";

    _sOlfFont::TextureInfo texture;
    m_text->bVertical = false;
    ASSERT_TRUE(m_text->getGlyphTextureInfo('A', texture));
    EXPECT_EQ(texture.pTextureItem, nullptr) << "the hand-made cache has no pages";
    // These edges are those of the bitmap itself, 100 + 8 and 200 + 10, without the border texel
    // that the record's fU and fV include.
    EXPECT_EQ(texture.lLeft, 100);
    EXPECT_EQ(texture.lRight, 108);
    EXPECT_EQ(texture.lBottom, 210);
    EXPECT_EQ(texture.lAdvance, 10);
    EXPECT_FALSE(m_text->getGlyphTextureInfo(0x4E00, texture));
}

TEST_F(OlfTextTest, APutKeepsTheRecordsLookupBits)
{
    // A vertical put served by a horizontal record must not make it vertical: later
    // horizontal requests would no longer find it.
    m_text->bVertical = true;
    m_text->setAttribute(0x1, 32, 32, 0, 0, -1, 2, _sSerial::_sColor8::black);
    // setAttribute() has just replaced all flags, so the shadow bit has to be added after it.
    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    m_text->putByWideString(w(u(u"A")));
    const _sOlfFontCache::GlyphItem* g = commands().at(0)->pGlyph;
    // The put does write to the record, as the added shadow bit shows, but the vertical bit of the
    // request must stay out of it.
    EXPECT_EQ(g->ulFlags, 0x1u | _sOlfFont::FLAG_SHADOW);
    m_text->bVertical = false;
    m_text->setAttribute(0x1, 32, 32, 0, 0, -1, 2, _sSerial::_sColor8::black);
    m_text->putByWideString(w(u(u"A")));
    // With no font behind the cache the letter can only come from the existing record, so an
    // altered lookup bit would leave this put without a command.
    EXPECT_EQ(commands().at(0)->pGlyph, g);
    EXPECT_EQ(m_manager->pSlots[0].pCache->mapGlyph.count('A'), 1u);
}

// ---------------------------------------------------------------------------------------------
// Quads.

TEST_F(OlfTextTest, AGlyphQuadIsItsBitmapWithABorder)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    m_text->fZ = 0.5f;
    // The low byte of each colour names its corner: 1 left-top, 2 right-top, 3 left-bottom, 4
    // right-bottom. It lets the loop below check which corner's colour reached which vertex.
    m_text->aColor[0] = _sSerial::_sColor8(0xFF000001u);
    m_text->aColor[1] = _sSerial::_sColor8(0xFF000002u);
    m_text->aColor[2] = _sSerial::_sColor8(0xFF000003u);
    m_text->aColor[3] = _sSerial::_sColor8(0xFF000004u);
    m_text->putByWideString(w(u(u"\u2605")));
    const Vertex* v = buffer();
    // Right-top, left-top, left-bottom, right-bottom, right-top, left-bottom.
    const float x[6] = {11, -1, -1, 11, 11, -1};
    const float y[6] = {1, 1, 15, 15, 1, 15};
    const uint32_t colour[6] = {2, 1, 3, 4, 2, 3};
    const float u0 = 99 * kTexel, v0 = 199 * kTexel, du = 12 * kTexel, dv = 14 * kTexel;
    const float tu[6] = {u0 + du, u0, u0, u0 + du, u0 + du, u0};
    const float tv[6] = {v0, v0, v0 + dv, v0 + dv, v0, v0 + dv};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].position.x, x[i]);
        EXPECT_FLOAT_EQ(v[i].position.y, y[i]);
        EXPECT_FLOAT_EQ(v[i].position.z, 0.5f);
        EXPECT_EQ(v[i].color & 0xFF, colour[i]);
        EXPECT_FLOAT_EQ(v[i].texCoord0.x, tu[i]);
        EXPECT_FLOAT_EQ(v[i].texCoord0.y, tv[i]);
    }
}

TEST_F(OlfTextTest, TheMatrixMovesEveryQuad)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    // Each row holds three factors and a shift, so x becomes 2x + 100 and y becomes y + 50. The
    // left edge -1 goes to 98, the right edge 11 to 122 and the top 1 to 51.
    m_text->mtxTransform = {{{2, 0, 0, 100}, {0, 1, 0, 50}, {0, 0, 1, 0}}};
    m_text->putByWideString(w(u(u"\u2605")));
    EXPECT_FLOAT_EQ(buffer()[1].position.x, 98.0f);
    EXPECT_FLOAT_EQ(buffer()[1].position.y, 51.0f);
    EXPECT_FLOAT_EQ(buffer()[3].position.x, 122.0f);
}

// The record a shot takes of the texts its frame drew: only the puts between its begin and end,
// each the bounds of its quads after the matrix, by the rule it was drawn by, with its faintest
// corner's alpha and its text.
TEST_F(OlfTextTest, ThePutRecordHoldsTheBoxOfEachPutWhileItIsOn)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    m_text->mtxTransform.setTranslation({10, 20, 0});
    // Put before the record begins, so it must not appear in it.
    m_text->putByWideString(w(u(u"\u2605")));
    _sOlfFont::beginPutRecord();
    // Two stars: the quads span x -1..25 and y 1..15 before the matrix.
    m_text->putByWideString(w(u(u"\u2605\u2605")));
    // One faint corner is enough to set the recorded alpha. The colour stays for the puts after
    // it, which is why the 3D entry below expects 0x80 too.
    m_text->aColor[2] = _sSerial::_sColor8(0x80FFFFFFu);
    m_text->putByWideString(w(u(u"\u2605")));
    m_text->putByWideString(w(u(u" ")));
    // From here y is negated before the matrix: the quad's 1 to 15 becomes -15 to -1, and the
    // shift of 20 makes it 5 to 19.
    m_manager->setTransformMatrixMode(true);
    m_text->putByWideString(w(u(u"\u2605")));
    const std::vector<_sOlfFont::PutRecord> record = _sOlfFont::endPutRecord();
    m_text->putByWideString(w(u(u"\u2605")));
    EXPECT_TRUE(_sOlfFont::endPutRecord().empty()) << "nothing is kept once the record ended";

    struct Expected
    {
        float minX, minY, maxX, maxY;
        bool twoD;
        uint8_t alpha;
        std::u16string text;
    };
    // A blank text queues no quad and is not recorded; the 3D rule turns y up.
    const Expected expected[] = {
        {9, 21, 35, 35, true, 0xFF, u"\u2605\u2605"},
        {9, 21, 21, 35, true, 0x80, u"\u2605"},
        {9, 5, 21, 19, false, 0x80, u"\u2605"},
    };
    ASSERT_EQ(record.size(), std::size(expected));
    for (size_t i = 0; i < record.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(record[i].minX, expected[i].minX);
        EXPECT_FLOAT_EQ(record[i].minY, expected[i].minY);
        EXPECT_FLOAT_EQ(record[i].maxX, expected[i].maxX);
        EXPECT_FLOAT_EQ(record[i].maxY, expected[i].maxY);
        EXPECT_EQ(record[i].twoD, expected[i].twoD);
        EXPECT_EQ(record[i].alpha, expected[i].alpha);
        EXPECT_EQ(record[i].text, expected[i].text);
    }
}

TEST_F(OlfTextTest, ClippingCutsQuadsAndTheirTexture)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    struct Case
    {
        const char* name;
        _sSerial::_sRect rect;
        // How many pixels are cut from each side. After the move the quad spans x 9 to 21 and y 21
        // to 35, so a left edge at 13 cuts 4, a right edge at 15 cuts 6, a bottom edge at 30 cuts
        // 5 and a top edge at 25 cuts 4.
        float clipL, clipR, clipT, clipB;
        float left, right, top, bottom; // vertices before the matrix
        bool outside;
    };
    // The quad spans x -1..11 and y 1..15; the matrix moves it by (10, 20) for the clip test.
    const Case cases[] = {
        {"inside", {0, 0, 100, 100}, 0, 0, 0, 0, -1, 11, 1, 15, false},
        {"half outside the left", {13, 0, 100, 100}, 4, 0, 0, 0, 3, 11, 1, 15, false},
        {"right and bottom", {0, 0, 15, 30}, 0, 6, 0, 5, -1, 5, 1, 10, false},
        {"top", {0, 25, 100, 100}, 0, 0, 4, 0, -1, 11, 5, 15, false},
        {"wholly outside", {40, 0, 100, 100}, 0, 0, 0, 0, -1, 11, 1, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager->clear();
        m_text->mtxTransform = _sSerial::_sMatrix34::unit;
        m_text->mtxTransform.setTranslation({10, 20, 0});
        m_text->setClipRect(&c.rect);
        m_text->putByWideString(w(u(u"\u2605")));
        const _sOlfFont::PutCmd& cmd = *commands().at(0);
        EXPECT_FLOAT_EQ(cmd.fClipL, c.clipL);
        EXPECT_FLOAT_EQ(cmd.fClipR, c.clipR);
        EXPECT_FLOAT_EQ(cmd.fClipT, c.clipT);
        EXPECT_FLOAT_EQ(cmd.fClipB, c.clipB);
        const Vertex* v = buffer();
        // The matrix shift is taken off again, so the expected values stay those of the layout.
        EXPECT_FLOAT_EQ(v[1].position.x - 10, c.left);
        EXPECT_FLOAT_EQ(v[0].position.x - 10, c.right);
        EXPECT_FLOAT_EQ(v[1].position.y - 20, c.top);
        EXPECT_FLOAT_EQ(v[2].position.y - 20, c.bottom);
        // A quad wholly outside is still queued and keeps its size and place, with no clip
        // amounts. Its texture coordinates are all zero instead, so there is no glyph area to
        // compare.
        if (c.outside) {
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(v[i].texCoord0.x, 0.0f);
                EXPECT_EQ(v[i].texCoord0.y, 0.0f);
            }
            continue;
        }
        const float u0 = 99 * kTexel, v0 = 199 * kTexel;
        EXPECT_FLOAT_EQ(v[1].texCoord0.x, u0 + c.clipL * kTexel);
        EXPECT_FLOAT_EQ(v[1].texCoord0.y, v0 + c.clipT * kTexel);
        // The texture is cut by one texel for each pixel, so the visible part is not squeezed.
        // With 6 cut from the right, the edge samples u0 + 6 texels instead of u0 + 12.
        EXPECT_FLOAT_EQ(v[0].texCoord0.x, u0 + (12 - c.clipR) * kTexel);
        EXPECT_FLOAT_EQ(v[2].texCoord0.y, v0 + (14 - c.clipB) * kTexel);
    }
}

TEST_F(OlfTextTest, AShadowIsTheTextInShadowColoursBehindIt)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14});
    for (auto& c : m_text->aColor)
        c = _sSerial::_sColor8(0x80FFFFFFu);
    // The alpha given here is 0 to show that a shadow takes only red, green and blue from its own
    // colour and the alpha from the text: 0x00102030 is drawn as 0x80102030.
    m_text->aShadowColor[2] = _sSerial::_sColor8(0x00102030u);
    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    // The shadow of a glyph at the clip's right edge is clipped on its own.
    const _sSerial::_sRect rect{-100, -100, 12, 100};
    m_text->setClipRect(&rect);
    m_text->putByWideString(w(u(u"\u2605")));
    const Vertex* text = buffer();
    // The text has one quad, so its shadow follows after 6 vertices.
    const Vertex* shadow = buffer() + 6;
    EXPECT_EQ(shadow[1].color, 0x80000000u) << "black with the text's alpha";
    EXPECT_EQ(shadow[2].color, 0x80102030u);
    EXPECT_FLOAT_EQ(shadow[1].position.x, text[1].position.x + 2);
    EXPECT_FLOAT_EQ(shadow[1].position.y, text[1].position.y + 2);
    EXPECT_FLOAT_EQ(shadow[1].position.z, 0.01f);
    EXPECT_FLOAT_EQ(text[0].position.x, 11.0f) << "the text is not cut";
    // The shadow lies 2 further right and would end at 13, one past the clip edge at 12, while the
    // text's own edge at 11 is inside.
    EXPECT_FLOAT_EQ(shadow[0].position.x, 12.0f) << "its shadow is, by one pixel";
}

TEST_F(OlfTextTest, The3DRuleTurnsYUpwards)
{
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    texture->width = 64;
    texture->height = 64;
    m_manager->setEmbeddedSprite("icon", texture, 20, 14, {0, 0, 0.5f, 0.25f});
    m_manager->setTransformMatrixMode(true);
    m_text->fY = 10;
    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    m_text->putByWideString(w(u(u"$E[icon]")));
    const Vertex* v = buffer();
    // With y turned up, the top at 10 becomes -10 and the bottom, 14 lower, -24. A sprite has no
    // border, so x runs exactly from 0 to 20.
    EXPECT_FLOAT_EQ(v[1].position.y, -10.0f) << "top";
    EXPECT_FLOAT_EQ(v[2].position.y, -24.0f) << "bottom";
    EXPECT_FLOAT_EQ((v[1].position.y + v[2].position.y) / 2, -17.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].position.x, 20.0f);
    EXPECT_FLOAT_EQ(v[6 + 1].position.y, -12.0f) << "the shadow falls downwards";
    EXPECT_FLOAT_EQ(v[6 + 1].position.z, -1.0f);
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[1].pTexture, texture);
    texture->unlink();
}

TEST_F(OlfTextTest, ASpriteClipShiftsItsTextureByItsOwnTexels)
{
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    texture->width = 64;
    texture->height = 32;
    m_manager->setEmbeddedSprite("icon", texture, 20, 14, {0.25f, 0.5f, 0.5f, 0.25f});
    // The pen is at 0 and the matrix moves nothing, so the sprite covers x 0 to 40 and this left
    // edge cuts its first 10 pixels.
    const _sSerial::_sRect rect{10, 0, 100, 100};
    m_text->setClipRect(&rect);
    m_text->putByWideString(w(u(u"$E[icon:2]")));
    // 40 wide at scale 2: 10 pixels cut are 10 / 64 / 2 texture units.
    EXPECT_FLOAT_EQ(commands().at(0)->fClipL, 10.0f);
    EXPECT_FLOAT_EQ(buffer()[1].texCoord0.x, 0.25f + 10.0f / 64.0f / 2.0f);
    EXPECT_FLOAT_EQ(buffer()[1].position.x, 10.0f);
    texture->unlink();
}

// ---------------------------------------------------------------------------------------------
// Single characters.

TEST_F(OlfTextTest, ASingleCharacterUsesTheTemplateRecord)
{
    addGlyph(0, {kStar, 10, 12, 1, 3, 14, 1});
    _sSerial::_sTexture* stray = _sSerial::_sTexture::_create();
    // drawItem is the template for the record of a single character. A texture left in it must not
    // reach the glyph's record, whereas the sort group must be passed on.
    m_text->drawItem.pTexture = stray;
    m_text->drawItem.usSortGroup = 7;
    m_text->fX = 20;
    m_text->lOffsetX = 5;
    _sOlfFont::GlyphInfo info;
    // A single character returns its advance, not the new pen position as a string put does, and
    // the caller has to move the pen.
    EXPECT_EQ(m_text->putByUCS2(kStar, &info), 14);
    EXPECT_FLOAT_EQ(m_text->fX, 20.0f) << "the pen stays";
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].pTexture, nullptr) << "a glyph samples its page";
    EXPECT_EQ(items()[0].ulPage, 1u);
    EXPECT_EQ(items()[0].usSortGroup, 7);
    EXPECT_EQ(m_text->drawItem.pSceneManager, &m_scene) << "the default, kept";
    EXPECT_EQ(m_text->drawItem.ulPage, 1u);
    // Pen 20, text offset 5 and glyph offset 1, less the 2 by which a glyph's quad starts before
    // its bitmap: 24.
    EXPECT_FLOAT_EQ(buffer()[1].position.x, 20 + 5 + 1 - 2);
    EXPECT_EQ(info.ulCode, kStar);
    EXPECT_EQ(info.lBitmapH, 12);
    EXPECT_EQ(info.lAdvance, 14);

    m_text->ulFlags |= _sOlfFont::FLAG_SHADOW;
    // 0x819A is the Shift-JIS code of the same star, so it must find the record stored under
    // 0x2605.
    EXPECT_EQ(m_text->putBySJIS(0x819A, nullptr), 14);
    ASSERT_EQ(items().size(), 3u);
    // Here the shadow's quad also comes first in the buffer, at 6 after the first put's quad, with
    // the text's at 12. A string put stores its text quads before the shadows.
    EXPECT_EQ(items()[1].pVertices, buffer() + 6) << "the shadow's record first";
    EXPECT_EQ(items()[2].pVertices, buffer() + 12);
    EXPECT_EQ(buffer()[6 + 1].color, 0xFF000000u);

    _sOlfFont::GlyphInfo untouched;
    // A marker value that no put would write here, to show that the structure is left as it was.
    untouched.lAdvance = -5;
    EXPECT_EQ(m_text->putByUCS2(' ', &untouched), 6);
    EXPECT_EQ(untouched.lAdvance, -5) << "a blank is not reported";
    EXPECT_EQ(items().size(), 3u);
    // A glyph that no font has returns 0, which tells it apart from a blank with its advance of 6.
    EXPECT_EQ(m_text->putByUCS2(0x4E00, nullptr), 0);
    stray->unlink();
}

} // namespace
} // namespace olftext
