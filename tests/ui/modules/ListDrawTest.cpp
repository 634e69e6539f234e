// The list of texture cells (2029) without GL: where the anchor and the direction put each
// element, which cell of the grid an element's pattern shows in either numbering, the colours of
// an element and its shadow, and the facing rule that drops a mirrored quad and keeps a flat
// one's shadow.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/vlmListDraw.h"

namespace listdrawtest {
namespace {

using layoutgen::countedList;
using layoutgen::ParamBlock;

struct Element
{
    float offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    float red = 1, green = 1, blue = 1, alpha = 1;
    int32_t pattern = 0;
};

struct ListRecord
{
    float cellWidth = 2, cellHeight = 1, spacingX = 1, spacingY = 1;
    int32_t columnOrder = 0, direction = 1, shadow = 0;
    float shadowX = 0, shadowY = 0;
    float shadowFactors[4] = {1, 1, 1, 1};
    int32_t align = 0;
    std::vector<Element> elements{Element{}, Element{}};
};

ParamBlock record(const ListRecord& r)
{
    ParamBlock b;
    b.s(0).s(0).s(0).f(r.cellWidth).f(r.cellHeight).f(r.spacingX).f(r.spacingY).s(r.columnOrder);
    b.s(r.direction).s(r.shadow).f(r.shadowX).f(r.shadowY);
    for (float f : r.shadowFactors)
        b.f(f);
    b.s(r.align);
    std::vector<ParamBlock> elements;
    for (const Element& e : r.elements)
        elements.push_back(ParamBlock()
                               .f(e.offsetX)
                               .f(e.offsetY)
                               .f(e.scaleX)
                               .f(e.scaleY)
                               .f(e.red)
                               .f(e.green)
                               .f(e.blue)
                               .f(e.alpha)
                               .s(e.pattern));
    return b.ptr(countedList(elements));
}

class ListDrawCases : public gamemodtest::GameModuleRig
{
protected:
    _vlmListDraw* list(const ListRecord& r)
    {
        loadWithResources(layoutgen::paramMom(_vlmListDraw::GetId(), record(r)));
        return make<_vlmListDraw>();
    }
    // One frame; the quads queued, in order.
    uint32_t drawn(_vlmListDraw* m)
    {
        newFrame();
        frame(m, 0.0f);
        return packetCount();
    }
    uint32_t group(uint32_t n) const
    {
        const scenePacket* p = packet(n);
        return p && p->pAttribute ? p->pAttribute->usSortGroup : 0xFFFFu;
    }
    // The lower left corner of quad n (the corner the element's matrix puts at its place).
    std::pair<float, float> corner(uint32_t n) const
    {
        const moduletest::EngineVertex* v = vertices(n);
        return v ? std::pair{v[1].x, v[1].y} : std::pair{-999.0f, -999.0f};
    }
};

TEST_F(ListDrawCases, TheAnchorAndTheDirectionPlaceEveryElement)
{
    // Two elements of 2 x 1 with spacing 1: W = 6, H = 1 across, H = 4 and W = 2 up or down.
    const struct
    {
        int32_t direction, align;
        float x0, y0, x1, y1;
    } cases[] = {
        {1, 0, 0, -1, 3, -1},        // left to right from the leaf
        {1, 4, -3, -0.5f, 0, -0.5f}, // centred: (-W/2, H/2)
        {1, 8, -6, 0, -3, 0},        // (-W, H)
        {1, 2, 0, 0, 3, 0},          // (0, ch)
        {0, 0, 4, -1, 1, -1},        // right to left: (W - cw, 0), each step back a cell and a gap
        {0, 6, -2, -1, -5, -1},      // (-cw, 0)
        {3, 0, 0, -1, 0, -3},        // top to bottom: a cell and a gap down each step
        {3, 5, -1, 3, -1, 1},        // (-W/2, H)
        {2, 0, 0, -4, 0, -2},        // bottom to top: (0, ch - H)
        {2, 8, -2, 0, -2, 2},        // (-W, ch)
        {7, 4, 0, -1, 0, -1},        // any other direction: every element at the anchor, W = H = 0
        {1, 9, 0, -1, 3, -1},        // an anchor code past 8 shifts nothing
        {1, -1, 0, -1, 3, -1},
    };
    for (const auto& c : cases) {
        ListRecord r;
        r.direction = c.direction;
        r.align = c.align;
        _vlmListDraw* m = list(r);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(drawn(m), 2u) << "direction " << c.direction << ", anchor " << c.align;
        EXPECT_EQ(corner(0), std::pair(c.x0, c.y0))
            << "direction " << c.direction << ", anchor " << c.align;
        EXPECT_EQ(corner(1), std::pair(c.x1, c.y1))
            << "direction " << c.direction << ", anchor " << c.align;
    }
}

TEST_F(ListDrawCases, AnElementsOffsetMovesItAndEveryLaterOne)
{
    ListRecord r;
    r.elements = {Element{}, Element{}, Element{}};
    r.elements[1].offsetX = 0.5f;
    r.elements[2].scaleX = 2;
    _vlmListDraw* m = list(r);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(drawn(m), 3u);
    EXPECT_EQ(corner(0).first, 0.0f);
    EXPECT_EQ(corner(1).first, 3.5f);
    EXPECT_EQ(corner(2).first, 6.5f);
    const moduletest::EngineVertex* v = vertices(2);
    EXPECT_EQ(v[3].x - v[1].x, 4.0f) << "a quad of cellWidth x scaleX";
    EXPECT_EQ(v[0].y - v[1].y, 1.0f);
}

TEST_F(ListDrawCases, APatternPicksItsCellRowByRowOrColumnByColumn)
{
    // One-unit cells of the 4 x 4 texture: a 4 x 4 grid, cell 6 is column 2 of row 1 row by
    // row, column 1 of row 2 column by column.
    const struct
    {
        int32_t columnOrder, pattern;
        float u0, v0;
    } cases[] = {{0, 6, 0.5f, 0.25f},
                 {1, 6, 0.25f, 0.5f},
                 {0, 15, 0.75f, 0.75f},
                 {0, 17, 0.25f, 1.0f}}; // past the grid: UVs past 1
    for (const auto& c : cases) {
        ListRecord r;
        r.cellWidth = r.cellHeight = 1;
        r.columnOrder = c.columnOrder;
        r.elements = {Element{}};
        r.elements[0].pattern = c.pattern;
        _vlmListDraw* m = list(r);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->columns, 4);
        EXPECT_EQ(m->rows, 4);
        EXPECT_EQ(m->cellCount, 16);
        ASSERT_EQ(drawn(m), 1u);
        const moduletest::EngineVertex* v = vertices(0);
        EXPECT_FLOAT_EQ(v[0].u, c.u0) << "pattern " << c.pattern << ", order " << c.columnOrder;
        EXPECT_FLOAT_EQ(v[0].v, c.v0) << "pattern " << c.pattern << ", order " << c.columnOrder;
        EXPECT_FLOAT_EQ(v[3].u, c.u0 + 0.25f);
        EXPECT_FLOAT_EQ(v[3].v, c.v0 + 0.25f);
        EXPECT_EQ(m->currentCell, c.pattern);
    }
}

// A frame keeps an element's cell coordinates from the last one only while everything they come
// from is the same: a pattern or a cell size written between frames shows at once.
TEST_F(ListDrawCases, APatternOrCellSizeWrittenBetweenFramesShowsInTheNextFrame)
{
    ListRecord r;
    r.cellWidth = r.cellHeight = 1;
    r.elements = {Element{}, Element{}};
    r.elements[0].pattern = 6;
    r.elements[1].pattern = 6;
    _vlmListDraw* m = list(r);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(drawn(m), 2u);
    EXPECT_EQ(vertices(0)[0].u, 0.5f);
    EXPECT_EQ(vertices(0)[0].v, 0.25f);
    ASSERT_EQ(drawn(m), 2u);
    EXPECT_EQ(vertices(1)[0].u, 0.5f) << "the same cell again";
    // The layout's own memory, as a screen writes it.
    const_cast<uint32_t*>(m->elements[1])[_vlmListDraw::kE_PATTERN] = 15;
    ASSERT_EQ(drawn(m), 2u);
    EXPECT_EQ(vertices(0)[0].u, 0.5f) << "the unchanged element";
    EXPECT_EQ(vertices(1)[0].u, 0.75f);
    EXPECT_EQ(vertices(1)[0].v, 0.75f);
    EXPECT_EQ(m->currentCell, 15);
    m->cellWidth = 2;
    ASSERT_EQ(drawn(m), 2u);
    m->calcUV(15);
    EXPECT_EQ(vertices(1)[0].u, m->u0) << "the cell size taken anew";
    EXPECT_EQ(vertices(1)[3].u, m->u1);
    EXPECT_NE(vertices(1)[3].u, 1.0f);
}

TEST_F(ListDrawCases, CellsWiderThanTheTextureDisableTheList)
{
    ListRecord r;
    r.cellWidth = 5;
    _vlmListDraw* m = list(r);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->columns, 0);
    EXPECT_EQ(drawn(m), 0u);
}

TEST_F(ListDrawCases, ElementAndShadowColoursAndTheShadowsPlace)
{
    ListRecord r;
    r.shadow = 1;
    r.shadowX = 0.25f;
    r.shadowY = -0.5f;
    r.shadowFactors[0] = 0.5f;
    r.shadowFactors[1] = 0;
    r.shadowFactors[2] = 2; // clamped at 255
    r.shadowFactors[3] = 0.5f;
    r.elements = {Element{}};
    r.elements[0].red = 0.5f;
    r.elements[0].green = 0.25f;
    r.elements[0].blue = 0.75f;
    _vlmListDraw* m = list(r);
    ASSERT_NE(m, nullptr);
    leaf.color = {1, 1, 1, 1};
    ASSERT_EQ(drawn(m), 2u) << "the element and its shadow";
    // Each channel the leaf's times the element's, times 255, cut: 127, 63, 191, 255.
    const _sSerial::_sColor8 element(127, 63, 191, 255);
    EXPECT_EQ(vertices(0)[0].colour, element.color);
    // The shadow's the element's bytes times its factors: 63, 0, 255 (382 clamped), 127.
    const _sSerial::_sColor8 shadow(63, 0, 255, 127);
    EXPECT_EQ(vertices(1)[0].colour, shadow.color);
    EXPECT_EQ(corner(1), std::pair(0.25f, -1.5f));
    EXPECT_EQ(group(1) + 1, group(0)) << "one sort group below";
}

TEST_F(ListDrawCases, AMirroredElementIsNotDrawnAndAFlatOnesShadowIs)
{
    ListRecord r;
    r.shadow = 1;
    r.elements = {Element{}, Element{}, Element{}};
    r.elements[0].scaleX = -1; // mirrored: neither quad
    r.elements[1].scaleY = 0;  // flat: facing 0, the shadow alone, in the base group
    _vlmListDraw* m = list(r);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(drawn(m), 3u) << "the flat element's shadow, the third's quad and shadow";
    const uint32_t element = group(1);
    EXPECT_EQ(group(0) + 1, element) << "a shadow without its element: the base group";
    EXPECT_EQ(group(2) + 1, element);
}

} // namespace
} // namespace listdrawtest
