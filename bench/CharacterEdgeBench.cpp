// A character's outline data at load: welding and edge building of a 20,000-vertex skinned body
// (one geometry, eight display lists of about 7,000 edges each, with their quads), against
// reading the same data from its edge database file's bytes, in the same run. Aim: the build
// within 10x of the read.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/morvane/System.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/vertex/sVertexArray.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"

namespace {

// The grid has 100 * 200 = 20,000 vertices, so the highest index, 19,999, fits the 16-bit indices
// built below. Larger dimensions must keep the product within 65,536.
constexpr uint32_t kCOLUMNS = 100, kROWS = 200, kLISTS = 8;

// The input both benchmarks share: the constructor makes the grid, cuts it into display lists and
// runs build once to get the serialized bytes, so the read is timed on the result of the very
// build it is compared with.
struct Body
{
    _sSerial::_sGeometry* geometry = nullptr;
    std::vector<_sSerial::_sDisplayList*> lists;
    // Filled last in the constructor, since it needs the finished geometry and lists.
    std::vector<uint8_t> file;

    Body()
    {
        morvane::System::initializeSystem(0, nullptr);
        auto* array = _sSerial::_sVertexArrayPNTW2::_create();
        array->setVertexNumber(kCOLUMNS * kROWS);
        for (uint32_t r = 0; r < kROWS; ++r) {
            for (uint32_t c = 0; c < kCOLUMNS; ++c) {
                _sSerial::_sVertexPNTW2& v = array->getRecords()[r * kCOLUMNS + c];
                std::memset(&v, 0, sizeof v);
                v.position = {float(c) * 0.01f, float(r) * 0.01f, 0.0f};
                v.normal = {0, 0, 1};
                // The two upper bytes change every 50 rows, giving four bands of 0 to 3: row 120
                // yields 2, so the value is 0x020200FF.
                v.weight0 = 255u | (r / 50) << 16 | (r / 50) << 24;
            }
        }
        geometry = _sSerial::_sGeometry::_create();
        geometry->name.set("body");
        geometry->vertexArray = array;
        geometry->vertexDesc = 0x623;
        geometry->vertexNumber = kCOLUMNS * kROWS;
        geometry->strideSize = sizeof(_sSerial::_sVertexPNTW2);
        geometry->vertexSize = geometry->vertexNumber * geometry->strideSize;
        // 199 rows of quads over 8 lists is 24 each after integer division. The lists thus cover
        // quad rows 0 to 191, and the vertices of rows 193 to 199 belong to no triangle.
        const uint32_t rowsPerList = (kROWS - 1) / kLISTS;
        for (uint32_t l = 0; l < kLISTS; ++l) {
            std::vector<uint16_t> indices;
            for (uint32_t r = l * rowsPerList; r < (l + 1) * rowsPerList; ++r) {
                for (uint32_t c = 0; c + 1 < kCOLUMNS; ++c) {
                    // The four corners of one quad: for row 0, column 0 they are 0, 1, 100 and
                    // 101, giving triangles 0, 100, 1 and 1, 100, 101 with the diagonal 1-100 in
                    // common.
                    const uint16_t a = uint16_t(r * kCOLUMNS + c), b = uint16_t(a + 1);
                    const uint16_t d = uint16_t(a + kCOLUMNS), e = uint16_t(d + 1);
                    for (uint16_t i : {a, d, b, b, d, e})
                        indices.push_back(i);
                }
            }
            auto* list = _sSerial::_sDisplayList::_create();
            list->name.set(("body_dl" + std::to_string(l)).c_str());
            list->geometry = geometry;
            list->index.setArraySize(int(indices.size()));
            // The array is sized in indices but the copy in bytes, two for each uint16_t.
            std::memcpy(list->index.getData(), indices.data(), indices.size() * 2);
            list->createPrimitiveList(1);
            _sSerial::_sPrimitiveList* p = list->primitiveList[0];
            p->primitiveType = _sSerial::_sPrimitiveList::kTRIANGLES;
            // A list has 24 * 99 quads, so 14,256 indices and 4,752 triangles.
            p->primitiveNumber = uint32_t(indices.size() / 3);
            p->indexNumber = uint32_t(indices.size());
            lists.push_back(list);
        }
        cEdgeDatabase db;
        build(&db);
        file = db.serializeToMemory();
    }

    // What a character without an edge database file does for this body.
    void build(cEdgeDatabase* db) const
    {
        // Created first because every edge list and its quads refer to this one edge geometry.
        cEdgeGeometry* g = db->createEdgeGeometry(geometry, nullptr);
        for (const _sSerial::_sDisplayList* list : lists) {
            cEdgeList* l = db->createEdgeList(list->name.getText(), nullptr, list, g, geometry);
            if (_sSerial::_sVertexArrayPBCT2W4* quads = db->createEdgeVertexArray(g, l))
                quads->unlink();
        }
    }
};

const Body& body()
{
    // Built on the first call only; both benchmarks call this ahead of their loops, so the set-up
    // is not timed.
    static const Body b;
    return b;
}

void BM_BuildFromTriangles(benchmark::State& state)
{
    const Body& b = body();
    for (auto _ : state) {
        // A new database each iteration makes every build start empty; its construction and
        // destruction count in the time.
        cEdgeDatabase db;
        b.build(&db);
        benchmark::DoNotOptimize(db.getEdgeLists().size());
    }
    state.counters["fileBytes"] = double(b.file.size());
}
BENCHMARK(BM_BuildFromTriangles)->Unit(benchmark::kMillisecond);

void BM_ReadEdgeDatabaseFile(benchmark::State& state)
{
    const Body& b = body();
    for (auto _ : state) {
        cEdgeDatabase db;
        const bool ok = db.deserializeFromMemory(b.file.data(), b.file.size());
        // The character then takes its quads from the database, as a build does.
        for (cEdgeList* l : db.getEdgeLists())
            if (_sSerial::_sVertexArrayPBCT2W4* quads =
                    db.createEdgeVertexArray(db.getEdgeGeometries()[0], l))
                quads->unlink();
        // Uses the result so that the compiler cannot drop it.
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ReadEdgeDatabaseFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
