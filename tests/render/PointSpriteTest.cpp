// Triangle lists turned into point lists for point-sprite shapes, without GL.
#include <gtest/gtest.h>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "render/shaders/cShaderUtility.h"

namespace {

// Wraps a display list holding one triangle primitive over a short index array, and checks how the
// conversion rewrites that primitive in place. The wrapper releases the display list when it goes
// out of scope.
struct List
{
    _sSerial::_sDisplayList* list = _sSerial::_sDisplayList::_create();
    explicit List(std::initializer_list<uint16_t> indices, uint32_t start, uint32_t count)
    {
        list->index.setArraySize(int(indices.size()));
        int i = 0;
        for (uint16_t v : indices)
            list->index[i++] = v;
        list->primitiveList.setArraySize(1);
        _sSerial::_sPrimitiveList* primitive = _sSerial::_sPrimitiveList::_create();
        primitive->primitiveType = 3;
        primitive->indexStart = start;
        primitive->indexNumber = count;
        // A value no case expects, so a conversion that leaves the count alone is noticed.
        primitive->vertexNumber = 99;
        list->primitiveList.setItem(0, primitive);
        // Drops the creator's reference; from here on the primitive is reached through the display
        // list.
        primitive->unlink();
    }
    ~List() { list->unlink(); }
    _sSerial::_sPrimitiveList* primitive() const { return list->primitiveList[0]; }
};

TEST(PointSprites, ATriangleListBecomesThePointsOfTheIndicesItUses)
{
    List spread({7, 3, 9}, 0, 3);
    cShaderUtility::convertTriangles2Points(spread.list, false);
    EXPECT_EQ(spread.primitive()->primitiveType, 0u);
    // The points run from the lowest index to the highest: 3 to 9 is 9 - 3 + 1 = 7 vertices, gaps
    // included.
    EXPECT_EQ(spread.primitive()->startNumber, 3u);
    EXPECT_EQ(spread.primitive()->vertexNumber, 7u);

    List single({7, 3, 9}, 0, 3);
    // With true, the same triangle becomes a single point.
    cShaderUtility::convertTriangles2Points(single.list, true);
    EXPECT_EQ(single.primitive()->vertexNumber, 1u);
    EXPECT_EQ(single.primitive()->indexNumber, 1u);

    // A range past the index array reads only the indices that exist.
    List cut({5, 6}, 1, 40);
    cShaderUtility::convertTriangles2Points(cut.list, false);
    // Starting at position 1, only the index 6 exists, giving one vertex from 6.
    EXPECT_EQ(cut.primitive()->startNumber, 6u);
    EXPECT_EQ(cut.primitive()->vertexNumber, 1u);
    cShaderUtility::convertTriangles2Points(nullptr, false);
}

} // namespace
