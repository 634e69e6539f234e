// Outline edge data: welding, edge building, flags, quads and the edge database file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/nuvoset/ByteOrder.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeFlag.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"
#include "render/characters/cEdgeVBModel.h"
#include "render/characters/cEdgeVertexArray.h"
#include "tests/render/characters/CharacterTestSupport.h"

using chartest::makeGeometry;
using chartest::makeList;

namespace {

// A quad of two triangles (0, 1, 2) and (2, 1, 3).
const std::vector<chartest::Position> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// Keys the edges by id, since the tests should not depend on the order in which a list stores
// them. A null list gives an empty map. Edges with equal ids would fall into one entry, so a check
// on the map's size also checks that the ids differ.
std::map<uint32_t, cEdgeList::Edge> edgesById(const cEdgeList* list)
{
    std::map<uint32_t, cEdgeList::Edge> out;
    for (uint32_t i = 0; list && i < list->getEdgeNumber(); ++i)
        out[list->getEdgeArray()[i].id] = list->getEdgeArray()[i];
    return out;
}

} // namespace

TEST(EdgeGeometry, EdgeIdHoldsTheLargerIndexHigh)
{
    // 9 goes into the high 16 bits and 5 into the low ones. Both argument orders must give the
    // same id, because two triangles that share an edge usually run along it in opposite
    // directions.
    EXPECT_EQ(cEdgeGeometry::getEdgeID(5, 9), 0x00090005u);
    EXPECT_EQ(cEdgeGeometry::getEdgeID(9, 5), 0x00090005u);
}

TEST(EdgeGeometry, WeldsByPositionUnlessTheFaceKeepsThemApart)
{
    // Vertices 0 and 2 share a position (a UV seam), 1 and 3 too; 4 stands alone.
    std::vector<cEdgeGeometry::VertexInfo> infos(5);
    const float p[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        std::memset(&infos[i], 0, sizeof infos[i]);
        std::memcpy(infos[i].position, p[i], sizeof p[i]);
    }
    std::vector<uint16_t> bound;
    // With nothing kept apart, each vertex is bound to the last index at its position: 0 and 2
    // both become 2, 1 and 3 both become 3, and 4 stays itself.
    cEdgeGeometry::bindVertexIndex(infos, nullptr, 0, &bound);
    EXPECT_EQ(bound, (std::vector<uint16_t>{2, 3, 2, 3, 4}));
    const _sSerial::_sVectorStruct3d kept = {1, 0, 0};
    // Position (1, 0, 0) is now on the kept list, so vertices 1 and 3 hold on to their own indices
    // although they coincide. The pair at the origin is still welded.
    cEdgeGeometry::bindVertexIndex(infos, &kept, 1, &bound);
    EXPECT_EQ(bound, (std::vector<uint16_t>{2, 1, 2, 3, 4}));
}

TEST(EdgeGeometry, ReadsWeightBytesAndRefusesTooManyVertices)
{
    _sSerial::_sGeometry* g = makeGeometry("g", kQuad, 0x44332211u);
    cEdgeGeometry e;
    ASSERT_TRUE(e.initialize(g, nullptr));
    ASSERT_EQ(e.getVertexInfo().size(), 4u);
    // The word 0x44332211 as it lies in memory, low byte first. The weights are compared as bytes
    // because the edge code reads them one at a time.
    const uint8_t w[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(e.getVertexInfo()[3].weight, w, 4), 0);
    EXPECT_EQ(e.getVertexInfo()[3].index, 3);
    EXPECT_STREQ(e.getName(), "g");
    g->unlink();

    // 65536 vertices are already refused, although their highest index, 65535, would still fit in
    // 16 bits. The refusal must also leave no half-made entry in the database.
    std::vector<chartest::Position> many(65536, chartest::Position{0, 0, 0});
    _sSerial::_sGeometry* big = makeGeometry("big", many);
    cEdgeDatabase db;
    EXPECT_EQ(db.createEdgeGeometry(big, nullptr), nullptr);
    EXPECT_TRUE(db.getEdgeGeometries().empty());
    big->unlink();
}

TEST(EdgeList, TwoTrianglesGiveFiveEdges)
{
    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        uint32_t type;
    } cases[] = {
        {"list", {0, 1, 2, 2, 1, 3}, _sSerial::_sPrimitiveList::kTRIANGLES},
        {"strip", {0, 1, 2, 3}, _sSerial::_sPrimitiveList::kTRIANGLE_STRIP},
    };
    // Both cases describe the same two triangles. The strip 0, 1, 2, 3 yields (0, 1, 2) and one
    // over 1, 2 and 3, so the five edges are 0-1, 0-2, 1-2, 1-3 and 2-3 either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _sSerial::_sDisplayList* list = makeList(c.name, g, c.indices, c.type);
        cEdgeDatabase db;
        cEdgeGeometry* e = db.createEdgeGeometry(g, nullptr);
        ASSERT_NE(e, nullptr);
        cEdgeList* l = db.createEdgeList(c.name, nullptr, list, e, g);
        ASSERT_NE(l, nullptr);
        auto edges = edgesById(l);
        ASSERT_EQ(edges.size(), 5u);
        // Edge 1-2 is the diagonal that both triangles use. Its opposite vertices are the third
        // corner of each, in the order the triangles were read: 0 from the first, 3 from the
        // second.
        const cEdgeList::Edge& shared = edges[cEdgeGeometry::getEdgeID(1, 2)];
        EXPECT_EQ(shared.oppositeNumber, 2u);
        EXPECT_EQ(shared.opposite[0], 0);
        EXPECT_EQ(shared.opposite[1], 3);
        // The four remaining edges are the quad's outline, with a triangle on one side only.
        for (auto& [id, edge] : edges) {
            if (id != cEdgeGeometry::getEdgeID(1, 2)) {
                EXPECT_EQ(edge.oppositeNumber, 1u) << std::hex << id;
            }
        }
        // Asked again by name: the same list, one more reference.
        EXPECT_EQ(db.createEdgeList(c.name, nullptr, list, e, g), l);
        EXPECT_EQ(l->getReferenceNumber(), 2);
        // There were two creations by this name, so two releases are needed. The second drops the
        // last reference, and the list then leaves the database.
        db.releaseEdgeList(l);
        db.releaseEdgeList(l);
        EXPECT_TRUE(db.getEdgeLists().empty());
        list->unlink();
    }
    g->unlink();
}

TEST(EdgeList, DegenerateTrianglesAndOtherPrimitivesGiveNoEdge)
{
    cEdgeList::EdgeMap map;
    // Two equal corners make a triangle without area, and the whole triangle is skipped, including
    // the sides 4-7 that do have length.
    cEdgeList::appendTriangle(&map, 4, 4, 7, false);
    EXPECT_TRUE(map.empty());

    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    // Line primitives are passed over, so no edge comes out, and createEdgeList then answers null
    // instead of an empty list.
    _sSerial::_sDisplayList* lines = makeList("lines", g, {0, 1, 2, 3}, _sSerial::_sPrimitiveList::kLINES);
    // Vertices 0 and 2 welded into one: the triangle (0, 1, 2) collapses.
    _sSerial::_sDisplayList* welded = makeList("welded", g, {0, 1, 2});
    cEdgeDatabase db;
    cEdgeGeometry* e = db.createEdgeGeometry(g, nullptr);
    EXPECT_EQ(db.createEdgeList("lines", nullptr, lines, e, g), nullptr);
    // The bound table turns the triangle (0, 1, 2) into (2, 1, 2). Degeneracy therefore has to be
    // judged on the welded indices, not on those in the display list.
    std::vector<uint16_t> bound = {2, 1, 2, 3};
    cEdgeList::appendVertex(welded, bound, &map, false);
    EXPECT_TRUE(map.empty());
    // Indices past the array or the bound table drop the triangle instead of reading past them.
    welded->primitiveList[0]->primitiveNumber = 1000;
    // The list holds three indices but claims 1000 triangles, and the bound table has two entries.
    // The first triangle fails because index 2 has no bound entry, the later ones because their
    // indices lie past the end of the array.
    cEdgeList::appendVertex(welded, {0, 1}, &map, false);
    EXPECT_TRUE(map.empty());
    lines->unlink();
    welded->unlink();
    g->unlink();
}

TEST(EdgeList, NeighboursCompleteEdgesWithoutAddingTheirOwn)
{
    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    _sSerial::_sDisplayList* mine = makeList("mine", g, {0, 1, 2});
    _sSerial::_sDisplayList* other = makeList("other", g, {2, 1, 3});
    std::vector<uint16_t> bound = {0, 1, 2, 3};
    cEdgeList::EdgeMap map;
    cEdgeList::appendVertex(mine, bound, &map, false);
    // The last argument restricts the call to edges already in the map, so the own list must be
    // appended first. The triangle (2, 1, 3) adds its corner 3 to edge 1-2, while its sides 1-3
    // and 2-3 are dropped. The map stays at the three edges of (0, 1, 2).
    cEdgeList::appendVertex(other, bound, &map, true);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[cEdgeGeometry::getEdgeID(1, 2)], (std::vector<uint16_t>{0, 3}));
    mine->unlink();
    other->unlink();
    g->unlink();
}

TEST(EdgeList, ShowAndHideFlags)
{
    cEdgeList::EdgeMap map;
    // Edge (0, 1) between three triangles; edge (1, 2) to be hidden.
    cEdgeList::appendTriangle(&map, 0, 1, 2, false);
    // After the third triangle, edge 0-1 lists the opposites 2, 3 and 4. The sides that run to
    // those corners are in the map as well, among them 1-2 from the first triangle.
    cEdgeList::appendTriangle(&map, 0, 1, 3, false);
    cEdgeList::appendTriangle(&map, 0, 1, 4, false);
    const uint32_t shown = cEdgeGeometry::getEdgeID(0, 1), hidden = cEdgeGeometry::getEdgeID(1, 2);
    // The hidden ids come first, the shown ones second. Hiding removes the edge from the map.
    // Showing cuts its opposites down to the first, so the edge counts as an open border, as one
    // with a single triangle does.
    cEdgeList::applyEdgeFlag({hidden}, {shown}, &map);
    EXPECT_EQ(map.count(hidden), 0u);
    EXPECT_EQ(map[shown], (std::vector<uint16_t>{2}));
    cEdgeList list;
    // The one remaining opposite has to survive the change from the map to the flat edge array.
    list.initialize(map);
    for (uint32_t i = 0; i < list.getEdgeNumber(); ++i) {
        if (list.getEdgeArray()[i].id == shown) {
            EXPECT_EQ(list.getEdgeArray()[i].oppositeNumber, 1u);
        }
    }
}

TEST(EdgeFlag, FileMatchesVerticesByPosition)
{
    // Positions: (0,0,0), (1,0,0), (0,1,0) and one that matches nothing; show (0,1), hide (1,2),
    // show (0,3) which uses the unmatched position.
    std::vector<uint8_t> file(16);
    // Appends a little-endian word. The vector is grown before the address is taken, since
    // resizing may move its storage.
    auto u32 = [&file](uint32_t v) {
        const size_t at = file.size();
        file.resize(at + 4);
        nuvo::storeLE<uint32_t>(file.data() + at, v);
    };
    // Appends the bit pattern of the float, copied through memcpy so that no value conversion
    // takes place.
    auto f32 = [&u32](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        u32(b);
    };
    // The 16-byte header: the first word stays zero, then come the counts of positions (4), hidden
    // edges (1) and shown edges (2). Positions take 4 * 12 = 48 bytes and the pairs 3 * 8 = 24,
    // which makes 88 bytes in all.
    nuvo::storeLE<uint32_t>(file.data() + 4, 4);
    nuvo::storeLE<uint32_t>(file.data() + 8, 1);
    nuvo::storeLE<uint32_t>(file.data() + 12, 2);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 5.f, 5.f, 5.f})
        f32(v);
    // Pairs of position indices, hidden edges before shown ones: hide 1-2, then show 0-1 and 0-3.
    for (uint32_t v : {1u, 2u, 0u, 1u, 0u, 3u})
        u32(v);
    cEdgeFlag flag;
    ASSERT_TRUE(flag.initializeFromMemory(file.data(), file.size()));
    EXPECT_EQ(flag.getVertexArray().size(), 4u);
    EXPECT_EQ(flag.getHideEdge().size(), 1u);
    EXPECT_EQ(flag.getShowEdge().size(), 2u);

    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    cEdgeGeometry e;
    ASSERT_TRUE(e.initialize(g, nullptr));
    // Here the file's own indices are translated to the geometry's by comparing positions. The
    // flag object still holds both shown edges; 0-3 is dropped at this step, because no vertex
    // lies at (5, 5, 5).
    e.appendEdgeFlag(&flag);
    EXPECT_EQ(e.getShowEdgeArray(), (std::vector<uint32_t>{cEdgeGeometry::getEdgeID(0, 1)}));
    EXPECT_EQ(e.getHideEdgeArray(), (std::vector<uint32_t>{cEdgeGeometry::getEdgeID(1, 2)}));
    g->unlink();

    // Each entry overwrites one word of a good file. Offset 16 + 48 is the first index after the
    // positions, and 4 is one past the last valid index, 3. A show count of 0xFFFFFFFF, multiplied
    // by 8 bytes a pair, no longer fits in 32 bits.
    struct Damage
    {
        const char* name;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"index beyond the positions", 16 + 48, 4},
        {"vertex count beyond the file", 4, 0x10000000},
        {"show count beyond the file", 12, 0xFFFFFFFF},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = file;
        nuvo::storeLE<uint32_t>(bad.data() + d.at, d.value);
        cEdgeFlag refused;
        EXPECT_FALSE(refused.initializeFromMemory(bad.data(), bad.size())) << d.name;
        // A refused file must leave nothing loaded, not even the parts that were read before the
        // damage.
        EXPECT_TRUE(refused.getVertexArray().empty()) << d.name;
    }
    cEdgeFlag shortFile;
    // One byte too few cuts into the last shown pair.
    EXPECT_FALSE(shortFile.initializeFromMemory(file.data(), file.size() - 1));
    cEdgeFlag missing;
    EXPECT_FALSE(missing.initialize("/nonexistent/flags.bin"));
}

TEST(EdgeVertexArray, QuadPackingAndBorderFlag)
{
    std::vector<cEdgeGeometry::VertexInfo> infos(3);
    const float p[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Every weight byte gets its own value, 16 * vertex + byte, so a misplaced one shows where it
    // came from: 18 is byte 2 of vertex 1, and 35 is byte 3 of vertex 2.
    for (int i = 0; i < 3; ++i) {
        std::memset(&infos[i], 0, sizeof infos[i]);
        std::memcpy(infos[i].position, p[i], sizeof p[i]);
        for (int b = 0; b < 4; ++b)
            infos[i].weight[b] = uint8_t(16 * i + b);
    }
    _sSerial::_sVertexPBCT2W4 v;
    // Ends 2 and 1, one neighbour 0: S is P itself, an open border.
    ASSERT_TRUE(cEdgeVertexArray::packEdgeToPBCT2W4(2, 1, 0, 2, infos, &v));
    // One record carries four points: P in the position, Q in the normal, R in the tangent's x, y
    // and z. S is split up, with its z in the tangent's w and its x and y in texCoord0.
    EXPECT_EQ(v.position.x, 7);
    EXPECT_EQ(v.normal.y, 5);
    EXPECT_EQ(v.tangent.x, 1);
    EXPECT_EQ(v.tangent.w, 9); // S's z
    EXPECT_EQ(v.texCoord0.x, 7);
    EXPECT_EQ(v.texCoord0.y, 8);
    // The border mark: 1 when S is the same vertex as P, because there is no second triangle to
    // compare with.
    EXPECT_EQ(v.texCoord1.y, 1.0f);
    // The four colour bytes hold weight byte 0 of P, Q, R and S in that order. S repeats P here,
    // so 32 appears twice.
    const uint8_t* colour = reinterpret_cast<const uint8_t*>(&v.color);
    EXPECT_EQ(colour[0], 32); // weight byte 0 of P
    EXPECT_EQ(colour[1], 16);
    EXPECT_EQ(colour[2], 0);
    EXPECT_EQ(colour[3], 32);
    const uint8_t* w0 = reinterpret_cast<const uint8_t*>(&v.weight0);
    const uint8_t* w1 = reinterpret_cast<const uint8_t*>(&v.weight1);
    // The matrix indices (weight bytes 2 and 3), which the outline's skinning needs.
    EXPECT_EQ(w0[0], 34); // weight byte 2 of P
    EXPECT_EQ(w0[1], 18); // of Q
    EXPECT_EQ(w0[2], 2);  // of R
    EXPECT_EQ(w1[1], 19); // weight byte 3 of Q
    EXPECT_EQ(w1[2], 3);  // of R
    // Two neighbours: no border.
    ASSERT_TRUE(cEdgeVertexArray::packEdgeToPBCT2W4(2, 1, 0, 1, infos, &v));
    EXPECT_EQ(v.texCoord1.y, 0.0f);
    // There are three infos, so index 3 is one past the end, and the edge is refused.
    EXPECT_FALSE(cEdgeVertexArray::packEdgeToPBCT2W4(3, 1, 0, 1, infos, &v));
}

TEST(EdgeVertexArray, FourCornersAnEdge)
{
    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    _sSerial::_sDisplayList* list = makeList("l", g, {0, 1, 2, 2, 1, 3});
    cEdgeDatabase db;
    cEdgeGeometry* e = db.createEdgeGeometry(g, nullptr);
    cEdgeList* l = db.createEdgeList("l", nullptr, list, e, g);
    _sSerial::_sVertexArrayPBCT2W4* quads = db.createEdgeVertexArray(e, l);
    ASSERT_NE(quads, nullptr);
    // Five edges with four corners each. All corners of an edge belong to one quad, so the count
    // is always a multiple of four.
    ASSERT_EQ(quads->getVertexNumber(), 20u);
    // The x of texCoord1 holds the corner's number within its quad, 0 to 3.
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(quads->getRecords()[i].texCoord1.x, float(i % 4));
    // A second clone of the same pair comes from the kept entry.
    _sSerial::_sVertexArrayPBCT2W4* again = db.createEdgeVertexArray(e, l);
    EXPECT_NE(again, quads);
    EXPECT_EQ(db.getEdgeVertexArrays().size(), 1u);
    // The clones are separate objects with equal contents, 68 bytes a record. Each belongs to the
    // caller, who unlinks it, while the database keeps its own entry.
    EXPECT_EQ(std::memcmp(again->getRecords(), quads->getRecords(), 20 * 68), 0);
    quads->unlink();
    again->unlink();
    list->unlink();
    g->unlink();
}

TEST(EdgeDisplayList, QuadIndices)
{
    uint16_t out[18];
    // Edge n uses corners 4n to 4n + 3 in two triangles, (0, 1, 2) and (2, 1, 3), shifted by 4n.
    // For n = 2 this gives 8, 9, 10 and 10, 9, 11.
    cEdgeDisplayList::makeQuadIndices(3, out);
    const uint16_t expected[18] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

TEST(EdgeVBModel, VertexBlendGeometryNeedsPositionAndBothWeightBits)
{
    _sSerial::_sGeometry* g = makeGeometry("g", kQuad);
    EXPECT_TRUE(cEdgeVBModel::isVertexBlendGeometry(g));
    // Has the position bit 0x001 but just one of the two weight bits, 0x200 without 0x400.
    g->vertexDesc = 0x201;
    EXPECT_FALSE(cEdgeVBModel::isVertexBlendGeometry(g));
    // The other way round: both weight bits are set and the position bit is missing. The
    // descriptor from makeGeometry, 0x623, has all three.
    g->vertexDesc = 0x600;
    EXPECT_FALSE(cEdgeVBModel::isVertexBlendGeometry(g));
    EXPECT_FALSE(cEdgeVBModel::isVertexBlendGeometry(nullptr));
    _sVertexBlendModel empty;
    EXPECT_FALSE(cEdgeVBModel::isEdgeModelSource(&empty));
    g->unlink();
}

namespace {

// A database of one geometry, one quad array and one list, in file form.
std::vector<uint8_t> sampleDatabaseFile(cEdgeDatabase* db)
{
    _sSerial::_sGeometry* g = makeGeometry("body", kQuad);
    _sSerial::_sDisplayList* list = makeList("body_dl", g, {0, 1, 2, 2, 1, 3});
    cEdgeGeometry* e = db->createEdgeGeometry(g, nullptr);
    // Puts one registered edge into the record, so the file also covers that last, otherwise empty
    // part.
    e->registerEdge(cEdgeGeometry::getEdgeID(0, 1));
    cEdgeList* l = db->createEdgeList("body_dl", nullptr, list, e, g);
    // The call hands out a clone that the caller must release. It is made for its side effect, the
    // entry that the database keeps and writes to the file.
    db->createEdgeVertexArray(e, l)->unlink();
    list->unlink();
    g->unlink();
    return db->serializeToMemory();
}

} // namespace

TEST(EdgeDatabase, FileRoundTrip)
{
    cEdgeDatabase built;
    const std::vector<uint8_t> file = sampleDatabaseFile(&built);
    cEdgeDatabase read;
    ASSERT_TRUE(read.deserializeFromMemory(file.data(), file.size()));
    ASSERT_EQ(read.getEdgeGeometries().size(), 1u);
    ASSERT_EQ(read.getEdgeVertexArrays().size(), 1u);
    ASSERT_EQ(read.getEdgeLists().size(), 1u);
    EXPECT_STREQ(read.getEdgeGeometries()[0]->getName(), "body");
    EXPECT_EQ(read.getEdgeGeometries()[0]->getBindedVertexIndex(),
              built.getEdgeGeometries()[0]->getBindedVertexIndex());
    // Registered as 0-1 and asked for as 1-0, which works because both orders give one id.
    EXPECT_TRUE(read.getEdgeGeometries()[0]->isRegisteredEdge(cEdgeGeometry::getEdgeID(1, 0)));
    EXPECT_EQ(read.getEdgeLists()[0]->getEdgeNumber(), 5u);
    // Writing the loaded database again must give the same bytes, which also covers fields that
    // have no check of their own above.
    EXPECT_EQ(read.serializeToMemory(), file);
    // Sizes as the records state them: geometry six words, the name, 18 * 4, 2 * 4, 4 * 1.
    EXPECT_EQ(nuvo::loadLE<uint32_t>(file.data() + 4), 24u + 4 + 72 + 8 + 4);
    // Read from a file, objects start with one reference and stay until the database goes.
    EXPECT_EQ(read.getEdgeLists()[0]->getReferenceNumber(), 1);
}

TEST(EdgeDatabase, DamagedFilesLeaveItEmpty)
{
    cEdgeDatabase built;
    const std::vector<uint8_t> file = sampleDatabaseFile(&built);
    const uint32_t geometryBytes = nuvo::loadLE<uint32_t>(file.data() + 4);
    // Each section begins with a record count, and each record is preceded by its size. With one
    // record to a section, the record starts 8 bytes in: the geometry at 8, the array section at 8
    // + 112 = 120, its record at 128.
    const size_t geometryRecord = 8;
    const size_t arraySection = geometryRecord + geometryBytes;
    const size_t arrayRecord = arraySection + 8;
    const uint32_t arrayBytes = nuvo::loadLE<uint32_t>(file.data() + arraySection + 4);
    const size_t listSection = arrayRecord + arrayBytes;
    const size_t listRecord = listSection + 8;
    // Offsets inside the geometry record: name (4 + 4), infos (4 + 72), bound count.
    const size_t boundCount = geometryRecord + 8 + 4 + 72;
    // Inside the list record: name "body_dl" (4 + 7), edge count, first edge's id.
    const size_t firstEdge = listRecord + 11 + 4;
    // The offsets rest on the sample's names and counts, so a change to sampleDatabaseFile moves
    // them. An edge is its id (4 bytes), two 16-bit opposites and their number (4 bytes), hence
    // firstEdge + 4 and + 8. The id 0x00070000 names vertex 7 where four exist, and 19 vertices do
    // not divide into quads of four.
    struct Damage
    {
        const char* name;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"geometry count beyond the file", 0, 1000},
        {"geometry record size one short", 4, geometryBytes - 1},
        {"geometry record size beyond the file", 4, 0x7FFFFFFF},
        {"vertex count beyond the record", geometryRecord + 8, 0x00FFFFFF},
        {"bound count beyond the record", boundCount, 100},
        {"bound index beyond the vertices", boundCount + 4, 9},
        {"quad count not a whole quad", arrayRecord + 19, 19},
        {"list edge count beyond the record", listRecord + 11, 6},
        {"edge end beyond the welded vertices", firstEdge, 0x00070000},
        {"opposite vertex beyond the welded vertices", firstEdge + 4, 40},
        {"opposite count above two", firstEdge + 8, 3},
        {"list count beyond the file", listSection, 2},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bad = file;
        ASSERT_LE(d.at + 4, bad.size());
        // These two fields are 16 bits wide. A 32-bit write would change the neighbouring value
        // too, and the file might then be refused for another reason than the one named.
        if (std::strcmp(d.name, "bound index beyond the vertices") == 0)
            nuvo::storeLE<uint16_t>(bad.data() + d.at, uint16_t(d.value));
        else if (std::strcmp(d.name, "opposite vertex beyond the welded vertices") == 0)
            nuvo::storeLE<uint16_t>(bad.data() + d.at, uint16_t(d.value));
        else
            nuvo::storeLE<uint32_t>(bad.data() + d.at, d.value);
        cEdgeDatabase db;
        EXPECT_FALSE(db.deserializeFromMemory(bad.data(), bad.size()));
        // Damage in a late section must also undo the earlier ones: with a bad list record, the
        // geometry and array sections before it were still good.
        EXPECT_TRUE(db.getEdgeGeometries().empty());
        EXPECT_TRUE(db.getEdgeVertexArrays().empty());
        EXPECT_TRUE(db.getEdgeLists().empty());
    }
    // Cuts the file at every seventh length, starting with no bytes at all. The full length is
    // never reached, so each cut has to be refused.
    for (size_t cut = 0; cut < file.size(); cut += 7) {
        cEdgeDatabase db;
        EXPECT_FALSE(db.deserializeFromMemory(file.data(), cut)) << cut;
    }
    // A whole file followed by more bytes (a second list record, as found by fuzzing).
    std::vector<uint8_t> longer = file;
    // The appended bytes are a well-formed record that the section's count does not include. Bytes
    // left over after the last counted record make the whole file invalid.
    longer.insert(longer.end(), file.begin() + long(listRecord), file.end());
    cEdgeDatabase trailing;
    EXPECT_FALSE(trailing.deserializeFromMemory(longer.data(), longer.size()));
    EXPECT_TRUE(trailing.getEdgeGeometries().empty());
    cEdgeDatabase missing;
    EXPECT_FALSE(missing.deserialize("/nonexistent/edge.dat"));
}
