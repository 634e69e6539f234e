// The draw helper: cell UVs of a texture grid in both numberings, pivot offsets, the strip of
// 6n - 2 vertices with quad i at vertex 6i, a refused reservation, and its count in the
// registry's live helpers.
#include <gtest/gtest.h>

#include "engine/scene/scene/sPrimitive.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "ui/modules/cMomPrimitive.h"

namespace gamemodtest {
namespace {

// Checks the helper that modules use to draw textured quads, first its arithmetic for cell UVs and
// pivots, then the whole drawing cycle. In that cycle initialize() comes first, beginPrimitive()
// reserves the vertices, addPrimitive() fills one quad at a given vertex index, and endPrimitive()
// queues the strip and lets go of it. A refused reservation turns the later calls into no-ops, so
// callers need not stop halfway.
class DrawHelper : public GameModuleRig
{};

struct UvCase
{
    const char* name;
    int32_t columnOrder;
    long cell;
    float u0, u1, v0, v1;
};

TEST_F(DrawHelper, CellUvsOfAGrid)
{
    // The grid is 256 / 64 = 4 columns by 128 / 64 = 2 rows. Row by row, cell 5 is column 1 of row
    // 1, so u runs from 0.25 to 0.5; column by column, cell 1 is already row 1 of column 0.
    const UvCase cases[] = {
        {"first cell", 0, 0, 0.0f, 0.25f, 0.0f, 0.5f},
        {"cell 5 row by row", 0, 5, 0.25f, 0.5f, 0.5f, 1.0f},
        {"cell 1 column by column", 1, 1, 0.0f, 0.25f, 0.5f, 1.0f},
        {"cell -1 the fixed rectangle", 0, -1, 0.125f, 0.75f, 0.25f, 0.875f},
    };
    cMomPrimitive p;
    p.textureWidth = 256;
    p.textureHeight = 128;
    p.cellWidth = 64;
    p.cellHeight = 64;
    p.uMin = 0.125f;
    p.uMax = 0.75f;
    p.vMin = 0.25f;
    p.vMax = 0.875f;
    for (const UvCase& c : cases) {
        p.columnOrder = c.columnOrder;
        float u0, u1, v0, v1;
        p.calcUV(&u0, &u1, &v0, &v1, c.cell);
        EXPECT_FLOAT_EQ(u0, c.u0) << c.name;
        EXPECT_FLOAT_EQ(u1, c.u1) << c.name;
        EXPECT_FLOAT_EQ(v0, c.v0) << c.name;
        EXPECT_FLOAT_EQ(v1, c.v1) << c.name;
    }
    // A texture that is no multiple of the cell keeps whole cells: 100 / 30 is 3 cells.
    p.textureWidth = 100;
    p.cellWidth = 30;
    float u0, u1, v0, v1;
    p.calcUV(&u0, &u1, &v0, &v1, 2);
    // Cell 2 is the last whole column and ends at texel 90 of 100; the 10 texels left over belong
    // to no cell.
    EXPECT_FLOAT_EQ(u1, 0.9f);
}

TEST_F(DrawHelper, PivotOffsetsTruncateTheHalfCell)
{
    cMomPrimitive p;
    p.cellWidth = 5;
    p.cellHeight = 3;
    // Half of 5 x 3 is cut to 2 and 1. The code divided by 3 picks x from 2, 0, -2, and its
    // remainder picks y from -1, 0, 1. Code 9 is out of range and gives the same as code 0.
    const float expected[10][2] = {{2, -1}, {2, 0}, {2, 1}, {0, -1}, {0, 0},
                                   {0, 1},  {-2, -1}, {-2, 0}, {-2, 1}, {2, -1}};
    for (long code = 0; code < 10; ++code) {
        _sSerial::_sVectorStruct3d o;
        p.calcPivot(code, o);
        EXPECT_EQ(o.x, expected[code][0]) << code;
        EXPECT_EQ(o.y, expected[code][1]) << code;
        EXPECT_EQ(o.z, 0.0f);
    }
}

TEST_F(DrawHelper, QuadsOfOneStripAreSixVerticesApartAndJoinedWithoutArea)
{
    load(layoutgen::paramMom(2028, layoutgen::ParamBlock()));
    // Compared as a difference, so helpers that are already live do not disturb the test.
    const long before = cVeloGlobalSpace::getOv();
    // On the heap because the helper is released through destroy() and the delayed deletion below,
    // not by a delete here.
    cMomPrimitive* p = new cMomPrimitive;
    EXPECT_EQ(cVeloGlobalSpace::getOv(), before + 1);
    p->initialize(-1);
    p->quadCount = 3;
    p->cellWidth = 0;
    p->cellHeight = 0;
    p->pivot = 1;
    p->beginPrimitive(texture());
    EXPECT_EQ(p->cellWidth, 4) << "a zero cell is the texture's size";
    ASSERT_TRUE(p->reserved());
    // Three quads of 4 vertices plus 2 joining vertices in each of the 2 gaps: 6 x 3 - 2 = 16.
    EXPECT_EQ(p->primitive->ulVertexNumber, 16u);
    EXPECT_EQ(p->primitive->ulPrimitiveType, uint32_t(cMomPrimitive::kTYPE_TRIANGLE_STRIP));
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    for (int i = 0; i < 3; ++i) {
        m.m[0][3] = float(10 * i);
        p->addPrimitive(6 * i, _sSerial::_sColor8::white, -1, m);
    }
    p->addPrimitive(18, _sSerial::_sColor8::red, -1, m); // past the reservation: nothing
    // Fetched before endPrimitive(), which detaches the primitive from the helper.
    const auto* v = static_cast<const moduletest::EngineVertex*>(p->primitive->pVertexList);
    // Pivot 1 of a 4-wide cell: x from 0 to 4 around the origin, y from -2 to 2.
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].x, 4.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[2].y, -2.0f);
    EXPECT_EQ(v[6].x, 10.0f);
    EXPECT_EQ(v[12].x, 20.0f);
    // Vertex 4 repeats 3 and vertex 5 repeats 6, so the triangles between two quads have no area
    // and nothing shows between them.
    for (int join : {4, 10}) {
        EXPECT_EQ(v[join].x, v[join - 1].x) << join;
        EXPECT_EQ(v[join + 1].x, v[join + 2].x) << join;
        EXPECT_EQ(v[join + 1].y, v[join + 2].y) << join;
    }
    EXPECT_EQ(v[15].colour, _sSerial::_sColor8::white.color);
    p->endPrimitive(&manager);
    EXPECT_EQ(packetCount(), 1u);
    EXPECT_FALSE(p->reserved()) << "detached after the queueing";
    // Only marks the helper for deletion. The second check below removes it, and p must not be
    // used from then on.
    p->destroy();
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), before + 1) << "kept through the first check";
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), before);
}

TEST_F(DrawHelper, WithoutALayoutTextureItIsAnUntexturedLineStrip)
{
    cMomPrimitive p;
    p.initialize(-1);
    p.cellWidth = 2;
    p.cellHeight = 2;
    p.beginPrimitive(static_cast<OvTexture*>(nullptr));
    ASSERT_TRUE(p.reserved());
    EXPECT_EQ(p.primitive->ulPrimitiveType, uint32_t(cMomPrimitive::kTYPE_LINE_STRIP));
    EXPECT_EQ(p.primitive->attribute.pTexture, nullptr);
    p.endPrimitive(nullptr);
}

TEST_F(DrawHelper, ARefusedReservationWritesNothing)
{
    cMomPrimitive p;
    p.initialize(-1);
    // Would need 6 x 1048576 - 2 = 6291454 vertices.
    p.quadCount = 1 << 20; // far past the work buffer
    p.beginPrimitive(static_cast<OvTexture*>(nullptr));
    EXPECT_FALSE(p.reserved());
    p.addPrimitive(0, _sSerial::_sColor8::white, 0, _sSerial::_sMatrix34::unit);
    p.endPrimitive(&manager);
    EXPECT_EQ(packetCount(), 0u);
}

} // namespace
} // namespace gamemodtest
